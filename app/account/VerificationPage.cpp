/*
 * Moves a signed-in owner between the home screen and the page that asks for a verified e-mail
 * address. gateVerification() puts this page in place of home when the look-up says so, and
 * check() puts home back once the account is verified. In between, m_sent remembers whether the
 * last request sent an e-mail, and redraw() turns that and the online state into the button texts.
 */
#include "VerificationPage.h"

#include "AccountPage.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

VerificationPage::VerificationPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_ops(ctx), m_button(new QPushButton(this)), m_logOut(new QPushButton(this))
{
    setObjectName(QStringLiteral("verificationPage"));
    setProperty("page", true);
    setAutoFillBackground(true);
    const Theme theme = Theme::fromPreferences(ctx.prefs());
    const QString name = ownerName(ctx);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 24);
    column->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/images/icon.svg")).pixmap(96, 96));
    icon->setAlignment(Qt::AlignHCenter);
    icon->setAccessibleName(QStringLiteral("Velmo Core"));
    column->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("Verify Your Email"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setProperty("role", QStringLiteral("title"));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto* line = new QLabel(name + QStringLiteral(", Verify your email before you can proceed."), this);
    line->setObjectName(QStringLiteral("verifyLine"));
    line->setTextFormat(Qt::PlainText);
    line->setProperty("role", QStringLiteral("subtitle"));
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    column->addSpacing(16);
    m_button->setObjectName(QStringLiteral("verifyButton"));
    m_button->setProperty("primary", true);
    m_button->setMinimumSize(260, 42);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_logOut->setObjectName(QStringLiteral("logOut"));
    m_logOut->setIcon(icons::icon(u"logout", theme.text(), 20));
    m_logOut->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 6px; }"));
    column->addWidget(m_logOut, 0, Qt::AlignRight | Qt::AlignBottom);

    connect(m_button, &QPushButton::clicked, this, &VerificationPage::check);
    connect(m_logOut, &QPushButton::clicked, this, [this] {
        m_logOut->setEnabled(false);
        // The button stays disabled after the first press, so a second log-out cannot start from
        // here. The callback holds the context and not the page, so the message can be shown
        // without using any member of the page.
        m_ops.logOutUnverified(this, [ctx = &m_ctx](const QString& text) { showLogOutNotKept(*ctx, text); });
    });
    connect(&ctx.broadcasts(), &Broadcasts::onlineChanged, this, &VerificationPage::redraw);
    // Both buttons were created without text; this first call gives them their labels and
    // accessible names.
    redraw();
}

void VerificationPage::check()
{
    if (m_busy)
        return;
    m_busy = true;
    m_button->setEnabled(false);
    m_ops.checkVerification(this, [this](VerificationOutcome outcome) {
        // Cleared before the outcome is looked at, so the owner can press again after a failure as
        // well as after a sent e-mail.
        m_busy = false;
        m_button->setEnabled(true);
        if (outcome.verified) {
            if (Navigator* navigator = m_ctx.navigator())
                navigator->setBottom(QString(route::home));
            // The navigator has just been told to replace this page, so nothing further is done to
            // it.
            return;
        }
        // A sent e-mail makes the next label "Check Verification"; a failure takes it back to
        // "Send Verification Code", even when an earlier press had sent one.
        if (outcome.sent) {
            m_ctx.showInfoToast(this, QStringLiteral("Verification sent"));
            m_sent = true;
        } else {
            m_ctx.showErrorToast(this, outcome.failure);
            m_sent = false;
        }
        redraw();
    });
}

void VerificationPage::redraw()
{
    const QString text = m_sent ? QStringLiteral("Check Verification") : QStringLiteral("Send Verification Code");
    m_button->setText(text);
    m_button->setAccessibleName(text);
    const QString logOut = logOutText(m_ctx.online());
    // Most redraws come with the online state unchanged, and then the log-out text is left alone.
    if (m_logOut->text() != logOut) {
        m_logOut->setText(logOut);
        m_logOut->setAccessibleName(logOut);
    }
}

void gateVerification(AppContext& ctx, QWidget* home)
{
    // The AccountOperations object is a temporary that ends with this statement, so the callback
    // uses nothing of it. The QPointer turns null if the home screen is deleted before the answer
    // comes.
    AccountOperations(ctx).needsVerification(home, [&ctx, home = QPointer<QWidget>(home)](bool needed) {
        Navigator* navigator = ctx.navigator();
        // Only while that home screen is still the page shown.
        if (!needed || !navigator || !home || navigator->currentPage() != home)
            return;
        navigator->setBottom(QString(route::verify));
    });
}

} // namespace velmo
