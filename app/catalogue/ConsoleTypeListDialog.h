#pragma once

#include "db/Records.h"

#include "widgets/ListDialog.h"
#include <QList>
#include <QStringList>

namespace velmo {

class AccountProvider;
class AppContext;

// The owner's price table: one row per console type (not the seed type), live, with the headings
// kept under `priceLabel`. Clicking a price opens Change Price for it, clicking a package heading
// renames it, the add and delete buttons open their dialogs.
class ConsoleTypeListDialog final : public ListDialog {
    Q_OBJECT
public:
    // `account` chooses the package names shown as heading tooltips; null: the default names.
    ConsoleTypeListDialog(AppContext& ctx, const AccountProvider* account, QWidget* parent);

    void openChangePrice(int row, int position);
    void openChangeLabel(int position);

private:
    void readHeadings();
    void showRows(const QList<ConsoleTypeData>& rows);

    AppContext& m_ctx;
    QStringList m_headings;
    QStringList m_packageNames;
    QList<ConsoleTypeData> m_rows;
};

} // namespace velmo
