/*
 * Builds a dialog that compares a typed PIN with the credentials read when it was constructed and,
 * on a match, has the navigator push the stored target route. openFor() creates the gate and puts
 * it on the navigation stack. The Open button and Enter in the field both lead to submit(). When
 * no PIN is set, the field and the button are disabled, and submit() stops at its first check.
 */
#include "AdminPinGate.h"

#include "Navigator.h"
#include "context/AppContext.h"
#include "prefs/Credentials.h"
#include "prefs/Preferences.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {
namespace {
const QString kTitle = QStringLiteral("Admin Password Required");
}

AdminPinGate::AdminPinGate(AppContext& ctx, QString targetRoute, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_target(std::move(targetRoute)),
      m_credentials(Credentials::read(ctx.prefs())), m_label(new QLabel(this)),
      m_field(new QLineEdit(this)), m_open(new QPushButton(QStringLiteral("Open"), this)),
      m_close(new QPushButton(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("adminPinGate"));
    setWindowTitle(kTitle);
    setAccessibleName(kTitle);
    setMinimumWidth(420);
    const Theme theme = Theme::fromPreferences(ctx.prefs());
    // Decides the label text, whether the field and button work, and whether the field takes the
    // focus.
    const bool pinSet = m_credentials.hasAdminPin();

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("gateIcon"));
    icon->setPixmap(icons::pixmap(u"lock", theme.primary(), 26, devicePixelRatioF()));
    auto* title = new QLabel(kTitle, this);
    title->setObjectName(QStringLiteral("gateTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);

    const QString labelText = pinSet ? QStringLiteral("Enter Admin Password") : QStringLiteral("Admin Password Not Set");
    m_label->setText(labelText);
    m_label->setObjectName(QStringLiteral("pinLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setProperty("role", QStringLiteral("muted"));
    m_label->setBuddy(m_field);

    m_field->setObjectName(QStringLiteral("pinField"));
    m_field->setAccessibleName(labelText);
    m_field->setPlaceholderText(labelText);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setEnabled(pinSet);
    connect(m_field, &QLineEdit::returnPressed, this, &AdminPinGate::submit);

    m_open->setObjectName(QStringLiteral("openButton"));
    m_open->setProperty("primary", true);
    m_open->setEnabled(pinSet);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in the field would
    // then also press one of them. With this off for both, Enter reaches submit() once, through
    // returnPressed.
    m_open->setAutoDefault(false);
    connect(m_open, &QPushButton::clicked, this, &AdminPinGate::submit);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_open);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(14);
    column->addLayout(titleRow);
    column->addSpacing(4);
    column->addWidget(m_label);
    column->addWidget(m_field);
    column->addSpacing(8);
    column->addLayout(buttons);
    if (pinSet)
        m_field->setFocus();
}

// The navigator is checked before the gate is created, so the null return leaves no dialog behind.
// The navigator is also the gate's parent.
AdminPinGate* AdminPinGate::openFor(AppContext& ctx, const QString& targetRoute)
{
    Navigator* navigator = ctx.navigator();
    if (!navigator)
        return nullptr;
    auto* gate = new AdminPinGate(ctx, targetRoute, navigator);
    navigator->pushDialog(gate, QStringLiteral("AdminPinGate"));
    return gate;
}

void AdminPinGate::submit()
{
    // This method is public and can be called without the button, so the disabled state is checked
    // here too: with no PIN set, nothing is compared.
    if (!m_open->isEnabled())
        return;
    // A wrong entry stays in the field, and the gate remains open for another try.
    if (!m_credentials.acceptsAdmin(m_field->text())) {
        m_ctx.showErrorToast(this, QStringLiteral("Invalid Admin Password"));
        return;
    }
    // Fetched anew rather than kept from openFor(), because an interface rebuild clears the
    // context's navigator and sets another. Without one, a right PIN has no effect.
    if (Navigator* navigator = m_ctx.navigator())
        navigator->push(m_target, Navigator::Transition::Grow);
}

} // namespace velmo
