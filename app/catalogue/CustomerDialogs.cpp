/*
 * Lays out the forms that add, rename and delete a customer and change the balance, and hands
 * their input to CustomerOperations on a click. Adding needs no PIN; the other three copy the
 * credentials while being built and enable their buttons if an admin PIN is set. Each click ends
 * in finish() with the outcome of the operation. The balance form also lists the customer's
 * earlier changes below its own fields or, when there are none or they cannot be read, a note in
 * their place.
 */
#include "CustomerDialogs.h"

#include "CustomerOperations.h"
#include "books/AttendantAtDesk.h"
#include "books/BalanceHistory.h"
#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "prefs/Credentials.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmo {
namespace {

// Called at each click, so the attendant is looked up at that moment. A dialog left open while
// another attendant logs in works with the new name, not with the one from when it was opened.
CustomerOperations operations(AppContext& ctx)
{
    return CustomerOperations(ctx.db(), ctx.clock(), attendantAtDesk(ctx.encrypted()));
}

// The customer's balance changes, the latest first: when, the change, the balance after it and who
// made it.
QWidget* balanceHistory(AppContext& ctx, qint64 id)
{
    // The widget made here has no parent yet. The caller has to put it into a layout, which gives
    // it a parent that will delete it.
    const Result<QList<BalanceChangeData>> changes = BalanceHistory(ctx.db()).ofCustomer(id);
    // A failed read and an empty history both lead to a note, but with different texts, so that an
    // error is not taken for a customer without changes.
    if (!changes || changes->isEmpty()) {
        auto* note = new QLabel(changes ? QStringLiteral("No balance changes yet")
                                        : QStringLiteral("The balance history cannot be read: ") + changes.error());
        note->setObjectName(QStringLiteral("balanceHistoryNote"));
        note->setAccessibleName(note->text());
        note->setWordWrap(true);
        return note;
    }
    auto* list = new QTreeWidget;
    list->setObjectName(QStringLiteral("balanceHistory"));
    list->setAccessibleName(QStringLiteral("Balance History"));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Change"), QStringLiteral("Balance"), QStringLiteral("By")});
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setMaximumHeight(180);
    for (const BalanceChangeData& change : *changes) {
        // The sign comes from the kind of change: "Borrow" gets a minus and any other kind a plus.
        // A borrowed 20 reads "Borrow -GH₵ 20.00". The balance after it is stored text and is
        // shown unchanged.
        const QString sign = change.kind == QLatin1String("Borrow") ? QStringLiteral("-") : QStringLiteral("+");
        list->addTopLevelItem(new QTreeWidgetItem({formatDate(change.changedAt, DateFormat::DayMonthYearTime),
            change.kind + QLatin1Char(' ') + sign + QStringLiteral("GH₵ ") + QString::number(change.amount, 'f', 2),
            QStringLiteral("GH₵ ") + change.balanceAfter, change.attendant}));
    }
    return list;
}

// Keeps the PIN field the same in the three guarded dialogs. It returns the field, because the
// caller reads its text at the click.
QLineEdit* addAdminPinField(FormDialog* dialog, const Credentials& credentials)
{
    return dialog->addGuardField(QStringLiteral("pinField"), credentials.hasAdminPin(),
                                 QStringLiteral("Enter Admin Password"), QStringLiteral("Admin Password Not Set"));
}

} // namespace

AddCustomerDialog::AddCustomerDialog(AppContext& ctx, QWidget* parent) : FormDialog(ctx, QStringLiteral("Add User"), parent)
{
    QLineEdit* name = addField(QStringLiteral("nameField"), QStringLiteral("Enter User Name"));
    QPushButton* add = addButton(QStringLiteral("addButton"), QStringLiteral("Add"));
    addCancelButton();
    // The name is the single field here, so Enter in it confirms the form; the rename and delete
    // dialogs tie Enter to the PIN field instead.
    confirmOnEnter(name, add);
    connect(add, &QPushButton::clicked, this, [this, name] { finish(operations(m_ctx).add(name->text())); });
}

ChangeCustomerDialog::ChangeCustomerDialog(AppContext& ctx, qint64 id, const QString& currentName, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Change (") + currentName + QLatin1Char(')'), parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* name = addField(QStringLiteral("nameField"), QStringLiteral("Enter User Name"));
    QLineEdit* pin = addAdminPinField(this, credentials);
    QPushButton* change = addButton(QStringLiteral("changeButton"), QStringLiteral("Yes, Change"));
    change->setEnabled(credentials.hasAdminPin());
    addCancelButton();
    confirmOnEnter(pin, change);
    // The customer is found by id. The current name serves the title alone, and the new name is
    // read from the field at the click.
    connect(change, &QPushButton::clicked, this, [this, credentials, pin, name, id] {
        finish(operations(m_ctx).rename(credentials, pin->text(), id, name->text()));
    });
}

DeleteCustomerDialog::DeleteCustomerDialog(AppContext& ctx, qint64 id, const QString& name, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Delete ") + name, parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* pin = addAdminPinField(this, credentials);
    QPushButton* remove = addButton(QStringLiteral("deleteButton"), QStringLiteral("Yes, Delete"));
    remove->setEnabled(credentials.hasAdminPin());
    addCancelButton();
    confirmOnEnter(pin, remove);
    // The id alone decides which customer is removed; the name passed to the constructor appears
    // just in the title.
    connect(remove, &QPushButton::clicked, this,
            [this, credentials, pin, id] { finish(operations(m_ctx).remove(credentials, pin->text(), id)); });
}

BalanceDialog::BalanceDialog(AppContext& ctx, qint64 id, QWidget* parent) : FormDialog(ctx, QStringLiteral("Cost"), parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* amount = addField(QStringLiteral("amountField"), QStringLiteral("Enter Amount (GH₵)"));
    // Lets in digits only, so amounts are whole: 15 can be typed, 15.50 and -15 cannot. The
    // pattern also matches an empty text, so an empty amount can reach changeBalance(). The
    // validator belongs to the field and is deleted with it.
    amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), amount));
    QLineEdit* pin = addAdminPinField(this, credentials);
    QPushButton* pay = addButton(QStringLiteral("payButton"), QStringLiteral("Pay"));
    QPushButton* borrow = addButton(QStringLiteral("borrowButton"), QStringLiteral("Borrow"));
    pay->setEnabled(credentials.hasAdminPin());
    borrow->setEnabled(credentials.hasAdminPin());
    // Pay and Borrow differ only in the direction, so they share this function. Each button's
    // handler keeps its own copy, because the local variable ends with the constructor.
    auto change = [this, credentials, pin, amount, id](CustomerOperations::Balance direction) {
        finish(operations(m_ctx).changeBalance(credentials, pin->text(), id, amount->text(), direction));
    };
    connect(pay, &QPushButton::clicked, this, [change] { change(CustomerOperations::Balance::Pay); });
    connect(borrow, &QPushButton::clicked, this, [change] { change(CustomerOperations::Balance::Borrow); });
    // The history is read once, while the dialog is built. A change made from this dialog appears
    // in the list when the dialog is opened again.
    body()->addWidget(balanceHistory(ctx, id));
}

} // namespace velmo
