#pragma once

#include "widgets/FormDialog.h"

namespace velmo {

class SelectionHolder;

// The dialogs of the consoles page, and Force Free Console of the owner's area. The password
// dialogs read the stored attendant password and admin PIN once, when they open, and stay disabled
// while nobody is logged in at the desk.

class AddConsoleDialog final : public FormDialog {
    Q_OBJECT
public:
    AddConsoleDialog(AppContext& ctx, QWidget* parent);

private:
    SelectionHolder* m_type;
};

class ChangeConsoleTypeDialog final : public FormDialog {
    Q_OBJECT
public:
    ChangeConsoleTypeDialog(AppContext& ctx, qint64 id, QWidget* parent);

private:
    SelectionHolder* m_type;
};

class ChangeConsoleNameDialog final : public FormDialog {
    Q_OBJECT
public:
    ChangeConsoleNameDialog(AppContext& ctx, qint64 id, const QString& currentName, QWidget* parent);
};

class DeleteConsoleDialog final : public FormDialog {
    Q_OBJECT
public:
    DeleteConsoleDialog(AppContext& ctx, qint64 id, QWidget* parent);
};

// Frees a busy console without touching its play record or its cloud status.
class ForceFreeConsoleDialog final : public FormDialog {
    Q_OBJECT
public:
    ForceFreeConsoleDialog(AppContext& ctx, QWidget* parent);

private:
    SelectionHolder* m_console;
};

} // namespace velmo
