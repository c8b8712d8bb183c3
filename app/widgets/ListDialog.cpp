/*
 * Builds a modal dialog with a title row above a list that takes the remaining height. The
 * constructor creates the fixed widgets and wires only the close button; what the add button and
 * the list do is left to the code that fetches them through addButton() and list(). Buttons added
 * later go into the same title row, which is why its layout is kept as a member.
 */
#include "ListDialog.h"

#include "ListFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

ListDialog::ListDialog(const QString& title, const QString& addText, const QStringList& headings,
                       const QString& emptyText, QSize size, QWidget* parent)
    : QDialog(parent), m_add(new QToolButton(this)), m_list(new ListFrame(headings, emptyText, this))
{
    setWindowTitle(title);
    // Closing also deletes the dialog, so it must be created with new, and a plain pointer to it
    // must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(size);
    auto* column = new QVBoxLayout(this);
    auto* titleRow = m_titleRow = new QHBoxLayout;
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setText(QStringLiteral("+"));
    m_add->setToolTip(addText);
    m_add->setAccessibleName(addText);
    titleRow->addWidget(heading);
    titleRow->addStretch(1);
    titleRow->addWidget(m_add);
    // Its own way out, where the window has no frame to close it by.
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    column->addWidget(m_list, 1);
}

QToolButton* ListDialog::addTitleButton(const QString& objectName, const QString& text)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAccessibleName(text);
    // Taking the add button's own index puts the new button directly before it, so several calls
    // keep their order from left to right: the first lands at index 2, the next at 3.
    m_titleRow->insertWidget(m_titleRow->indexOf(m_add), button);
    return button;
}

} // namespace velmo
