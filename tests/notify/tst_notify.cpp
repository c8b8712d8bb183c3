// Toasts, the message bar and desktop notifications over the real widgets and a real (private)
// session bus.

#include "support/AppHarness.h"
#include "support/FakeNotificationService.h"
#include "support/GuiHelpers.h"

#include "notify/MessageArea.h"
#include "notify/MessageBar.h"
#include "notify/Messenger.h"
#include "notify/Toast.h"
#include "notify/ToastLayer.h"
#include "prefs/Preferences.h"
#include "shell/AppRoot.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

namespace {
QList<Toast*> toasts()
{
    QList<Toast*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<Toast*>(w); t && t->isVisible() && !t->isDismissed())
            list << t;
    return list;
}

// The colour the toast actually shows at a point of its panel (once it has slid in).
QColor pixel(Toast* t, QPoint at) { return t->grab().toImage().pixelColor(at); }

// A modal dialog with a field, opened over the window like the program's dialogs.
QDialog* openDialog(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("sampleDialog"));
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("sampleField"));
    (new QVBoxLayout(dialog))->addWidget(field);
    dialog->resize(360, 200);
    dialog->open();
    return dialog;
}
} // namespace

class TestNotify : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { dismissToasts(); }

    void toastKinds_data();
    void toastKinds();
    void toastAboveOpenDialog();
    void successToastOutlivesItsDialog();
    void fiveToastsEachForItsOwnTime();
    void themeSwitchAffectsLaterToastsOnly();
    void messageBarBeforeRootIsDropped();
    void messageBarShowsAndDismisses();
    void notificationReachesTheDesktop();
    void notificationBodyCarriesNoMarkup_data();
    void notificationBodyCarriesNoMarkup();
    void notificationWithoutServiceFails();
};

void TestNotify::toastKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("atTop");
    QTest::addColumn<QColor>("barColour");
    QTest::newRow("error") << int(ToastKind::Error) << true << QColor(0xFE, 0x35, 0x5C);
    QTest::newRow("success") << int(ToastKind::Success) << false << QColor(0x01, 0xCB, 0x67);
    QTest::newRow("info") << int(ToastKind::Info) << false << QColor(0x00, 0x66, 0xFF);
}

void TestNotify::toastKinds()
{
    QFETCH(int, kind);
    QFETCH(bool, atTop);
    QFETCH(QColor, barColour);
    TestContext tc;
    AppHarness app(tc);
    const QString text = QStringLiteral("Set Time Mode Change\nRESET TIME");
    Toast* toast = tc.app().messenger().raiseToast(ToastKind(kind), nullptr, text);
    QVERIFY(toast && toast->isVisible());
    QCOMPARE(visibleToasts(), (QList<ToastInfo>{{toastKindName(ToastKind(kind)), text}}));

    const QRect window(app.window().mapToGlobal(QPoint(0, 0)), app.window().size());
    QCOMPARE(toast->x(), window.left() + ToastLayer::kMargin);
    if (atTop)
        QCOMPARE(toast->y(), window.top() + ToastLayer::kMargin);
    else
        QCOMPARE(toast->geometry().bottom() + 1, window.bottom() + 1 - ToastLayer::kMargin);

    // Slides in, then shows its background and a run-down bar in the kind's colour.
    QTest::qWait(Toast::kSlideMs + 100);
    QCOMPARE(pixel(toast, QPoint(Toast::kWidth / 2, 4)), QColor(0x21, 0x21, 0x21));
    QCOMPARE(pixel(toast, QPoint(12, toast->height() - 2)), barColour);
    QCOMPARE(pixel(toast, QPoint(Toast::kWidth - 3, toast->height() - 2)), QColor(0xF3, 0xF3, 0xF3));

    // Two lines of text make a taller toast than one.
    Toast* oneLine = tc.app().messenger().raiseToast(ToastKind(kind), nullptr, QStringLiteral("RESET TIME"));
    QVERIFY(toast->height() > oneLine->height());
}

void TestNotify::toastAboveOpenDialog()
{
    TestContext tc;
    AppHarness app(tc);
    QDialog* dialog = openDialog(&app.window());
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    auto* field = find<QLineEdit>(dialog, QStringLiteral("sampleField"));

    tc.ctx().showErrorToast(dialog, QStringLiteral("Wrong Password"));
    QVERIFY(waitForToast(QStringLiteral("error"), QStringLiteral("Wrong Password")));
    Toast* toast = toasts().first();
    QCOMPARE(toast->pos(), app.window().mapToGlobal(QPoint(ToastLayer::kMargin, ToastLayer::kMargin)));

    // The dialog stays open, in front and usable.
    QTest::qWait(50);
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::activeWindow(), dialog);
    typeText(field, QStringLiteral("GH₵ 5"));
    QCOMPARE(field->text(), QStringLiteral("GH₵ 5"));

    // The toast's close button works through the window system despite the modal dialog.
    auto* close = find<QToolButton>(toast, QStringLiteral("toastClose"));
    QTest::qWait(Toast::kSlideMs + 50);
    QTest::mouseClick(toast->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      close->mapTo(toast, close->rect().center()));
    QTRY_VERIFY(toasts().isEmpty());
    QVERIFY(dialog->isVisible());
}

void TestNotify::successToastOutlivesItsDialog()
{
    TestContext tc;
    AppHarness app(tc);
    QDialog* dialog = openDialog(&app.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QPointer<QDialog> watched(dialog);

    tc.ctx().showSuccessToast(dialog, QStringLiteral("PS5 - 1 is Added"));
    dialog->accept();
    QTRY_VERIFY(watched.isNull());
    QCOMPARE(visibleToasts(), (QList<ToastInfo>{{QStringLiteral("success"), QStringLiteral("PS5 - 1 is Added")}}));
    QCOMPARE(toasts().first()->parentWidget(), &app.window());
}

void TestNotify::fiveToastsEachForItsOwnTime()
{
    TestContext tc;
    AppHarness app(tc);
    QElapsedTimer clock;
    clock.start();
    QList<QPointer<Toast>> raised;
    for (int i = 0; i < 5; ++i) {
        raised << tc.app().messenger().raiseToast(ToastKind::Info, nullptr, QStringLiteral("Notice %1").arg(i));
        QTest::qWait(200);
    }
    QCOMPARE(toasts().size(), 5);
    // Stacked at one corner without covering each other.
    for (int i = 1; i < 5; ++i)
        QVERIFY(raised[i]->geometry().bottom() < raised[i - 1]->geometry().top());

    QTest::qWait(Toast::kDisplayMs + 150 - int(clock.elapsed()));
    QVERIFY(raised[0].isNull() || !raised[0]->isVisible());
    QVERIFY(raised[4] && raised[4]->isVisible());
    // The ones left close ranks at the corner.
    QTRY_COMPARE_WITH_TIMEOUT(toasts().size(), 0, 2000);
}

void TestNotify::themeSwitchAffectsLaterToastsOnly()
{
    TestContext tc;
    AppHarness app(tc);
    Toast* before = tc.app().messenger().raiseToast(ToastKind::Info, nullptr, QStringLiteral("Before"));
    tc.ctx().prefs().set(pref::darkModeEnable, false);
    Toast* after = tc.app().messenger().raiseToast(ToastKind::Info, nullptr, QStringLiteral("After"));
    QTest::qWait(Toast::kSlideMs + 100);
    QCOMPARE(pixel(before, QPoint(Toast::kWidth / 2, 4)), QColor(0x21, 0x21, 0x21));
    QCOMPARE(pixel(after, QPoint(Toast::kWidth / 2, 4)), QColor(0xEE, 0xEE, 0xEE));
}

void TestNotify::messageBarBeforeRootIsDropped()
{
    TestContext tc;
    tc.ctx().showMessageBar(QStringLiteral("Failed To Connect To The Internet"));
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->findChildren<MessageBar*>().isEmpty());

    // The bar raised before the root never shows up later either. (Online: the home screen's own
    // check raises no bar.)
    AppHarness app(tc, QSize(1280, 800), true);
    MessageArea* area = app.root().messageArea();
    // The only bar is the one saying the test's cloud cannot be reached.
    QTRY_VERIFY(area->current());
    QVERIFY(area->current()->text().startsWith(QStringLiteral("The cloud cannot be reached")));
    QCOMPARE(area->waiting(), 0);
}

void TestNotify::messageBarShowsAndDismisses()
{
    TestContext tc;
    AppHarness app(tc, QSize(1280, 800), true); // online: the home screen's check raises no bar
    MessageArea* area = app.root().messageArea();
    // The test's cloud cannot be reached, which the desk says first: put that bar away.
    QTRY_VERIFY(area->current());
    QVERIFY(area->current()->text().startsWith(QStringLiteral("The cloud cannot be reached")));
    area->current()->dismiss();
    QTRY_VERIFY(!area->current());
    tc.ctx().showMessageBar(QStringLiteral("Failed To Connect To The Internet"));
    tc.ctx().showMessageBar(QStringLiteral("Failed To Fetch Latest Online User: No Internet Connection"));
    QPointer<MessageBar> first = area->current();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->text(), QStringLiteral("Failed To Connect To The Internet"));
    QCOMPARE(first->geometry().bottom() + 1, app.root().height() - 16);
    QCOMPARE(first->geometry().center().x(), app.root().rect().center().x());
    QCOMPARE(area->waiting(), 1);

    // The red close icon dismisses it; the next one follows.
    click(find<QToolButton>(first, QStringLiteral("messageBarClose")));
    QVERIFY(!first || !first->isVisible());
    QPointer<MessageBar> second = area->current();
    QVERIFY(second && second->isVisible());
    QCOMPARE(second->text(), QStringLiteral("Failed To Fetch Latest Online User: No Internet Connection"));

    // A short drag does not dismiss it; a swipe down does.
    const QPoint middle = second->rect().center();
    QTest::mousePress(second, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(second, middle + QPoint(0, 5));
    QTest::mouseRelease(second, Qt::LeftButton, Qt::NoModifier, middle + QPoint(0, 5));
    QVERIFY(second->isVisible());
    QTest::mousePress(second, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(second, middle + QPoint(0, second->height()));
    QTest::mouseRelease(second, Qt::LeftButton, Qt::NoModifier, middle + QPoint(0, second->height()));
    QVERIFY(!second || !second->isVisible());
    QVERIFY(!area->current());

    // Left alone, a bar goes after its four seconds.
    tc.ctx().showMessageBar(QStringLiteral("Failed To Connect To The Internet"));
    QPointer<MessageBar> third = area->current();
    QTest::qWait(MessageBar::kDisplayMs - 500);
    QVERIFY(third && third->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!third || !third->isVisible(), 1500);
}

void TestNotify::notificationReachesTheDesktop()
{
    if (!onPrivateBus())
        QSKIP("needs a private session bus: run through tests/support/run-isolated.sh");
    FakeNotificationService service;
    QVERIFY2(service.start(), qPrintable(service.error()));
    TestContext tc; // with the program's own notifier on the session bus

    QList<Status> answers;
    tc.ctx().notifyDesktop(QStringLiteral("Console Booked"), QStringLiteral("Ama just booked PS5 - 1"), nullptr,
                           [&](Status s) { answers << s; });
    tc.ctx().notifyDesktop(QStringLiteral("New Online User"), QStringLiteral("Yaw just joined your hub"), nullptr,
                           [&](Status s) { answers << s; });
    QTRY_COMPARE(answers.size(), 2);
    QVERIFY2(answers[0].ok() && answers[1].ok(), qPrintable(answers[0].error() + answers[1].error()));

    QCOMPARE(service.calls.size(), 2);
    const auto& first = service.calls[0];
    QCOMPARE(first.appName, QStringLiteral("Velmo Core"));
    QCOMPARE(first.summary, QStringLiteral("Console Booked"));
    QCOMPARE(first.body, QStringLiteral("Ama just booked PS5 - 1"));
    QCOMPARE(first.replacesId, 0u);
    QVERIFY(first.actions.isEmpty());
    QCOMPARE(first.hints.value(QStringLiteral("suppress-sound")).toBool(), false);
    const QString id1 = first.hints.value(QStringLiteral("x-velmo-id")).toString();
    const QString id2 = service.calls[1].hints.value(QStringLiteral("x-velmo-id")).toString();
    QVERIFY(!QUuid::fromString(id1).isNull());
    QVERIFY(!QUuid::fromString(id2).isNull());
    QVERIFY(id1 != id2);
    QCOMPARE(service.calls[1].summary, QStringLiteral("New Online User"));
}

void TestNotify::notificationBodyCarriesNoMarkup_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain") << "Ama just booked PS5 - 1" << "Ama just booked PS5 - 1";
    QTest::newRow("bold name") << "<b>Ama</b> just joined your hub" << "&lt;b&gt;Ama&lt;/b&gt; just joined your hub";
    QTest::newRow("link") << "<a href=\"http://x\">Yaw</a> just booked PS5"
                          << "&lt;a href=\"http://x\"&gt;Yaw&lt;/a&gt; just booked PS5";
    QTest::newRow("ampersand and entity") << "Kofi & Ama &amp; co just joined your hub"
                                          << "Kofi &amp; Ama &amp;amp; co just joined your hub";
}

void TestNotify::notificationBodyCarriesNoMarkup()
{
    if (!onPrivateBus())
        QSKIP("needs a private session bus: run through tests/support/run-isolated.sh");
    QFETCH(QString, body);
    QFETCH(QString, sent);
    FakeNotificationService service;
    QVERIFY2(service.start(), qPrintable(service.error()));
    TestContext tc;
    std::optional<Status> answer;
    tc.ctx().notifyDesktop(QStringLiteral("<i>New</i> Online User"), body, nullptr, [&](Status s) { answer = s; });
    QTRY_VERIFY(answer.has_value());
    QVERIFY2(answer->ok(), qPrintable(answer->error()));
    QCOMPARE(service.calls.size(), 1);
    QCOMPARE(service.calls[0].body, sent);
    QCOMPARE(service.calls[0].summary, QStringLiteral("<i>New</i> Online User")); // the title is plain text already
}

void TestNotify::notificationWithoutServiceFails()
{
    if (!onPrivateBus())
        QSKIP("needs a private session bus: run through tests/support/run-isolated.sh");
    TestContext tc;
    std::optional<Status> answer;
    tc.ctx().notifyDesktop(QStringLiteral("Console Booked"), QStringLiteral("Ama just booked PS5 - 1"), nullptr,
                           [&](Status s) { answer = s; });
    QVERIFY(!answer); // never answered on the spot: the UI thread does not wait for the bus
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 30000);
    QVERIFY(!answer->ok());
    // The bus's own answer that nobody serves notifications, not the call's timeout (NoReply) after
    // waiting for nothing: the error's name tells which, however loaded the machine.
    QVERIFY2(answer->error().contains(QStringLiteral("ServiceUnknown")), qPrintable(answer->error()));

    // A caller that went away meanwhile is not called back.
    bool called = false;
    auto* context = new QObject;
    tc.ctx().notifyDesktop(QStringLiteral("x"), QStringLiteral("y"), context, [&](Status) { called = true; });
    delete context;
    QTest::qWait(300);
    QVERIFY(!called);
}

QTEST_MAIN(TestNotify)
#include "tst_notify.moc"
