/*
 * Lays out the forms that add, delete, price and relabel console types, and passes what was
 * entered to ConsoleTypeOperations when the main button is clicked. The four forms guarded by the
 * PIN work alike: they take a copy of the credentials while being built, enable the main button if
 * a PIN is set, and give the operation's outcome to finish(). Change Price can also open Calculate
 * Pricing on top of itself for a multiplier column. The result comes back through the calculated
 * signal and is kept in m_computed until the price is saved.
 */
#include "ConsoleTypeDialogs.h"

#include "AmountFilter.h"
#include "ConsoleTypeOperations.h"
#include "PriceTable.h"
#include "context/AppContext.h"
#include "prefs/Credentials.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {
namespace {

// The operations object holds references and no state of its own, so each click can build a fresh
// one and drop it afterwards.
ConsoleTypeOperations operations(AppContext& ctx) { return ConsoleTypeOperations(ctx.db(), ctx.prefs(), ctx.clock()); }

} // namespace

AddConsoleTypeDialog::AddConsoleTypeDialog(AppContext& ctx, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Add Console Type"), parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* name = addField(QStringLiteral("nameField"), QStringLiteral("Enter Console Type"));
    QLineEdit* pin = addGuardField(QStringLiteral("pinField"), credentials.hasAdminPin(),
                                   QStringLiteral("Enter Admin Password"), QStringLiteral("Admin Password Not Set"));
    QPushButton* add = addButton(QStringLiteral("addButton"), QStringLiteral("Add"));
    // The credentials are a snapshot, so a PIN that is set while this dialog is open does not
    // enable the button; the dialog has to be opened again.
    add->setEnabled(credentials.hasAdminPin());
    addCancelButton();
    confirmOnEnter(pin, add);
    // The credentials are copied into the handler because the local variable is gone by the time
    // of the click. The fields are captured as pointers, so their text is read at the click.
    connect(add, &QPushButton::clicked, this, [this, credentials, name, pin] {
        finish(operations(m_ctx).addType(credentials, pin->text(), name->text()));
    });
}

DeleteConsoleTypeDialog::DeleteConsoleTypeDialog(AppContext& ctx, qint64 id, const QString& name, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Delete Console Type"), parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* pin = addGuardField(QStringLiteral("pinField"), credentials.hasAdminPin(),
                                   QStringLiteral("Enter Admin Password"), QStringLiteral("Admin Password Not Set"));
    QPushButton* remove = addButton(QStringLiteral("deleteButton"), QStringLiteral("Yes, Delete"));
    remove->setEnabled(credentials.hasAdminPin());
    addCancelButton();
    confirmOnEnter(pin, remove);
    // The id picks the row to delete. The name is needed as well, because consoles refer to their
    // type by name and the check for linked consoles searches for it.
    connect(remove, &QPushButton::clicked, this, [this, credentials, pin, id, name] {
        finish(operations(m_ctx).deleteType(credentials, pin->text(), id, name));
    });
}

ChangePriceDialog::ChangePriceDialog(AppContext& ctx, qint64 typeId, const QString& heading, int position,
                                     const QString& baseHeading, QWidget* parent)
    : FormDialog(ctx, heading + QStringLiteral(" Pricing"), parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    // True for positions 8 and 9, whose values are factors and not amounts of money. It decides on
    // the calculator button and on the hint in the amount field.
    const bool multiplier = pricetable::isMultiplierColumn(position);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    installAmountFilter(m_amount);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    if (multiplier) {
        auto* calculator = new QToolButton(this);
        calculator->setObjectName(QStringLiteral("calculatorButton"));
        calculator->setText(QStringLiteral("Calculate Pricing"));
        calculator->setAccessibleName(QStringLiteral("Calculate Pricing"));
        calculator->setToolTip(QStringLiteral("Calculate Pricing"));
        amountRow->addWidget(calculator);
        // The calculator is a child of this dialog and reports through a signal, so its result
        // only changes the hint and m_computed. Nothing is saved until Change Price is clicked.
        connect(calculator, &QToolButton::clicked, this, [this, heading, baseHeading] {
            auto* calculate = new CalculatePricingDialog(m_ctx, baseHeading, heading, this);
            connect(calculate, &CalculatePricingDialog::calculated, this, &ChangePriceDialog::setComputedMultiplier);
            calculate->open();
        });
    }
    body()->addLayout(amountRow);
    // Sets the neutral hint and an empty m_computed. It must run after m_amount is created and
    // before the price hint below, which it would otherwise overwrite.
    setComputedMultiplier({});
    if (!multiplier) {
        m_amount->setPlaceholderText(QStringLiteral("Enter Amount (GH₵)"));
        m_amount->setAccessibleName(m_amount->placeholderText());
    }

    QLineEdit* pin = addGuardField(QStringLiteral("pinField"), credentials.hasAdminPin(), QStringLiteral("Enter Admin Pin"),
                                   QStringLiteral("Admin Pin Not Set"));
    QPushButton* change = addButton(QStringLiteral("changePriceButton"), QStringLiteral("Change Price"));
    change->setEnabled(credentials.hasAdminPin());
    addCancelButton();
    confirmOnEnter(pin, change);
    // The amount text and m_computed are both sent as they are at the click, and changePrice()
    // chooses between them: with "1.50" computed, an empty field stores 1.50, while a typed 2
    // stores 2.
    connect(change, &QPushButton::clicked, this, [this, credentials, pin, typeId, heading, position] {
        finish(operations(m_ctx).changePrice(credentials, pin->text(),
                                             PriceChange{typeId, heading, position, m_amount->text(), m_computed}));
    });
}

// Leaves any text already typed in the field alone, and that text still wins over the multiplier
// on saving. An empty multiplier brings back the neutral hint.
void ChangePriceDialog::setComputedMultiplier(const QString& multiplier)
{
    m_computed = multiplier;
    m_amount->setPlaceholderText(multiplier.isEmpty() ? QStringLiteral("Enter Amount") : multiplier);
    m_amount->setAccessibleName(m_amount->placeholderText());
}

CalculatePricingDialog::CalculatePricingDialog(AppContext& ctx, const QString& baseHeading, const QString& heading,
                                               QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Calculate Pricing"), parent)
{
    // It has no Cancel button: a click outside (or Escape) gives up.
    setDismissible(true);
    // With the headings "30 Min" and "Multiplayer" the two hints read "30 Min Price" and "30 Min
    // with Multiplayer Price".
    QLineEdit* plain = addField(QStringLiteral("plainPriceField"), baseHeading + QStringLiteral(" Price"));
    QLineEdit* with = addField(QStringLiteral("withPriceField"),
                               baseHeading + QStringLiteral(" with ") + heading + QStringLiteral(" Price"));
    installAmountFilter(plain);
    installAmountFilter(with);
    QPushButton* calculate = addButton(QStringLiteral("calculateButton"), QStringLiteral("Calculate"));
    connect(calculate, &QPushButton::clicked, this, [this, plain, with] {
        // Nothing is stored while a field is empty or the plain price is zero or not a number; the
        // dialog stays open for another try.
        const Result<QString> multiplier = ConsoleTypeOperations::calculateMultiplier(plain->text(), with->text());
        if (!multiplier) {
            // An empty error text marks a field that is not filled in yet, so there is no message
            // to show.
            if (!multiplier.error().isEmpty())
                finish(Outcome::error(multiplier.error()));
            return;
        }
        // The signal goes out before the dialog finishes, so Change Price already holds the
        // multiplier when this dialog closes.
        emit calculated(*multiplier);
        finish(QDialog::Accepted);
    });
}

ChangePriceLabelDialog::ChangePriceLabelDialog(AppContext& ctx, int position, QWidget* parent)
    : FormDialog(ctx, QStringLiteral("Change Price Label"), parent)
{
    const Credentials credentials = Credentials::read(ctx.prefs());
    QLineEdit* label = addField(QStringLiteral("labelField"), QStringLiteral("Enter Label"));
    QLineEdit* pin = addGuardField(QStringLiteral("pinField"), credentials.hasAdminPin(), QStringLiteral("Enter Admin Pin"),
                                   QStringLiteral("Admin Pin Not Set"));
    QPushButton* change = addButton(QStringLiteral("changeLabelButton"), QStringLiteral("Change Label"));
    change->setEnabled(credentials.hasAdminPin());
    addCancelButton();
    confirmOnEnter(pin, change);
    connect(change, &QPushButton::clicked, this, [this, credentials, pin, label, position] {
        // By the time labelChanged is emitted the new label is in the preferences, so a listener
        // can simply read the headings again. A refused change emits nothing.
        const Outcome outcome = operations(m_ctx).changePriceLabel(credentials, pin->text(), position, label->text());
        if (outcome.ok())
            emit labelChanged();
        finish(outcome);
    });
}

} // namespace velmo
