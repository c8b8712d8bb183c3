#pragma once

#include "widgets/FormDialog.h"

namespace velmo {

// The dialogs of the local customer list. All but Add User need the admin PIN, read once when the
// dialog opens.

class AddCustomerDialog final : public FormDialog {
    Q_OBJECT
public:
    AddCustomerDialog(AppContext& ctx, QWidget* parent);
};

class ChangeCustomerDialog final : public FormDialog {
    Q_OBJECT
public:
    ChangeCustomerDialog(AppContext& ctx, qint64 id, const QString& currentName, QWidget* parent);
};

class DeleteCustomerDialog final : public FormDialog {
    Q_OBJECT
public:
    DeleteCustomerDialog(AppContext& ctx, qint64 id, const QString& name, QWidget* parent);
};

// "Cost": raises (Pay) or lowers (Borrow) a customer's balance by a whole amount.
class BalanceDialog final : public FormDialog {
    Q_OBJECT
public:
    BalanceDialog(AppContext& ctx, qint64 id, QWidget* parent);
};

} // namespace velmo
