#pragma once

#include "AccountOperations.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace velmo {

class AppContext;
class AuthField;
class BusyButton;

// The page shown while nobody is signed in: a picture over the window and, at its right edge, a
// panel that holds the sign-in page (0) and the sign-up page (1, shown first). A successful sign-in
// or sign-up puts the home screen in its place.
class AuthScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSignIn = 0;
    static constexpr int kSignUp = 1;

    explicit AuthScreen(AppContext& ctx, QWidget* parent = nullptr);
    ~AuthScreen() override;

    int currentPage() const;
    void showPage(int page);
    // Says above both pages whether the cloud (and so signing in) can be reached.
    void setCloudReachable(bool reachable);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSignIn();
    QWidget* buildSignUp();
    void logIn();
    void forgotPassword();
    void signUp();
    void setSignInBusy(bool busy);
    void setSignUpBusy(bool busy);
    void showFailure(const AuthFailureView& view, AuthField* email, AuthField* password);
    void enterDesk();
    void clearFields();

    AppContext& m_ctx;
    AccountOperations m_ops;
    QLabel* m_background;
    QWidget* m_panel;
    QStackedWidget* m_pages;
    QLabel* m_cloudNotice;
    // Sign-in page
    AuthField* m_inEmail = nullptr;
    AuthField* m_inPassword = nullptr;
    BusyButton* m_logIn = nullptr;
    QWidget* m_forgot = nullptr;
    bool m_inBusy = false;
    // Sign-up page
    AuthField* m_fullName = nullptr;
    AuthField* m_upEmail = nullptr;
    AuthField* m_hubName = nullptr;
    AuthField* m_phone = nullptr;
    AuthField* m_upPassword = nullptr;
    QCheckBox* m_terms = nullptr;
    BusyButton* m_signUp = nullptr;
};

} // namespace velmo
