#include "Entry.h"

#include "FontWarmUp.h"
#include "db/LocalDatabase.h"
#include "shell/AppRoot.h"
#include "shell/Routes.h"
#include "theme/Icons.h"

#include <QMainWindow>
#include <QMessageBox>

namespace velmo {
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
    const Status opened = ctx->db().open();
    if (!opened)
        notices << opened.error();
    if (!notices.isEmpty()) {
        // Shown once, in front of the first page; they are too important for a bar that fades.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Velmo Core"), notices.join(QStringLiteral("\n\n")),
                                    QMessageBox::Ok, &window);
        box->setObjectName(QStringLiteral("startupNotice"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    return app;
}

} // namespace velmo
