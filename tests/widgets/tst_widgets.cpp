/*
 * Drives the shared widgets with key presses and clicks, then checks the signals, accessible names
 * and callbacks that come back. A slot whose partner ends in _data runs once for each row that
 * partner adds, and QFETCH reads the row's values by column name, so both must agree on the names
 * and types. The tests find inner buttons and labels by object name, which makes those names part
 * of what the widgets promise. Each test builds its own widgets, so none depends on another having
 * run.
 */
#include "widgets/BarrierDialog.h"
#include "widgets/FileDialogs.h"
#include "widgets/ListFrame.h"
#include "widgets/SearchField.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

// The shared list widgets answer the keyboard and screen readers as they answer the mouse.
class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void listCellsAnswerEnterAndSpace_data()
    {
        QTest::addColumn<int>("key");
        // Qt gives the main Return key and the keypad's Enter separate codes, so each needs its
        // own row.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void listCellsAnswerEnterAndSpace()
    {
        QFETCH(int, key);
        ListFrame list({QStringLiteral("Name"), QStringLiteral("Price"), QStringLiteral("Edit | Del")}, QString());
        list.startRows(2);
        list.setText(0, 0, QStringLiteral("PS5"));
        list.setText(0, 1, QStringLiteral("GH₵ 10"));
        list.setText(1, 0, QStringLiteral("Xbox"));
        list.setText(1, 1, QStringLiteral("GH₵ 12"));
        list.setActions(0, 2, [] {}, [] {});
        list.show();
        QTableWidget* table = list.table();
        // The spy records only what is emitted after it is made, so it must exist before the key
        // press.
        QSignalSpy clicked(table, &QTableWidget::cellClicked);
        table->setFocus();
        // Row and column are both non-zero, so a signal that merely carried 0, 0 would fail the
        // checks below.
        table->setCurrentCell(1, 1);
        QTest::keyClick(table, Qt::Key(key));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().at(0).toInt(), 1);
        QCOMPARE(clicked.first().at(1).toInt(), 1);
        // The cell that holds the row's buttons has a name, and so has each button.
        QWidget* actions = table->cellWidget(0, 2);
        QCOMPARE(actions->accessibleName(), QStringLiteral("Edit | Del"));
        QCOMPARE(actions->findChild<QToolButton*>(QStringLiteral("editButton_0"))->accessibleName(), QStringLiteral("Edit"));
        QCOMPARE(actions->findChild<QToolButton*>(QStringLiteral("deleteButton_0"))->accessibleName(), QStringLiteral("Delete"));
    }

    void searchFieldNamesItsParts()
    {
        SearchField field(QStringLiteral("Search User"));
        QCOMPARE(field.objectName(), QStringLiteral("searchField"));
        QCOMPARE(field.accessibleName(), QStringLiteral("Search User"));
        QCOMPARE(field.placeholderText(), QStringLiteral("Search User"));
        QVERIFY(field.isClearButtonEnabled());
        const QList<QAction*> actions = field.findChildren<QAction*>();
        // Without this check an empty list would skip the loop and the test would pass having
        // compared nothing.
        QVERIFY(!actions.isEmpty());
        for (QAction* a : actions)
            QCOMPARE(a->text(), QStringLiteral("Clear search"));
    }

    // The program's yes-or-no question: its confirming button says yes; "Cancel" and a click
    // outside say no; each answers once, after the card closed.
    void questionsAnswerOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("yes");
        // The first column holds the object name of the button to press; the last row presses the
        // dialog's own corner instead.
        QTest::newRow("confirmed") << "confirmButton" << true;
        QTest::newRow("cancelled") << "cancelButton" << false;
        QTest::newRow("click outside") << "" << false;
    }
    void questionsAnswerOnce()
    {
        QFETCH(QString, answer);
        QFETCH(bool, yes);
        QWidget window;
        window.resize(600, 400);
        window.show();
        FileDialogs dialogs;
        QList<bool> answers;
        dialogs.confirm(&window, QStringLiteral("Long Sale"), QStringLiteral("Sell 13 h?"), QStringLiteral("Yes, Sell"),
                        [&](bool said) { answers << said; });
        auto* question = window.findChild<BarrierDialog*>(QStringLiteral("confirmQuestion"));
        QVERIFY(question);
        QTRY_VERIFY(question->isVisible());
        QCOMPARE(question->titleLabel()->text(), QStringLiteral("Long Sale"));
        QCOMPARE(question->findChild<QLabel*>(QStringLiteral("confirmText"))->text(), QStringLiteral("Sell 13 h?"));
        QCOMPARE(question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("Yes, Sell"));
        // The pointer turns null by itself when the dialog is deleted, which lets the test wait
        // for that without touching a dead object.
        QPointer<BarrierDialog> alive(question);
        if (answer.isEmpty())
            QTest::mouseClick(question, Qt::LeftButton, {}, QPoint(2, 2));
        else
            question->findChild<QPushButton*>(answer)->click();
        // No event loop runs between the click and this line, so the answer must arrive during the
        // click. The count is taken again after the dialog is gone, to catch a second answer given
        // while closing.
        QCOMPARE(answers, QList<bool> {yes});
        QTRY_VERIFY(!alive);
        QCOMPARE(answers.size(), 1);
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
