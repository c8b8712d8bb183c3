/*
 * Puts a text label in front of a check box and passes the box's state and toggled signal on as
 * its own.
 */
#include "LabelledCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace velmo {

LabelledCheckBox::LabelledCheckBox(const QString& objectName, const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(text, this)), m_box(new QCheckBox(this))
{
    // The plain name goes to the box: "mute" names the box and "muteRow" this widget.
    setObjectName(objectName + QStringLiteral("Row"));
    m_box->setObjectName(objectName);
    m_box->setAccessibleName(text);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setBuddy(m_box);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    row->addWidget(m_box);
    row->addStretch(1);
    connect(m_box, &QCheckBox::toggled, this, &LabelledCheckBox::toggled);
}

bool LabelledCheckBox::isChecked() const
{
    return m_box->isChecked();
}

void LabelledCheckBox::setChecked(bool checked)
{
    // Raises toggled just as a click does, but only when the state really changes.
    m_box->setChecked(checked);
}

} // namespace velmo
