/*
 * Keeps a stack of page and dialog entries and animates the change from one page to the next. New
 * pages go through open, which builds the widget, appends its entry and either starts an animation
 * or calls settle at once. settle brings the widgets in line with the stack, whichever way a
 * change ended. The public operations that change the stack first finish a running transition, so
 * at most one is under way. Widgets are held by QPointer, as Qt may delete them first.
 */
#include "Navigator.h"

#include "FadeCover.h"
#include "PageRegistry.h"
#include "context/AppContext.h"

#include <QDialog>
#include <QPropertyAnimation>

namespace velmo {

Navigator::Navigator(AppContext& ctx, const PageRegistry& pages, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_pages(pages)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator::~Navigator()
{
    finishTransition();
    // Dialogs first: they are windows of their own and must not outlive the pages they belong to.
    for (Entry& e : m_entries)
        if (e.dialog && e.widget)
            e.widget->disconnect(this);
}

// Shared by setBottom, push and replace. The caller must already have taken the entry of `leaving`
// off the stack; its widget stays alive until settle so that it can still be seen during the
// transition.
QWidget* Navigator::open(const QString& route, Transition transition, QWidget* leaving)
{
    finishTransition();
    // A dialog in the way steps aside while the page is above it.
    if (!m_entries.isEmpty() && m_entries.last().dialog && m_entries.last().widget)
        m_entries.last().widget->hide();

    // A hidden or empty navigator has nothing to picture, so the page then appears at once.
    const bool fade = transition == Transition::Fade && isVisible() && !size().isEmpty();
    // What the page fades in over, pictured before the page covers it.
    const QPixmap under = fade ? grab() : QPixmap();
    QWidget* page = m_pages.create(route, m_ctx, this);
    page->setGeometry(rect());
    m_entries.append({route, page, false});
    if (leaving)
        m_leaving.append(leaving);
    page->show();
    page->raise();

    if (fade) {
        // The page is pictured once and the picture fades in: an opacity effect on the page itself
        // would render every widget of it again for each frame. The live page shows when the fade ends.
        auto* cover = new FadeCover(under, page->grab(), this);
        cover->setGeometry(rect());
        cover->show();
        cover->raise();
        m_cover = cover;
        auto* animation = new QPropertyAnimation(cover, "opacity", this);
        animation->setDuration(kFadeMs);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        m_animation = animation;
    } else if (transition == Transition::Grow && isVisible()) {
        auto* animation = new QPropertyAnimation(page, "geometry", this);
        animation->setDuration(kGrowMs);
        // Starts as a flat line at half height: in an 800 by 600 window from (0, 300, 800, 0) to
        // (0, 0, 800, 600).
        animation->setStartValue(QRect(0, height() / 2, width(), 0));
        animation->setEndValue(rect());
        animation->setEasingCurve(QEasingCurve::OutCubic);
        m_animation = animation;
    }
    if (m_animation) {
        connect(m_animation, &QAbstractAnimation::finished, this, &Navigator::settle);
        m_animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        settle();
    }
    emit stackChanged();
    return page;
}

void Navigator::finishTransition()
{
    if (!m_animation)
        return;
    // Disconnected before it is stopped, so that settle runs only through the direct call below.
    QAbstractAnimation* animation = m_animation;
    m_animation = nullptr;
    animation->disconnect(this);
    animation->stop(); // deletes it
    settle();
}

// Reached from a finished or interrupted animation, from open without one, and after entries were
// popped. It must therefore work from the stack alone and do no harm when run again.
void Navigator::settle()
{
    m_animation = nullptr;
    if (m_cover) {
        m_cover->hide();
        m_cover->deleteLater();
        m_cover = nullptr;
    }
    // Dialogs are passed over, so the page beneath an open dialog stays visible.
    QWidget* top = currentPage();
    for (const Entry& e : std::as_const(m_entries)) {
        if (!e.widget || e.dialog)
            continue;
        if (e.widget == top) {
            e.widget->setGeometry(rect());
            e.widget->show();
        } else {
            e.widget->hide();
        }
    }
    for (const auto& w : std::as_const(m_leaving))
        if (w)
            w->deleteLater();
    m_leaving.clear();
}

void Navigator::setBottom(const QString& route)
{
    finishTransition();
    // Taken from the top down; the single stackChanged comes from open once the new bottom page is
    // in place.
    while (!m_entries.isEmpty()) {
        Entry e = m_entries.takeLast();
        discard(e);
    }
    open(route, Transition::None, nullptr);
}

QWidget* Navigator::push(const QString& route, Transition transition)
{
    return open(route, transition, nullptr);
}

QWidget* Navigator::replace(const QString& route, Transition transition)
{
    finishTransition();
    // The bottom page and an open dialog are not replaced: the new page goes above them, just as
    // with push.
    if (m_entries.size() <= 1 || m_entries.last().dialog)
        return open(route, transition, nullptr);
    Entry old = m_entries.takeLast();
    return open(route, transition, old.widget);
}

void Navigator::popToBottom()
{
    finishTransition();
    if (m_entries.size() <= 1)
        return;
    while (m_entries.size() > 1) {
        Entry e = m_entries.takeLast();
        discard(e);
    }
    // The bottom page was hidden while others covered it; this shows it again.
    settle();
    emit stackChanged();
}

void Navigator::pop()
{
    finishTransition();
    // The last entry stays, so the navigator is not left without a page.
    if (m_entries.size() <= 1)
        return;
    Entry e = m_entries.takeLast();
    discard(e);
    // A dialog that a page had covered comes back.
    if (m_entries.last().dialog) {
        if (auto* dialog = qobject_cast<QDialog*>(m_entries.last().widget))
            dialog->open();
    }
    settle();
    emit stackChanged();
}

void Navigator::pushDialog(QDialog* dialog, const QString& name)
{
    finishTransition();
    // The flags are passed on because setParent with a parent alone would turn the dialog into an
    // embedded child widget.
    dialog->setParent(this, dialog->windowFlags());
    m_entries.append({name, dialog, true});
    connect(dialog, &QDialog::finished, this, [this, dialog] { dialogFinished(dialog); });
    dialog->open();
    emit stackChanged();
}

void Navigator::dialogFinished(QDialog* dialog)
{
    // Found by widget and not by position, since pages may have been opened above the dialog.
    m_entries.removeIf([dialog](const Entry& e) { return e.widget == dialog; });
    dialog->deleteLater();
    emit stackChanged();
}

// Expects an entry already off the stack. Deletion is deferred because the call can come from a
// click inside the very page being closed, as with its side panel.
void Navigator::discard(Entry& entry)
{
    if (!entry.widget)
        return;
    // Cut off first, so that closing the dialog does not call dialogFinished for an entry that is
    // gone.
    if (entry.dialog)
        entry.widget->disconnect(this);
    entry.widget->hide();
    entry.widget->deleteLater();
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const Entry& e : m_entries)
        names << e.route;
    return names;
}

QString Navigator::currentRoute() const { return m_entries.isEmpty() ? QString() : m_entries.last().route; }

QWidget* Navigator::entryWidget(int i) const
{
    return i >= 0 && i < m_entries.size() ? m_entries.at(i).widget.data() : nullptr;
}

// Searches from the top and skips dialogs: with a page, then a dialog above it, the answer is that
// page. Null when the stack holds no page.
QWidget* Navigator::currentPage() const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        if (!it->dialog)
            return it->widget;
    return nullptr;
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A running animation would end at the size it was started with, so it is completed before the
    // new size is applied.
    finishTransition();
    // Hidden pages are resized too, so they already fit when they come back.
    for (const Entry& e : std::as_const(m_entries))
        if (e.widget && !e.dialog)
            e.widget->setGeometry(rect());
}

} // namespace velmo
