#include "Entry.h"

#include "FirstPage.h"
#include "db/LocalDatabase.h"

#include <QMainWindow>
#include <QMessageBox>

namespace velmo {

std::unique_ptr<AppContext> runEntry(QMainWindow& window, AppContext::Options options)
{
    auto created = AppContext::create(std::move(options));
    if (!created) {
        QMessageBox::critical(&window, QStringLiteral("Velmo Core"), created.error());
        return nullptr;
    }
    std::unique_ptr<AppContext> ctx = std::move(created).value();

    auto* page = new FirstPage(*ctx, &window);
    window.setCentralWidget(page);

    QStringList notices = ctx->takeNotices();
    // Open the database now so that a file the program cannot use is reported at once.
    if (Status s = ctx->db().open(); !s)
        notices << s.error();
    for (const QString& notice : std::as_const(notices))
        page->showNotice(notice);
    return ctx;
}

} // namespace velmo
