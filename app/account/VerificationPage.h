#pragma once

#include "AccountOperations.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmo {

class AppContext;

// Stands in front of the desk while the owner's e-mail address is not verified: the button sends a
// verification e-mail ("Send Verification Code"), and once one went out checks whether the owner
// followed its link ("Check Verification"); a verified account gets the home screen. The owner may
// log out from here whether or not the cloud can be reached.
class VerificationPage final : public QWidget {
    Q_OBJECT
public:
    explicit VerificationPage(AppContext& ctx, QWidget* parent = nullptr);

    bool sent() const { return m_sent; }

private:
    void check();
    void redraw();

    AppContext& m_ctx;
    AccountOperations m_ops;
    QPushButton* m_button;
    QPushButton* m_logOut;
    bool m_sent = false;
    bool m_busy = false;
};

// Where the verification page replaces a fresh home screen: when the service says the signed-in
// account has not verified its e-mail address. A failed look-up leaves the home screen.
void gateVerification(AppContext& ctx, QWidget* home);

} // namespace velmo
