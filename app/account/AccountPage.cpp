/*
 * Builds the owner's page and keeps its log-out button in step with the connection. The
 * constructor lays out picture, greeting and button once; after that redraw() alone changes what
 * is shown, from the online state and `m_busy`. A press hands over to AccountOperations, which
 * normally ends the program, so the page has no way back from busy. If the sign-in stays in the
 * keyring, showLogOutNotKept() replaces the page instead.
 */
#include "AccountPage.h"

#include "AuthForm.h"
#include "cloud/AuthClient.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "widgets/FadedBackground.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace velmo {

QString ownerName(AppContext& ctx)
{
    const QString name = ctx.prefs().get(pref::name, QString());
    // The result is empty only when there is neither a stored name nor a session to take an
    // address from.
    if (!name.isEmpty() || !ctx.auth().session())
        return name;
    return ctx.auth().session()->email;
}

void showLogOutNotKept(AppContext& ctx, const QString& text)
{
    // Signed out already: only the authentication screen fits now.
    if (Navigator* navigator = ctx.navigator())
        navigator->setBottom(QString(route::auth));
    // The toast gets no parent widget, because setBottom() has just replaced the screens and the
    // asking page may be on its way out.
    ctx.showErrorToast(nullptr, text);
}

AccountPage::AccountPage(AppContext& ctx, QWidget* parent)
    : ShellPage(ctx, nav::account, parent), m_ops(ctx), m_background(new FadedBackground(this)),
      m_logOut(new QPushButton(this))
{
    setObjectName(QStringLiteral("accountPage"));
    const Theme theme = Theme::fromPreferences(ctx.prefs());
    auto* random = QRandomGenerator::global();

    m_background->choose(ctx.prefs());
    m_background->lower();

    // bounded(4) yields 0 to 3, so the resources have to be numbered from profile_0 to profile_3.
    m_profile = QStringLiteral(":/images/profile_%1.png").arg(random->bounded(kProfilePictures));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("profilePicture"));
    picture->setPixmap(QPixmap(m_profile).scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignHCenter);
    picture->setAccessibleName(QStringLiteral("Profile picture"));
    const QString hello = QStringLiteral("Hello, ") + ownerName(ctx);
    auto* greeting = new QLabel(hello, this);
    greeting->setObjectName(QStringLiteral("greeting"));
    // The name is the owner's own text; as plain text, markup characters in it show as typed.
    greeting->setTextFormat(Qt::PlainText);
    greeting->setProperty("role", QStringLiteral("title"));
    greeting->setAlignment(Qt::AlignHCenter);
    greeting->setAccessibleName(hello);
    m_spinner = new Spinner(theme.primary(), 28, this);
    m_spinner->setObjectName(QStringLiteral("busy"));
    m_spinner->hide();

    m_logOut->setObjectName(QStringLiteral("logOut"));
    m_logOut->setIcon(icons::icon(u"logout", theme.text(), 20));
    m_logOut->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 6px; }"));
    m_logOut->setCursor(Qt::PointingHandCursor);

    QVBoxLayout* content = contentLayout();
    content->addStretch(1);
    content->addWidget(picture, 0, Qt::AlignHCenter);
    content->addSpacing(12);
    content->addWidget(greeting);
    content->addWidget(m_spinner, 0, Qt::AlignHCenter);
    content->addStretch(1);
    content->addWidget(m_logOut, 0, Qt::AlignRight | Qt::AlignBottom);

    connect(m_logOut, &QPushButton::clicked, this, [this] {
        // Guards against a second log-out while one is running, and asks for the connection anew
        // at the moment of the press.
        if (m_busy || !this->ctx().online())
            return;
        m_busy = true;
        redraw();
        // The callback captures the application context and not the page, since showing the
        // authentication screen can remove the page while the callback is still running.
        m_ops.logOut(this, [ctx = &this->ctx()](const QString& text) { showLogOutNotKept(*ctx, text); });
    });
    connect(&ctx.broadcasts(), &Broadcasts::onlineChanged, this, &AccountPage::redraw);
    redraw();
}

const QString& AccountPage::backgroundPicture() const { return m_background->path(); }

void AccountPage::redraw()
{
    const bool online = ctx().online();
    const QString text = logOutText(online);
    m_logOut->setText(text);
    m_logOut->setAccessibleName(text);
    m_logOut->setEnabled(online && !m_busy);
    m_spinner->setVisible(m_busy);
}

void AccountPage::resizeEvent(QResizeEvent* event)
{
    ShellPage::resizeEvent(event);
    // The background lies outside the layout, so it has to be fitted to the page by hand and kept
    // beneath the other widgets.
    m_background->setGeometry(rect());
    m_background->lower();
}

} // namespace velmo
