#include "BuildSettings.h"
#include "MainAppWindow.h"
#include "context/AppPaths.h"
#include "startup/Entry.h"
#include "startup/FontWarmUp.h"
#include "startup/SingleDesk.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Quits once the window has been painted: measures how long the program takes to show itself.
// Watches every widget of the window, since the window itself may be wholly covered by its pages
// and never get a paint event of its own; the quit runs after the whole first frame is drawn. A
// message box in front is answered as soon as it shows: a start that fails shows one instead of
// the window, and a measured run over a broken set-up must end (with the failure's exit code)
// rather than wait for a click.
class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* window) : QObject(window), m_window(window) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                QTimer::singleShot(0, box, &QDialog::reject);
            } else if (!m_seen && window == m_window) {
                m_seen = true;
                // exit(), not quit(): quit() asks every window to close first, and a time-up alert
                // that must be answered refuses, which would keep a measured run open for ever.
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

} // namespace

int main(int argc, char* argv[])
{
    // Started first: it runs alongside everything up to the first page.
    velmo::FontWarmUp fonts;
    velmo::prepareDisplay();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("velmo-core"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(velmo::build::kVersionText));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmo Core"));
    // The desktop entry's name and the icon: the task bar groups the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmo-core"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icon.svg")));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption exitAfterPaint(QStringLiteral("exit-after-first-paint"),
        QStringLiteral("Quit as soon as the window has been painted once; answer a message box at once."));
    parser.addOption(exitAfterPaint);
    parser.process(app);

    // One desk per user: a second start brings the running desk to the front and ends, before it
    // has opened (or written) anything of the desk's.
    std::unique_ptr<velmo::SingleDesk> desk;
    if (const auto paths = velmo::AppPaths::standard()) {
        velmo::SingleDesk::Claim claim = velmo::SingleDesk::claim(paths.value().dataDir);
        if (claim.running) {
            const bool shown = velmo::SingleDesk::askToShow(paths.value().dataDir, qgetenv("XDG_ACTIVATION_TOKEN"));
            std::fputs(shown ? "Velmo Core is already running for this user: its window was brought to the front.\n"
                             : "Velmo Core is already running for this user.\n",
                stdout);
            return EXIT_SUCCESS;
        }
        desk = std::move(claim.desk); // null when the lock could not be taken: the desk starts all the same
    }

    velmo::MainAppWindow window;
    if (desk)
        QObject::connect(desk.get(), &velmo::SingleDesk::showRequested, &window, &velmo::MainAppWindow::bringToFront);
    if (parser.isSet(exitAfterPaint))
        qApp->installEventFilter(new FirstPaintExit(&window));
    // The window's frame is set before the first page goes in, so the page does not resize it.
    const QRect frame = window.geometry();
    auto context = velmo::runEntry(window, {}, &fonts);
    // A start-up that failed has told the user why; an empty window must not be left running.
    if (!context)
        return EXIT_FAILURE;
    window.setGeometry(frame);
    window.show();
    const int rc = QApplication::exec();
    context.reset();
    return rc;
}
