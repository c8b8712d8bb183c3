#pragma once

#include "AccountOperations.h"
#include "shell/ShellPage.h"

class QLabel;
class QPushButton;

namespace velmo {

class FadedBackground;
class Spinner;

// The owner's page: a picture, the greeting and the log-out button, which is offered only while the
// cloud can be reached (so the sign-in is not thrown away while it cannot be made again).
class AccountPage final : public ShellPage {
    Q_OBJECT
public:
    static constexpr int kProfilePictures = 4;

    explicit AccountPage(AppContext& ctx, QWidget* parent = nullptr);

    // The pictures chosen when the page opened (the background is empty in the light theme).
    const QString& profilePicture() const { return m_profile; }
    const QString& backgroundPicture() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    AccountOperations m_ops;
    FadedBackground* m_background;
    QPushButton* m_logOut;
    Spinner* m_spinner;
    QString m_profile;
    bool m_busy = false;
};

// The name the account pages greet: `name`, or the signed-in e-mail address when there is none.
QString ownerName(AppContext& ctx);

// A log-out whose sign-in stayed in the keyring: the authentication screen, and `text` saying so.
void showLogOutNotKept(AppContext& ctx, const QString& text);

} // namespace velmo
