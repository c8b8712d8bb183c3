#pragma once

#include "core/DateTime.h"
#include "play/PlayRequests.h"

#include <QPushButton>

class QTimeEdit;

namespace velmo {

// The time field of the start and add-time dialogs: shows its value as "Hms" under the label of
// the mode ("Set Time Purchased" or "Set End Time"); a click opens a time picker in text-entry
// mode, on a 24-hour clock for a purchase and on the locale's clock for an end time. A pick keeps
// the value's date and replaces its hour and minute (seconds become 0).
class TimeField final : public QPushButton {
    Q_OBJECT
public:
    TimeField(DateTime value, TimeMode mode, QWidget* parent = nullptr);

    DateTime value() const { return m_value; }
    void setValue(DateTime value);
    TimeMode mode() const { return m_mode; }
    void setMode(TimeMode mode);
    QString label() const;

    // The value with its hour and minute replaced, its date kept and its seconds cleared.
    static DateTime withTimeOfDay(DateTime value, int hour, int minute);

signals:
    void picked(velmo::DateTime value);

private:
    void openPicker();
    void refresh();

    DateTime m_value;
    TimeMode m_mode;
};

} // namespace velmo
