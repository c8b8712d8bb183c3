#pragma once

#include "cloud/DocumentValue.h"
#include "prefs/Credentials.h"
#include "widgets/FormDialog.h"

namespace velmo {

// "Delete <name> Booking": the attendant's password or the admin PIN deletes the booking it was
// opened for, from the list at once and then from the hub document. A failed cloud write keeps the
// dialog open with the reason; `finished` runs after every attempt that got past the password.
class BookingDeleteDialog final : public FormDialog {
    Q_OBJECT
public:
    BookingDeleteDialog(AppContext& ctx, DocumentValue booking, std::function<void()> finished, QWidget* parent);

    QLineEdit* passwordField() const { return m_password; }

private:
    void confirm();

    DocumentValue m_booking;
    std::function<void()> m_finished;
    Credentials m_credentials;
    QLineEdit* m_password;
    QPushButton* m_delete;
    bool m_busy = false;
};

} // namespace velmo
