#pragma once

#include "db/Records.h"
#include "prefs/Credentials.h"
#include "widgets/BarrierDialog.h"

class QLineEdit;

namespace velmo {

class PlayScreens;
class SelectionHolder;

// "Unpause Time": resumes a paused play record on a free console of the same console type. Needs
// the logged-in attendant's password or the admin PIN, when either is stored.
class UnpauseDialog final : public BarrierDialog {
    Q_OBJECT
public:
    UnpauseDialog(PlayScreens& services, const RecordData& record, QWidget* parent);

    // The console type of the console the record was paused on; none when that console is gone.
    const std::optional<QString>& consoleType() const { return m_consoleType; }
    // Null when neither password is stored.
    QLineEdit* passwordField() const { return m_password; }

private:
    // `trimmed`: the button trims the typed text; Enter compares it as typed.
    void unpause(bool trimmed);

    PlayScreens& m_services;
    RecordData m_record;
    Credentials m_credentials;
    std::optional<QString> m_consoleType;
    SelectionHolder* m_console;
    QLineEdit* m_password = nullptr;
};

} // namespace velmo
