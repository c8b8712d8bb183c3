#pragma once

#include "widgets/FormDialog.h"

namespace velmo {

// The dialogs of the local customer list. All but Add User need the admin PIN, read once when the
// dialog opens.

class AddUserDialog final : public FormDialog {
    Q_OBJECT
public:
    AddUserDialog(AppContext& ctx, QWidget* parent);
};

class ChangeUserDialog final : public FormDialog {
    Q_OBJECT
public:
    ChangeUserDialog(AppContext& ctx, qint64 id, const QString& currentName, QWidget* parent);
};

class DeleteUserDialog final : public FormDialog {
    Q_OBJECT
public:
    DeleteUserDialog(AppContext& ctx, qint64 id, const QString& name, QWidget* parent);
};

// "Cost": raises (Pay) or lowers (Borrow) a customer's balance by a whole amount.
class BalanceDialog final : public FormDialog {
    Q_OBJECT
public:
    BalanceDialog(AppContext& ctx, qint64 id, QWidget* parent);
};

} // namespace velmo
