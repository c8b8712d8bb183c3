/*
 * Keeps a date-time and a mode in one button and shows both as its text. Each change of either
 * goes through refresh(), so the text cannot lag behind the state. A click runs openPicker(),
 * whose OK handler passes the edited hour and minute through withTimeOfDay() into setValue() and
 * then emits picked(). setValue() alone emits nothing, so a value set by code is not mistaken for
 * a user's pick.
 */
#include "TimeField.h"

#include "core/DateFormats.h"
#include "theme/Icons.h"
#include "widgets/BarrierDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace velmo {

TimeField::TimeField(DateTime value, TimeMode mode, QWidget* parent) : QPushButton(parent), m_value(value), m_mode(mode)
{
    setObjectName(QStringLiteral("timeField"));
    setProperty("outlined", true);
    setIcon(icons::icon(u"play-clock", palette().color(QPalette::ButtonText), 20));
    setMinimumHeight(52);
    setProperty("textAlign", QStringLiteral("left"));
    connect(this, &QPushButton::clicked, this, &TimeField::openPicker);
    refresh();
}

QString TimeField::label() const
{
    return m_mode == TimeMode::Purchased ? QStringLiteral("Set Time Purchased") : QStringLiteral("Set End Time");
}

void TimeField::setValue(DateTime value)
{
    m_value = value;
    refresh();
}

void TimeField::setMode(TimeMode mode)
{
    m_mode = mode;
    refresh();
}

// The visible text joins label and value with a line break; assistive tools get them apart, the
// label as name and the value as description.
void TimeField::refresh()
{
    const QString shown = formatDate(m_value, DateFormat::HourMinuteSecond);
    setText(label() + QLatin1Char('\n') + shown);
    setAccessibleName(label());
    setAccessibleDescription(shown);
}

// Works on local calendar fields and never moves the date: 14:37:52 with hour 9 and minute 5
// becomes 09:05:00 of the same day, and 23:50 changed to 00:10 lands earlier that day, not on the
// next.
DateTime TimeField::withTimeOfDay(DateTime value, int hour, int minute)
{
    const LocalFields f = value.local();
    return DateTime::fromLocal(f.year, f.month, f.day, hour, minute, 0);
}

void TimeField::openPicker()
{
    auto* picker = new BarrierDialog(this, label());
    picker->setObjectName(QStringLiteral("timePicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto* edit = new QTimeEdit(picker->card());
    edit->setObjectName(QStringLiteral("timePickerEdit"));
    edit->setAccessibleName(label());
    // A purchase is a duration: always on the 24-hour clock. An end time reads like a clock.
    edit->setDisplayFormat(
        m_mode == TimeMode::Purchased ? QStringLiteral("HH:mm") : QLocale().timeFormat(QLocale::ShortFormat));
    const LocalFields f = m_value.local();
    edit->setTime(QTime(f.hour, f.minute));
    edit->setCurrentSection(QDateTimeEdit::HourSection);
    picker->body()->addWidget(edit);
    QPushButton* cancel = picker->addButton(QStringLiteral("timePickerCancel"), QStringLiteral("Cancel"));
    QPushButton* ok = picker->addButton(QStringLiteral("timePickerOk"), QStringLiteral("OK"));
    connect(cancel, &QPushButton::clicked, picker, [picker] { picker->finish(QDialog::Rejected); });
    // The time is read before finish(), because closing also disposes of the picker and the edit
    // inside it. The date comes from m_value at the moment of OK, not from when the picker opened.
    connect(ok, &QPushButton::clicked, picker, [this, picker, edit] {
        const QTime t = edit->time();
        picker->finish(QDialog::Accepted);
        setValue(withTimeOfDay(m_value, t.hour(), t.minute()));
        emit picked(m_value);
    });
    picker->present();
    edit->setFocus();
}

} // namespace velmo
