#pragma once

#include "db/Records.h"
#include "play/PlayRequests.h"
#include "play/TimeUpConversations.h"
#include "prefs/Credentials.h"
#include "widgets/BarrierDialog.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace velmo {

class LabelledCheckBox;
class PlayScreens;
class TimeField;

// Extends a play record: opened by a tile's "Add Time" or by the time-up alert's "Add Extra Time".
// Free time ("Bonus") needs the admin PIN. Opened from the alert, "Cancel" ends the play.
class AddTimeDialog final : public BarrierDialog {
    Q_OBJECT
public:
    AddTimeDialog(PlayScreens& services, const RecordData& record, bool fromAlert, QWidget* parent);

    bool fromAlert() const { return m_fromAlert; }
    TimeField* timeField() const { return m_time; }
    QLineEdit* pinField() const { return m_pin; }
    // What the picked time adds now ("Sells 2 h 15 min"), as shown under the time field.
    QLabel* soldLabel() const { return m_sold; }

private:
    void redraw();
    bool pinAccepted(const QString& typed) const;
    AddTimeRequest request(bool announce) const;
    void add();
    void enterInPin();
    void cancel();
    void showSold();
    // Runs `proceed` at once, or after a second yes when `request` sells more than half a day.
    void confirmLongSale(const AddTimeRequest& request, std::function<void()> proceed);

    // Adds; on a failure the dialog stays open with an error toast.
    bool write(const AddTimeRequest& request);
    // From the alert: whether the answer went through. A failure keeps the dialog open; a play that
    // is no longer the one the alert showed closes it, with the reason.
    bool answered(const TimeUpConversations::Outcome& outcome);

    PlayScreens& m_services;
    RecordData m_record;
    DateTime m_openedAt;
    bool m_fromAlert;
    TimeMode m_mode;
    Credentials m_credentials;
    TimeField* m_time;
    QLabel* m_sold;
    LabelledCheckBox* m_bonus;
    QLineEdit* m_pin;
};

} // namespace velmo
