/*
 * Asks for an attendant, a password and an opening float, and hands them to AttendantOperations to
 * switch the log-in. The picker and logIn() share the chosen name through one SelectionHolder. A
 * refused log-in leaves the dialog open for another try, and an accepted one closes it.
 */
#include "AttendantLoginDialog.h"

#include "catalogue/AmountFilter.h"
#include "catalogue/AttendantOperations.h"
#include "context/AppContext.h"
#include "db/LocalDatabase.h"
#include "widgets/NamePicker.h"
#include "widgets/SelectionHolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

AttendantLoginDialog::AttendantLoginDialog(AppContext& ctx, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Log Account In"), false), m_ctx(ctx), m_chosen(new SelectionHolder(this)),
      m_password(new QLineEdit(card())), m_openingFloat(new QLineEdit(card()))
{
    setObjectName(QStringLiteral("attendantLoginDialog"));
    setBarrierColor(Qt::black);

    LocalDatabase& db = ctx.db();
    // The picker gets its names through this callable, which holds the database by reference, so
    // the database must outlive the picker. A failed read is passed on as an error rather than as
    // an empty list, so it can be told from having no attendants.
    auto* picker = new NamePicker(
        [&db]() -> Result<QStringList> {
            const auto rows = db.get<TimerData>(AttendantOperations::listQuery());
            if (!rows)
                return Result<QStringList>::failure(rows.error());
            QStringList names;
            for (const TimerData& t : *rows)
                names << t.name;
            return names;
        },
        QStringLiteral("Timer"), QStringLiteral("No Timer"), *m_chosen, card());
    picker->setObjectName(QStringLiteral("attendantPicker"));
    body()->addWidget(picker);

    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(QStringLiteral("Enter Password"));
    m_password->setAccessibleName(QStringLiteral("Enter Password"));
    m_password->setEchoMode(QLineEdit::Password);
    body()->addWidget(m_password);

    // The cash in the drawer as the shift starts; empty is none.
    m_openingFloat->setObjectName(QStringLiteral("openingFloatField"));
    m_openingFloat->setPlaceholderText(QStringLiteral("Opening Float (GH₵)"));
    m_openingFloat->setAccessibleName(QStringLiteral("Opening Float (GH₵)"));
    // Installed on the field itself, while logIn() still passes the float on as raw text, empty
    // included.
    installAmountFilter(m_openingFloat);
    body()->addWidget(m_openingFloat);

    QPushButton* logInButton = addButton(QStringLiteral("logInButton"), QStringLiteral("Log In"), true);
    // The button and Enter in either field share one slot, so no way of logging in skips a check.
    connect(logInButton, &QPushButton::clicked, this, &AttendantLoginDialog::logIn);
    connect(m_password, &QLineEdit::returnPressed, this, &AttendantLoginDialog::logIn);
    connect(m_openingFloat, &QLineEdit::returnPressed, this, &AttendantLoginDialog::logIn);
}

void AttendantLoginDialog::logIn()
{
    // No attendant chosen, or one whose row is gone: nothing to check against.
    const auto row = m_ctx.db().getSingle<TimerData>(Query::filter(QStringLiteral("name = ?"), {m_chosen->text()}));
    if (!row)
        return;
    AttendantOperations ops(m_ctx.db(), m_ctx.prefs(), m_ctx.encrypted(), m_ctx.clock());
    const Outcome outcome = ops.switchLogin(*row, m_password->text(), m_openingFloat->text());
    if (!outcome.ok()) {
        // Only the password has to be typed again; the chosen attendant and the float stay as
        // entered.
        m_password->clear();
        m_ctx.showErrorToast(this, outcome.message);
        return;
    }
    // Shown on the parent because this dialog closes on the next line, while the error toast above
    // belongs to the dialog that stays open.
    m_ctx.showSuccessToast(parentWidget(), outcome.message);
    finish(QDialog::Accepted);
}

} // namespace velmo
