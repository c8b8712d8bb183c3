// The program's start to its signed-in home screen: the start-up of velmo-core (fonts warmed
// alongside, the entry built into the program's window, the kept sign-in read once the window
// shows) with a stand-in hub account signed in, over the database in the platform's data folder.
// It ends at the first paint of the home screen with all its tiles, or with --until-settled at the
// end of the home screen's fade-in (the first paint after any transition of the page has finished;
// the same moment when the page comes without one), and prints both moments.
// Usage: bench_signed_in_start [--tiles N] [--until-settled] (N: the running plays of the database,
// 10 unless given). Exit code 0 once the moment is reached; 1 when the home screen never showed its
// tiles within 60 s.
#include "../../host/MainAppWindow.h"
#include "context/AppContext.h"
#include "core/AccountProvider.h"
#include "play/screens/ConsoleTile.h"
#include "play/screens/HomeScreen.h"
#include "shell/Navigator.h"
#include "startup/Entry.h"
#include "startup/FontWarmUp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

using namespace velmo;

namespace {

// Milliseconds since the kernel started this process (its start time has the kernel's tick as
// grain, 10 ms on most systems), so the figure holds the loading of the libraries too.
double msSinceProcessStart()
{
    FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return -1;
    char text[1024] = {};
    const size_t read = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[read] = '\0';
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const char* rest = std::strrchr(text, ')');
    unsigned long long startTicks = 0;
    if (!rest
        || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
               &startTicks)
            != 1)
        return -1;
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Watches the window's paints: the first one of a tile of the home screen once it holds all its
// tiles, then the first one after the page stopped fading in.
class HomeScreenWatch : public QObject {
public:
    HomeScreenWatch(QWidget* window, AppContext& ctx, int tiles, bool untilSettled, const QElapsedTimer& sinceMain)
        : QObject(window), m_window(window), m_ctx(ctx), m_tiles(tiles), m_untilSettled(untilSettled),
          m_sinceMain(sinceMain)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        HomeScreen* home = homeScreen();
        if (widget->window() != m_window || !home || !home->isAncestorOf(widget))
            return QObject::eventFilter(watched, event);
        if (!m_shown && qobject_cast<ConsoleTile*>(widget) && home->tiles().size() >= m_tiles) {
            m_shown = true;
            // Once the whole frame is drawn: the paint events of this frame come one after another.
            QTimer::singleShot(0, this, [this] {
                std::printf("home screen with %d tiles first painted: %.1f ms after the process started (%.1f ms "
                            "after main)\n",
                    int(homeScreen() ? homeScreen()->tiles().size() : 0), msSinceProcessStart(),
                    double(m_sinceMain.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                m_firstFrameDone = true;
                if (!m_untilSettled)
                    QCoreApplication::exit(0);
                else
                    checkSettled();
            });
        } else if (m_firstFrameDone && !m_settled) {
            QTimer::singleShot(0, this, [this] { checkSettled(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    HomeScreen* homeScreen() const
    {
        Navigator* navigator = m_ctx.navigator();
        return navigator ? qobject_cast<HomeScreen*>(navigator->entryWidget(0)) : nullptr;
    }

    // Settled: the navigator runs no transition and the page carries no fading effect.
    void checkSettled()
    {
        HomeScreen* home = homeScreen();
        Navigator* navigator = m_ctx.navigator();
        if (m_settled || !home || !navigator || navigator->isAnimating() || home->graphicsEffect())
            return;
        m_settled = true;
        std::printf("home screen faded in: %.1f ms after the process started (%.1f ms after main)\n",
            msSinceProcessStart(), double(m_sinceMain.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QWidget* m_window;
    AppContext& m_ctx;
    int m_tiles;
    bool m_untilSettled;
    const QElapsedTimer& m_sinceMain;
    bool m_shown = false;
    bool m_firstFrameDone = false;
    bool m_settled = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    // As velmo-core starts.
    FontWarmUp fonts;
    prepareDisplay();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("velmo-core"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmo Core"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmo-core"));

    QCommandLineParser parser;
    const QCommandLineOption tilesOption(
        QStringLiteral("tiles"), QStringLiteral("Running plays."), QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption settledOption(
        QStringLiteral("until-settled"), QStringLiteral("End when the home screen has faded in."));
    parser.addOptions({tilesOption, settledOption});
    parser.process(app);

    MainAppWindow window;
    const QRect frame = window.geometry();
    Assembly::Options options;
    // A stand-in hub account, signed in: velmo-core shows the home screen only to a signed-in owner.
    options.account = std::make_unique<FixedAccount>(QStringLiteral("bench-hub-owner"));
    auto context = runEntry(window, std::move(options), &fonts);
    if (!context)
        return 1;
    new HomeScreenWatch(
        &window, context->ctx(), parser.value(tilesOption).toInt(), parser.isSet(settledOption), sinceMain);
    QTimer::singleShot(60'000, &app, [] {
        std::fprintf(stderr, "the home screen did not show its tiles within 60 s\n");
        QCoreApplication::exit(1);
    });
    window.setGeometry(frame);
    window.show();
    const int rc = QApplication::exec();
    context.reset();
    return rc;
}
