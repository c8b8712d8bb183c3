#pragma once

#include <QApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QDialog;
class QTableWidget;

namespace velmo {
class AppContext;
class Navigator;
class SidePanel;
}

namespace velmo::test {

// The visible widget named `objectName` under `root`, else any widget of that name under it.
// Null when there is none (and a warning says what was missing).
QWidget* findWidget(QObject* root, const QString& objectName);
template <class T>
T* find(QObject* root, const QString& objectName)
{
    return qobject_cast<T*>(findWidget(root, objectName));
}
// The visible top-level window of class T (dialogs are windows of their own).
template <class T>
T* visibleWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}
// The same over every window of the program (dialogs included), visible ones first.
QWidget* findAnywhere(const QString& objectName);
template <class T>
T* findAnywhere(const QString& objectName)
{
    return qobject_cast<T*>(findAnywhere(objectName));
}

// Types `text` into `widget` key by key. Letters outside ASCII ("GH₵", "é") go as text events, as
// QTest::keyClicks cannot send them.
void typeText(QWidget* widget, const QString& text);
// Clicks a button like the user does (press and release over it).
void click(QAbstractButton* button);
// What assistive technology (or a keyboard-driven tool) does to a check box or toggle: its
// "toggle" action. False when the widget offers none.
bool toggleAccessibly(QWidget* widget);
// The name assistive technology reads for `widget`.
QString accessibleNameOf(QWidget* widget);

// Waits for a dialog named `objectName` to be visible; null after `timeoutMs`.
QDialog* waitForDialog(const QString& objectName, int timeoutMs = 3000);
// For code that runs a dialog with exec(): call before the code that opens it. `answer` runs on
// the first modal dialog of type T (or any dialog when T is QDialog) that shows up; a watchdog
// rejects a dialog still open after `timeoutMs`, so a test cannot hang.
void answerNextDialog(std::function<void(QDialog*)> answer, int timeoutMs = 5000);

// The toasts on screen.
struct ToastInfo {
    QString kind; // "error", "success" or "info"
    QString text;
    bool operator==(const ToastInfo&) const = default;
};
QList<ToastInfo> visibleToasts();
// Waits until a toast of `kind` with `text` is shown.
bool waitForToast(const QString& kind, const QString& text, int timeoutMs = 3000);
// Texts of the toasts shown over `window`, oldest first.
QStringList toastTexts(QWidget* window);
// Dismisses every toast at once (between steps of a test).
void dismissToasts();

// Tables of the live lists: a click on a cell or a heading, as the user does, and a cell's text.
void clickCell(QTableWidget* table, int row, int column);
void clickHeader(QTableWidget* table, int column);
QString cellText(QTableWidget* table, int row, int column);

// The navigation stack, bottom first ("HomeScreen", "RecordScreen"...), once transitions are over.
QStringList stackOf(AppContext& ctx);
void waitForTransitions(Navigator& navigator);
// The side panel of the page in front.
SidePanel* currentSidePanel(AppContext& ctx);
// Selects an entry of the panel of the page in front, as a click on it does.
void selectEntry(AppContext& ctx, int index);

// A picture of `window` with the toasts over it, as the user sees it.
QImage grabWindow(QWidget* window);
bool saveScreenshot(QWidget* window, const QString& path);

} // namespace velmo::test
