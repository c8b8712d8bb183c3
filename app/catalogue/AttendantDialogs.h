#pragma once

#include "widgets/FormDialog.h"
#include "db/Records.h"

namespace velmo {

// The dialogs of the attendant list.

class AddTimerDialog final : public FormDialog {
    Q_OBJECT
public:
    AddTimerDialog(AppContext& ctx, QWidget* parent);
};

class ChangeTimerDialog final : public FormDialog {
    Q_OBJECT
public:
    ChangeTimerDialog(AppContext& ctx, qint64 id, const QString& currentName, QWidget* parent);
};

// Accepts the logged-in attendant's password or the admin PIN; disabled while nobody is logged in.
class DeleteTimerDialog final : public FormDialog {
    Q_OBJECT
public:
    DeleteTimerDialog(AppContext& ctx, qint64 id, QWidget* parent);
};

class SwitchTimerLoginDialog final : public FormDialog {
    Q_OBJECT
public:
    SwitchTimerLoginDialog(AppContext& ctx, const TimerData& attendant, QWidget* parent);

signals:
    void loggedIn();
};

} // namespace velmo
