#include "Entry.h"

#include "FontWarmUp.h"
#include "backup/BackupService.h"
#include "books/Reports.h"
#include "db/LocalDatabase.h"
#include "db/ReadWorker.h"
#include "hub/HubCompletion.h"
#include "shell/AppRoot.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "theme/Icons.h"
#include "update/VersionCheck.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

namespace velmo {

void prepareDisplay()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}
namespace {

// The icons of the first screen, by name and size: the side panel's entries and the home screen's
// indicator, tiles and add button. A wrong guess only means one is drawn when it is painted.
QList<std::pair<QString, int>> firstScreenIcons()
{
    constexpr int kNavIcon = 22;
    QList<std::pair<QString, int>> icons {{QStringLiteral("collapse"), kNavIcon}, {QStringLiteral("menu"), kNavIcon},
        {QStringLiteral("tv"), kNavIcon}, {QStringLiteral("online"), 22}, {QStringLiteral("offline"), 22},
        {QStringLiteral("play-clock"), 16}, {QStringLiteral("users"), 20}, {QStringLiteral("play-mic"), 20},
        {QStringLiteral("play-delete"), 20}, {QStringLiteral("play-add"), 28}};
    for (const auto entries : {topNavEntries(), bottomNavEntries()})
        for (const NavEntry& e : entries)
            icons.append({QString(e.icon), kNavIcon});
    return icons;
}

} // namespace

void showFirstPage(AppContext& ctx)
{
    Navigator* navigator = ctx.navigator();
    if (navigator && navigator->routeNames().value(0) == QString(route::starting))
        ctx.restartApp();
}

namespace {

// Runs `work` once, just after `window` (or any widget in it) is painted for the first time: what the
// first screen does not need waits until it shows.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> work) : QObject(window), m_window(window), m_work(std::move(work))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, m_window, std::move(m_work));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    std::function<void()> m_work;
};

// A report over months or years reads the kept sums of its whole past days and months: the days
// not kept yet are summed now, behind the backups on their low-priority worker, so that the
// owner's first report over a long period answers as quickly as the next one. Stopped at exit.
void keepReportSums(BackupService& backups, const QString& path, QDate today)
{
    backups.worker().post(nullptr, [path, today](const CopySteps& steps) -> std::function<void()> {
        sql::Connection reading;
        if (!ReadWorker::openReading(reading, path).isEmpty())
            return {};
        steps.running(reading.handle());
        // A failure keeps nothing and costs nothing: the Reports page sums those days when asked.
        (void)reports::keepPastDays(reading, today, steps.cancelled);
        steps.running(nullptr);
        return {};
    });
}

} // namespace

std::unique_ptr<Assembly> runEntry(QMainWindow& window, Assembly::Options options, FontWarmUp* fonts)
{
    auto created = Assembly::create(std::move(options));
    if (!created) {
        QMessageBox::critical(&window, QStringLiteral("Velmo Core"), created.error());
        return nullptr;
    }
    std::unique_ptr<Assembly> app = std::move(created).value();
    AppContext* ctx = &app->ctx();
    if (fonts)
        fonts->wait();
    icons::prepareInBackground(firstScreenIcons());

    auto* root = new AppRoot(*ctx, app->pages(), &window);
    window.setCentralWidget(root);

    QStringList notices = ctx->takeNotices();
    // Open the database now so that a file the program cannot use is reported at once. Not
    // earlier: the seed worker's own opening holds the file's write lock for a moment after start.
    LocalDatabase& db = ctx->db();
    const Status opened = db.open();
    const QString file = QFileInfo(db.path()).absoluteFilePath();
    if (!opened)
        notices << opened.error();
    if (opened && db.isReadOnly())
        notices << QStringLiteral("The database %1 cannot be written: no sale, charge or change can be saved. "
                                  "Check the file's permissions and the free space of its disk, then start the program again.")
                       .arg(file);
    if (opened && !db.setupFailure().isEmpty())
        notices << QStringLiteral("The database %1 cannot be written: %2. The plays are shown and their alarms ring, "
                                  "but charges and changes cannot be saved until space is freed on its disk.")
                       .arg(file, db.setupFailure());
    if (opened && !db.missingSchema().isEmpty())
        notices << QStringLiteral("The database %1 is damaged: it lacks %2. Lists may stay empty and changes may fail. "
                                  "Restore a backup of the database.")
                       .arg(file, db.missingSchema().join(QStringLiteral(", ")));
    // Once the window shows: the live database is checked in the background (a file whose play
    // records are damaged otherwise opens without a word, and fails later in the middle of a sale),
    // and the daily backup is made when due.
    BackupService* backups = &app->backups();
    if (opened)
        new AfterFirstPaint(&window, [backups, ctx] {
            backups->start();
            keepReportSums(*backups, ctx->db().path(), ctx->clock().now().toQDateTime().date());
        });
    // The keyring module loads with its first call: the kept sign-in is read once the window shows.
    new AfterFirstPaint(&window, [ctx] {
        ctx->resumeSignIn([ctx] {
            showFirstPage(*ctx);
            // A sign-up that stopped half-way left the hub's cloud documents unfinished.
            if (ctx->account().currentUid())
                completeHubInBackground(*ctx);
            // In the background: whether a newer version of the program is announced.
            checkForNewVersion(*ctx, QCoreApplication::applicationVersion());
        });
    });
    if (!notices.isEmpty()) {
        // Shown once, in front of the first page; they are too important for a bar that fades.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Velmo Core"), notices.join(QStringLiteral("\n\n")),
                                    QMessageBox::Ok, &window);
        box->setObjectName(QStringLiteral("startupNotice"));
        // It stays when the first page takes over from the empty one.
        box->setProperty("outlivesRestart", true);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    return app;
}

} // namespace velmo
