/*
 * Lays out one setting as a bold title over a wrapped description, with a button to the right
 * whose click is passed on as the row's own triggered signal.
 */
#include "SettingRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

SettingRow::SettingRow(const QString& title, const QString& description, const QString& buttonText, QWidget* parent)
    : QWidget(parent), m_button(new QPushButton(buttonText, this))
{
    auto* row = new QHBoxLayout(this);
    auto* texts = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("settingTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto* descriptionLabel = new QLabel(description, this);
    descriptionLabel->setObjectName(QStringLiteral("settingDescription"));
    descriptionLabel->setTextFormat(Qt::PlainText);
    descriptionLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(descriptionLabel);
    // With stretch 1 against the button's 0, the texts take the spare width and the button keeps
    // its own.
    row->addLayout(texts, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QPushButton::clicked, this, &SettingRow::triggered);
}

} // namespace velmo
