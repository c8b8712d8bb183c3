#include "Entry.h"

#include "FontWarmUp.h"
#include "db/LocalDatabase.h"
#include "shell/AppRoot.h"

#include <QMainWindow>
#include <QMessageBox>

namespace velmo {

std::unique_ptr<AppContext> runEntry(QMainWindow& window, AppContext::Options options, FontWarmUp* fonts)
{
    auto created = AppContext::create(std::move(options));
    if (!created) {
        QMessageBox::critical(&window, QStringLiteral("Velmo Core"), created.error());
        return nullptr;
    }
    std::unique_ptr<AppContext> ctx = std::move(created).value();
    if (fonts)
        fonts->wait();

    auto* root = new AppRoot(*ctx, &window);
    window.setCentralWidget(root);

    QStringList notices = ctx->takeNotices();
    // Open the database now so that a file the program cannot use is reported at once.
    if (Status s = ctx->db().open(); !s)
        notices << s.error();
    if (!notices.isEmpty()) {
        // Shown once, in front of the first page; they are too important for a bar that fades.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Velmo Core"), notices.join(QStringLiteral("\n\n")),
                                    QMessageBox::Ok, &window);
        box->setObjectName(QStringLiteral("startupNotice"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    return ctx;
}

} // namespace velmo
