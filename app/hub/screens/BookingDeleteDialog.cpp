/*
 * Asks for a password before one booking is deleted, then reports how the deletion went. The
 * button and the Enter key both lead to confirm(), which checks the text against the credentials
 * read when the dialog was built. The deletion answers through a callback, and m_busy spans the
 * time until then.
 */
#include "BookingDeleteDialog.h"

#include "context/AppContext.h"
#include "hub/Bookings.h"

#include <QLineEdit>
#include <QPushButton>

namespace velmo {

// The base class is initialised first, so the title reads the name before `booking` is moved into
// m_booking.
BookingDeleteDialog::BookingDeleteDialog(
    AppContext& ctx, DocumentValue booking, std::function<void()> finished, QWidget* parent)
    : FormDialog(ctx,
        QStringLiteral("Delete ") + booking.value(QStringLiteral("name")).toString() + QStringLiteral(" Booking"),
        parent),
      m_booking(std::move(booking)), m_finished(std::move(finished)), m_credentials(Credentials::read(ctx.prefs()))
{
    setObjectName(QStringLiteral("bookingDeleteDialog"));
    m_password = addGuardField(QStringLiteral("passwordField"), m_credentials.hasAttendant(),
                               QStringLiteral("Enter Password"), QStringLiteral("Password Not Set"));
    m_delete = addButton(QStringLiteral("deleteButton"), QStringLiteral("Yes, Delete"), true);
    m_delete->setEnabled(m_credentials.hasAdminPin());
    addCancelButton();
    connect(m_delete, &QPushButton::clicked, this, &BookingDeleteDialog::confirm);
    // Enter confirms even while "Yes, Delete" waits for an admin PIN: the field is there only while
    // an attendant password is stored.
    connect(m_password, &QLineEdit::returnPressed, this, &BookingDeleteDialog::confirm);
}

void BookingDeleteDialog::confirm()
{
    // A second click or Enter while a deletion is pending would otherwise start another one.
    if (m_busy)
        return;
    if (!m_credentials.acceptsAttendantOrAdmin(m_password->text())) {
        m_ctx.showErrorToast(this, QStringLiteral("Wrong Password"));
        return;
    }
    m_busy = true;
    deleteBooking(m_ctx, m_booking, this, [this](BookingDeletion deletion) {
        m_busy = false;
        if (deletion.gone) {
            // Shown on the parent, since this dialog finishes on the next line.
            m_ctx.showInfoToast(parentWidget(), QStringLiteral("This booking is no longer in the list"));
            finish(QDialog::Rejected);
        } else if (!deletion.written) {
            m_ctx.showErrorToast(this, QStringLiteral("Failed to Delete Booking\nCheck internet Connection"));
        } else {
            finish(QDialog::Accepted);
        }
        // Runs after success, failure and an already missing booking alike, so the opener can
        // refresh in each case.
        if (m_finished)
            m_finished();
    });
}

} // namespace velmo
