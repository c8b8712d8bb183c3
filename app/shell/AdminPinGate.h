#pragma once

#include "prefs/Credentials.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo {

class AppContext;

// The dialog in front of the owner's pages (sales, reports, admin settings): the admin PIN opens the target
// page above it. The dialog stays open under the page, keeping what was typed.
class AdminPinGate final : public QDialog {
    Q_OBJECT
public:
    AdminPinGate(AppContext& ctx, QString targetRoute, QWidget* parent = nullptr);

    // Opens a gate for `targetRoute` on the navigation stack. Null when no navigator exists.
    static AdminPinGate* openFor(AppContext& ctx, const QString& targetRoute);

    const QString& targetRoute() const { return m_target; }

    // "Open", or Enter in the field: the target page when the PIN is right, else an error toast.
    void submit();

private:
    AppContext& m_ctx;
    QString m_target;
    // The PIN as it was when the gate opened: a change made meanwhile counts from the next opening.
    Credentials m_credentials;
    QLabel* m_label;
    QLineEdit* m_field;
    QPushButton* m_open;
    QPushButton* m_close;
};

} // namespace velmo
