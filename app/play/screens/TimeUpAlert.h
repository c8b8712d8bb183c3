#pragma once

#include "db/Records.h"
#include "widgets/BarrierDialog.h"

namespace velmo {

class PlayScreens;

// The "Time UP" alert of one play record whose countdown reached zero: "Add Extra Time" (not for
// free time) or "Stop". It must be answered: a click outside does not close it.
class TimeUpAlert final : public BarrierDialog {
    Q_OBJECT
public:
    TimeUpAlert(PlayScreens& services, const RecordData& record, QWidget* parent);

    const RecordData& record() const { return m_record; }
    static QString message(const RecordData& record);

private:
    void addExtraTime();
    void stopPlay();

    PlayScreens& m_services;
    RecordData m_record;
};

} // namespace velmo
