#pragma once

#include <QDialog>
#include <QStringList>

class QHBoxLayout;
class QToolButton;

namespace velmo {

class ListFrame;

// A dialog over a live list: its title with an add button and a close button beside it, and the
// list beneath.
class ListDialog : public QDialog {
    Q_OBJECT
public:
    // `addText`: the add button's tooltip and accessible name.
    ListDialog(const QString& title, const QString& addText, const QStringList& headings, const QString& emptyText,
               QSize size, QWidget* parent);

    ListFrame* list() const { return m_list; }
    QToolButton* addButton() const { return m_add; }
    // A further text button in the title row, before the add button.
    QToolButton* addTitleButton(const QString& objectName, const QString& text);

private:
    QHBoxLayout* m_titleRow;
    QToolButton* m_add;
    ListFrame* m_list;
};

} // namespace velmo
