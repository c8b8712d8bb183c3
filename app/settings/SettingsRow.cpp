/*
 * Lays out a settings row in one of two forms, picked by the constructor: a button whose click
 * becomes triggered, or a slider whose whole-number position is mapped to 0 to 1 and sent as
 * valueSet. Both forms get their left side from texts(). The pointers of the unused form stay
 * null, which is how callers tell the two apart.
 */
#include "SettingsRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmo {
namespace {
// The slider's steps: fine enough to move like a continuous control.
constexpr int kSteps = 1000;
} // namespace

// Also sets m_title, which title() reads without a check, so each constructor has to call this
// once.
QWidget* SettingsRow::texts(const QString& title, const QString& description)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(title, box);
    m_title->setObjectName(QStringLiteral("settingTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title);
    if (!description.isEmpty()) {
        auto* line = new QLabel(description, box);
        line->setObjectName(QStringLiteral("settingDescription"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    return box;
}

SettingsRow::SettingsRow(const QString& title, const QString& description, const QString& buttonText, QWidget* parent)
    : QWidget(parent), m_button(new QPushButton(buttonText, this))
{
    auto* row = new QHBoxLayout(this);
    row->addWidget(texts(title, description), 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QPushButton::clicked, this, &SettingsRow::triggered);
}

SettingsRow::SettingsRow(const QString& title, const QString& description, double value, QWidget* parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_value(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->addWidget(texts(title, description), 1);
    m_slider->setRange(0, kSteps);
    // In units of the value, an arrow key moves by 0.01 and a page step by 0.10.
    m_slider->setSingleStep(kSteps / 100);
    m_slider->setPageStep(kSteps / 10);
    // Limits first, then rounds to the nearest step: 0.4567 stands at 457 and 1.3 at 1000. The
    // signals are not connected yet, so placing the thumb does not report a value as set.
    m_slider->setValue(int(std::lround(std::clamp(value, 0.0, 1.0) * kSteps)));
    m_slider->setMinimumWidth(220);
    m_slider->setAccessibleName(title);
    m_value->setObjectName(QStringLiteral("sliderValue"));
    m_value->setTextFormat(Qt::PlainText);
    m_value->setMinimumWidth(40);
    // The starting text is written here because setValue() ran before the connection that updates
    // it.
    m_value->setText(QString::number(this->value(), 'f', 2));
    row->addWidget(m_slider, 0, Qt::AlignVCenter);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    // While the thumb is dragged only the shown value follows it; the value is set when it is let
    // go. A move by the keyboard or a click beside the thumb has no drag and counts at once.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        m_value->setText(QString::number(this->value(), 'f', 2));
        if (!m_slider->isSliderDown())
            emit valueSet(this->value());
    });
    // Reports the final position once, since the moves during the drag were held back above.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { emit valueSet(this->value()); });
}

QString SettingsRow::title() const
{
    return m_title->text();
}

// Position 250 gives 0.25; a row with a button has no slider and gives 0.
double SettingsRow::value() const
{
    return m_slider ? double(m_slider->value()) / kSteps : 0.0;
}

} // namespace velmo
