#include "AppRoot.h"

#include "Navigator.h"
#include "PageRegistry.h"
#include "context/AppContext.h"
#include "notify/MessageArea.h"

#include <QDialog>
#include <QEvent>
#include <QLocale>
#include <QTimer>

namespace velmo {

AppRoot::AppRoot(AppContext& ctx, const PageRegistry& pages, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_pages(pages), m_theme(Theme::fromPreferences(ctx.prefs())), m_messages(new MessageArea(this))
{
    setObjectName(QStringLiteral("appRoot"));
    ctx.attachInterface(this, [this] { restartApp(); });
    build();
}

AppRoot::~AppRoot() { m_ctx.detachInterface(this); }

void AppRoot::build()
{
    ++m_generation;
    m_theme = Theme::fromPreferences(m_ctx.prefs());
    m_theme.applyTo(window());
    const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(usEnglish);
    setLocale(usEnglish);

    m_navigator = new Navigator(m_ctx, m_pages, this);
    m_ctx.setNavigator(m_navigator);
    m_navigator->setGeometry(rect());
    m_navigator->show();
    m_navigator->lower();
    m_navigator->setBottom(m_pages.firstRoute(m_ctx));
}

void AppRoot::discardInterface()
{
    // Dialogs opened over the window belong to the screens being thrown away, except those that
    // must be answered whatever the screens do (a time-up alert and what it opened).
    for (QDialog* dialog : window()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->property("outlivesRestart").toBool())
            continue;
        dialog->hide();
        dialog->deleteLater();
    }
    if (m_navigator) {
        m_navigator->hide();
        m_navigator->deleteLater();
        m_navigator = nullptr;
        m_ctx.setNavigator(nullptr);
    }
}

void AppRoot::restartApp()
{
    if (m_restartPending)
        return;
    m_restartPending = true;
    QTimer::singleShot(0, this, [this] {
        m_restartPending = false;
        discardInterface();
        build();
        emit restarted();
    });
}

bool AppRoot::event(QEvent* event)
{
    // Placed into the main window after construction: the theme belongs to that window.
    if (event->type() == QEvent::ParentChange)
        m_theme.applyTo(window());
    return QWidget::event(event);
}

void AppRoot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_navigator)
        m_navigator->setGeometry(rect());
}

} // namespace velmo
