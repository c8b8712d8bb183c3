/*
 * Lets a test act on the interface as a user would and read back what it shows. Widgets are looked
 * up by object name, input goes in as simulated mouse and key events, and toasts and dialogs are
 * found among the application's top-level widgets. The waiting helpers poll while the event loop
 * runs, so timers and animations go on meanwhile. When something is missing or late, most helpers
 * return null, false or an empty value, some with a warning, so callers must check the result.
 */
#include "GuiHelpers.h"

#include "context/AppContext.h"
#include "notify/Toast.h"
#include "notify/ToastLayer.h"
#include "shell/NavButton.h"
#include "shell/Navigator.h"
#include "shell/SidePanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace velmo::test {
namespace {
// window() stops at the nearest window, so the climb goes on through each window's parent. A
// dialog opened from a dialog of the main window thus resolves to the main window.
QWidget* outerWindow(QWidget* w)
{
    QWidget* top = w->window();
    while (top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// The same object name can occur more than once, so a visible match wins. With none visible the
// first match is returned, which means a result may be hidden.
QWidget* pick(const QList<QWidget*>& candidates)
{
    for (QWidget* w : candidates)
        if (w->isVisible())
            return w;
    return candidates.isEmpty() ? nullptr : candidates.first();
}

// A toast that has been dismissed is left out even if it is still visible.
QList<Toast*> liveToasts()
{
    QList<Toast*> toasts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<Toast*>(w); t && t->isVisible() && !t->isDismissed())
            toasts << t;
    return toasts;
}
} // namespace

QWidget* findWidget(QObject* root, const QString& objectName)
{
    QList<QWidget*> found = root->findChildren<QWidget*>(objectName);
    // findChildren() looks only at descendants, so the root is tested separately and put first.
    if (auto* self = qobject_cast<QWidget*>(root); self && self->objectName() == objectName)
        found.prepend(self);
    QWidget* w = pick(found);
    if (!w)
        qWarning("No widget named \"%s\" under %s", qPrintable(objectName), qPrintable(root->objectName()));
    return w;
}

QWidget* findAnywhere(const QString& objectName)
{
    QList<QWidget*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == objectName)
            found << top;
        // A dialog with a parent is both a top-level widget and a descendant of another window, so
        // the list can hold it twice; pick() returns just one widget, so this does no harm.
        found << top->findChildren<QWidget*>(objectName);
    }
    QWidget* w = pick(found);
    if (!w)
        qWarning("No widget named \"%s\" in any window", qPrintable(objectName));
    return w;
}

void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only printable ASCII is sent as real key clicks. A newline or tab takes the other path
        // as text with an unknown key, so it does not count as pressing Enter or Tab.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        // A letter outside ASCII (both halves of a surrogate pair together) as one text event.
        QString piece(c);
        if (c.isHighSurrogate() && i + 1 < text.size())
            piece += text.at(++i);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, piece, Qt::NoModifier);
    }
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

bool toggleAccessibly(QWidget* widget)
{
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface* actions = ai ? ai->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::toggleAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::toggleAction());
    return true;
}

QString accessibleNameOf(QWidget* widget)
{
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(widget);
    return ai ? ai->text(QAccessible::Name) : QString();
}

QDialog* waitForDialog(const QString& objectName, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The search runs before the deadline is looked at, so a dialog already open is found even
    // with a timeout of 0.
    do {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible() && d->objectName() == objectName)
                return d;
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    return nullptr;
}

// Call this before the code that opens the dialog: a modal exec() blocks its caller, and the timer
// ticks inside the dialog's own event loop.
void answerNextDialog(std::function<void(QDialog*)> answer, int timeoutMs)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    // With a timeoutMs of 1000, polling gives up after 2 seconds without a dialog, and a dialog
    // that is found has 1 second to close before it is rejected.
    QDeadlineTimer deadline(timeoutMs * 2);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer), timeoutMs, deadline] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (deadline.hasExpired())
                poll->deleteLater();
            return;
        }
        // Stopped before answer() runs, because an answer that spins the event loop would
        // otherwise let another tick answer again. The watchdog is armed first for a similar
        // reason: answer() may not return while the dialog is open.
        poll->stop();
        poll->deleteLater();
        QPointer<QDialog> watched(dialog);
        // The watchdog: a dialog the answer did not close must not hang the test.
        QTimer::singleShot(timeoutMs, qApp, [watched] {
            if (watched && watched->isVisible()) {
                qWarning("answerNextDialog: rejecting \"%s\", still open", qPrintable(watched->objectName()));
                watched->reject();
            }
        });
        answer(dialog);
    });
    poll->start();
}

QList<ToastInfo> visibleToasts()
{
    QList<ToastInfo> infos;
    for (Toast* t : liveToasts())
        infos << ToastInfo{toastKindName(t->kind()), t->text()};
    return infos;
}

bool waitForToast(const QString& kind, const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (visibleToasts().contains(ToastInfo{kind, text}))
            return true;
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    qWarning("No %s toast \"%s\"; shown: %d", qPrintable(kind), qPrintable(text), int(visibleToasts().size()));
    return false;
}

// Reads the toast layer of one window and does not ask for visibility, whereas visibleToasts()
// covers every window and lists only toasts on screen.
QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    for (Toast* toast : ToastLayer::of(window)->toasts())
        if (!toast->isDismissed())
            texts << toast->text();
    return texts;
}

void clickCell(QTableWidget* table, int row, int column)
{
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // table. Nothing scrolls here, so the cell must already be in view.
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

void clickHeader(QTableWidget* table, int column)
{
    QHeaderView* header = table->horizontalHeader();
    // The section position already allows for horizontal scrolling: a section at 120 that is 80
    // wide is clicked at x = 160.
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

QString cellText(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

void dismissToasts()
{
    for (Toast* t : liveToasts())
        t->dismiss();
}

// Gives up silently after three seconds, so a return does not prove that the animation has ended.
void waitForTransitions(Navigator& navigator)
{
    QDeadlineTimer deadline(3000);
    while (navigator.isAnimating() && !deadline.hasExpired())
        QTest::qWait(10);
}

QStringList stackOf(AppContext& ctx)
{
    Navigator* navigator = ctx.navigator();
    if (!navigator)
        return {};
    waitForTransitions(*navigator);
    return navigator->routeNames();
}

SidePanel* currentSidePanel(AppContext& ctx)
{
    Navigator* navigator = ctx.navigator();
    QWidget* page = navigator ? navigator->currentPage() : nullptr;
    return page ? page->findChild<SidePanel*>() : nullptr;
}

void selectEntry(AppContext& ctx, int index)
{
    SidePanel* panel = currentSidePanel(ctx);
    if (!panel) {
        qWarning("selectEntry: no side panel in front");
        return;
    }
    if (NavButton* button = panel->entry(index))
        click(button);
    else
        qWarning("selectEntry: the panel has no entry %d", index);
}

// grab() renders a window without the separate windows above it, so these are painted in
// afterwards at their screen position less the window's origin. With the window at (100, 50), a
// dialog at (300, 200) is drawn at (200, 150).
QImage grabWindow(QWidget* window)
{
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    // Dialogs, then toasts above them, each where it stands on the screen.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog && dialog->isVisible() && outerWindow(dialog) == window)
            painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - origin, dialog->grab());
    }
    for (Toast* t : liveToasts()) {
        if (outerWindow(t) != window)
            continue;
        const QPoint at = t->pos() - origin;
        painter.save();
        // The grabbed pixmap is a rectangle, so it is clipped to the toast's mask to keep the
        // picture behind its corners. save() and restore() confine the clip to this toast.
        painter.setClipRegion(t->mask().translated(at));
        painter.drawPixmap(at, t->grab());
        painter.restore();
    }
    return image;
}

bool saveScreenshot(QWidget* window, const QString& path) { return grabWindow(window).save(path); }

} // namespace velmo::test
