#pragma once

#include "db/Records.h"
#include "widgets/FormDialog.h"

namespace velmo {

// The dialogs of the attendant list.

class AddAttendantDialog final : public FormDialog {
    Q_OBJECT
public:
    AddAttendantDialog(AppContext& ctx, QWidget* parent);
};

class ChangeAttendantDialog final : public FormDialog {
    Q_OBJECT
public:
    ChangeAttendantDialog(AppContext& ctx, qint64 id, const QString& currentName, QWidget* parent);
};

// Accepts the logged-in attendant's password or the admin PIN; disabled while nobody is logged in.
class DeleteAttendantDialog final : public FormDialog {
    Q_OBJECT
public:
    DeleteAttendantDialog(AppContext& ctx, qint64 id, QWidget* parent);
};

class SwitchAttendantLoginDialog final : public FormDialog {
    Q_OBJECT
public:
    SwitchAttendantLoginDialog(AppContext& ctx, const TimerData& attendant, QWidget* parent);

signals:
    void loggedIn();
};

} // namespace velmo
