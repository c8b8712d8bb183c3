#pragma once

// Small helpers for driving the catalogue and admin screens through their real widgets, beside
// the shared ones of the test support (click, selectEntry...).

#include "notify/ToastLayer.h"
#include "support/GuiHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace velmo::test {

// The visible window of class T (dialogs are windows of their own).
template <class T>
T* visibleWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

template <class T = QWidget>
T* child(QWidget* parent, const QString& objectName)
{
    T* found = parent->findChild<T*>(objectName);
    if (!found)
        qWarning("No %s named %s", T::staticMetaObject.className(), qPrintable(objectName));
    return found;
}

// Texts of the toasts shown over `window`, oldest first.
inline QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    for (Toast* toast : ToastLayer::of(window)->toasts())
        if (!toast->isDismissed())
            texts << toast->text();
    return texts;
}

// Types into a field (ASCII text through key clicks, as a person would).
inline void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

inline void clickCell(QTableWidget* table, int row, int column)
{
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

inline void clickHeader(QTableWidget* table, int column)
{
    QHeaderView* header = table->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

inline QString cellText(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace velmo::test
