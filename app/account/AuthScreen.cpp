/*
 * Shows the sign-in and sign-up pages in one panel and leads from a filled form to the desk. Both
 * pages are built once and stacked, and links at their feet switch between them. A press marks the
 * page busy, clears old errors and calls AccountOperations; the answer either enters the desk or
 * ends the busy state and shows the failure. Typed texts are cleared on entering the desk and
 * again when the screen is destroyed.
 */
#include "AuthScreen.h"

#include "AuthForm.h"
#include "cloud/AuthClient.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"
#include "shell/Navigator.h"
#include "shell/Routes.h"
#include "theme/Theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmo {

namespace {

constexpr int kPanelWidth = 520;
constexpr int kPanelMargin = 40;

QLabel* text(const QString& words, const QString& role, QWidget* parent)
{
    // Plain text keeps Qt from guessing that the words are markup. The role is a dynamic property,
    // which a style sheet can select on.
    auto* label = new QLabel(words, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", role);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// The icon, the heading and the line under it.
void addHead(QVBoxLayout* column, const QString& heading, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/images/icon.svg")).pixmap(72, 72));
    icon->setAlignment(Qt::AlignHCenter);
    icon->setAccessibleName(QStringLiteral("Velmo Core"));
    column->addWidget(icon);
    auto* title = text(heading, QStringLiteral("title"), parent);
    title->setObjectName(QStringLiteral("heading"));
    column->addWidget(title);
    column->addWidget(text(QStringLiteral("Please enter your details"), QStringLiteral("subtitle"), parent));
    column->addSpacing(12);
}

// "Don't have an account?" and its switch, at the foot of a page.
QHBoxLayout* footRow(const QString& question, QPushButton* action, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    // Equal stretches at both ends keep the question and its link together in the middle.
    row->addStretch(1);
    auto* label = new QLabel(question, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", QStringLiteral("muted"));
    row->addWidget(label);
    row->addWidget(action);
    row->addStretch(1);
    return row;
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order here. m_pages
// and m_cloudNotice take m_panel as their parent, so m_panel has to be declared before both.
AuthScreen::AuthScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_ops(ctx), m_background(new QLabel(this)), m_panel(new QWidget(this)),
      m_pages(new QStackedWidget(m_panel)),
      m_cloudNotice(text(QStringLiteral("The cloud cannot be reached, so signing in has to wait. "
                                        "The plays on the consoles still ring and are charged."),
          QStringLiteral("subtitle"), m_panel))
{
    setObjectName(QStringLiteral("authScreen"));
    setAutoFillBackground(true);
    m_background->setObjectName(QStringLiteral("backgroundImage"));
    m_background->setPixmap(QPixmap(QStringLiteral(":/images/bg_5.png")));
    m_background->setScaledContents(true);

    const Theme theme = Theme::fromPreferences(ctx.prefs());
    m_panel->setObjectName(QStringLiteral("authPanel"));
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, theme.surface());
    m_panel->setPalette(palette);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    m_cloudNotice->setObjectName(QStringLiteral("cloudNotice"));
    m_cloudNotice->setWordWrap(true);
    m_cloudNotice->hide();
    panelLayout->addWidget(m_cloudNotice);
    panelLayout->addWidget(m_pages);
    // The stack numbers pages in the order they are added, sign-in 0 and sign-up 1; kSignIn and
    // kSignUp have to agree with that. The first page to be seen is the sign-up page.
    m_pages->addWidget(buildSignIn());
    m_pages->addWidget(buildSignUp());
    m_pages->setCurrentIndex(kSignUp);
}

// The fields still exist at this point: Qt deletes child widgets in the base class destructor,
// which runs after this body.
AuthScreen::~AuthScreen() { clearFields(); }

void AuthScreen::setCloudReachable(bool reachable)
{
    m_cloudNotice->setVisible(!reachable);
}

int AuthScreen::currentPage() const { return m_pages->currentIndex(); }

void AuthScreen::showPage(int page)
{
    // Only the visible page changes: texts, errors and a busy state on the other page stay as they
    // were.
    m_pages->setCurrentIndex(page);
    // The first field of the page takes the keyboard.
    (page == kSignIn ? m_inEmail : m_fullName)->edit()->setFocus();
}

QWidget* AuthScreen::buildSignIn()
{
    const Theme theme = Theme::fromPreferences(m_ctx.prefs());
    // Created without a parent; the stack takes ownership when the constructor adds the returned
    // page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("signInPage"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch(1);
    addHead(column, QStringLiteral("Welcome Back!"), page);
    m_inEmail = new AuthField(QStringLiteral("Email"), QStringLiteral("signInEmail"), false, theme, page);
    m_inPassword = new AuthField(QStringLiteral("Password"), QStringLiteral("signInPassword"), true, theme, page);
    column->addWidget(m_inEmail);
    column->addWidget(m_inPassword);
    QPushButton* forgot = makeTextButton(QStringLiteral("Forgot Password?"), QStringLiteral("forgotPassword"), theme,
                                         true, page);
    // Kept as a member so that setSignInBusy() can disable the link while a request runs.
    m_forgot = forgot;
    column->addWidget(forgot, 0, Qt::AlignRight);
    m_logIn = new BusyButton(QStringLiteral("Log In"), QStringLiteral("logIn"), theme, page);
    column->addWidget(m_logIn);
    column->addStretch(1);
    QPushButton* create = makeTextButton(QStringLiteral("Create account"), QStringLiteral("createAccount"), theme,
                                         false, page);
    column->addLayout(footRow(QStringLiteral("Don't have an account?"), create, page));

    connect(m_logIn, &QPushButton::clicked, this, &AuthScreen::logIn);
    connect(m_inPassword->edit(), &QLineEdit::returnPressed, this, [this] {
        // Return does not go through the button, so its state is checked here; otherwise the key
        // could start a second sign-in during the first.
        if (m_logIn->isEnabled())
            logIn();
    });
    connect(forgot, &QPushButton::clicked, this, &AuthScreen::forgotPassword);
    connect(create, &QPushButton::clicked, this, [this] { showPage(kSignUp); });
    return page;
}

QWidget* AuthScreen::buildSignUp()
{
    const Theme theme = Theme::fromPreferences(m_ctx.prefs());
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("signUpPage"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch(1);
    addHead(column, QStringLiteral("Welcome to the New Age"), page);
    m_fullName = new AuthField(QStringLiteral("Full Name"), QStringLiteral("fullName"), false, theme, page);
    m_upEmail = new AuthField(QStringLiteral("Email"), QStringLiteral("signUpEmail"), false, theme, page);
    m_hubName = new AuthField(QStringLiteral("Hub Name"), QStringLiteral("hubName"), false, theme, page);
    m_phone = new AuthField(QStringLiteral("Phone Number"), QStringLiteral("phoneNumber"), false, theme, page);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    grid->addWidget(m_fullName, 0, 0);
    grid->addWidget(m_upEmail, 0, 1);
    grid->addWidget(m_hubName, 1, 0);
    grid->addWidget(m_phone, 1, 1);
    column->addLayout(grid);
    m_upPassword = new AuthField(QStringLiteral("Password"), QStringLiteral("signUpPassword"), true, theme, page);
    column->addWidget(m_upPassword);
    m_terms = new QCheckBox(QStringLiteral("I Accept the Terms and Condition"), page);
    m_terms->setObjectName(QStringLiteral("acceptTerms"));
    column->addWidget(m_terms);
    m_signUp = new BusyButton(QStringLiteral("Sign Up"), QStringLiteral("signUp"), theme, page);
    // Matches the unticked terms box. The toggled signal comes only on a change, so the starting
    // state has to be set by hand.
    m_signUp->setAllowed(false);
    column->addWidget(m_signUp);
    column->addStretch(1);
    QPushButton* login = makeTextButton(QStringLiteral("Login"), QStringLiteral("login"), theme, false, page);
    column->addLayout(footRow(QStringLiteral("Have an account?"), login, page));

    // Left to right within a row, rows top to bottom.
    setTabOrder(m_fullName->edit(), m_upEmail->edit());
    // Each call links just one pair, so the chain has to be written in sequence; a field added to
    // the grid needs its place in it.
    setTabOrder(m_upEmail->edit(), m_hubName->edit());
    setTabOrder(m_hubName->edit(), m_phone->edit());
    setTabOrder(m_phone->edit(), m_upPassword->edit());

    connect(m_terms, &QCheckBox::toggled, m_signUp, &BusyButton::setAllowed);
    connect(m_signUp, &QPushButton::clicked, this, &AuthScreen::signUp);
    connect(m_upPassword->edit(), &QLineEdit::returnPressed, this, [this] {
        // This check also holds the terms rule: with the box unticked the button is disabled, and
        // Return does nothing.
        if (m_signUp->isEnabled())
            signUp();
    });
    connect(login, &QPushButton::clicked, this, [this] { showPage(kSignIn); });
    return page;
}

void AuthScreen::setSignInBusy(bool busy)
{
    // Log-in and password reset share this state, so neither can be started while the other is
    // waiting for its answer.
    m_inBusy = busy;
    m_logIn->setBusy(busy);
    m_forgot->setEnabled(!busy);
}

void AuthScreen::setSignUpBusy(bool busy) { m_signUp->setBusy(busy); }

void AuthScreen::showFailure(const AuthFailureView& view, AuthField* email, AuthField* password)
{
    // Leaves before the fields are touched, so a silent failure shows no text and empties nothing.
    if (view.silent)
        return;
    email->setError(view.emailError);
    password->setError(view.passwordError);
    // The hub name exists on the sign-up page only. Which page is meant is told by the e-mail
    // field passed in, so a sign-in failure leaves the hub name's error alone.
    if (m_hubName && email == m_upEmail)
        m_hubName->setError(view.hubNameError);
    if (view.clearEmail)
        email->edit()->clear();
    if (view.clearPassword)
        password->edit()->clear();
    if (!view.toast.isEmpty())
        m_ctx.showErrorToast(this, view.toast);
}

void AuthScreen::logIn()
{
    setSignInBusy(true);
    m_inEmail->setError({});
    m_inPassword->setError({});
    m_ops.logIn(m_inEmail->text(), m_inPassword->text(), this, [this](Status signedIn) {
        // Success leaves the button busy on purpose: the screen is about to be replaced, and no
        // second press should fit in between.
        if (signedIn)
            return enterDesk();
        setSignInBusy(false);
        showFailure(signInFailureView(signedIn.error()), m_inEmail, m_inPassword);
    });
}

void AuthScreen::forgotPassword()
{
    setSignInBusy(true);
    m_inEmail->setError({});
    // An empty address is answered here without asking the service, so the busy state has to be
    // taken back before returning.
    if (m_inEmail->text().isEmpty()) {
        m_inEmail->setError(QStringLiteral("Enter Email to reset password"));
        setSignInBusy(false);
        return;
    }
    m_ops.sendPasswordReset(m_inEmail->text(), this, [this](Status sent) {
        if (sent) {
            m_ctx.showSuccessToast(this, QStringLiteral("Check your email\nTo reset password"));
        } else {
            m_ctx.showErrorToast(this, QStringLiteral("Failed to reset password\n") + sent.error());
            // The field gets the same text whatever went wrong; the actual reason is in the toast.
            m_inEmail->setError(QStringLiteral("Invalid Email"));
        }
        setSignInBusy(false);
    });
}

void AuthScreen::signUp()
{
    setSignUpBusy(true);
    m_upEmail->setError({});
    m_upPassword->setError({});
    m_hubName->setError({});
    // The values are matched to SignUpForm by position: full name, e-mail, hub name, phone,
    // password. All five are strings, so a changed order would still compile and would send the
    // texts to the wrong places.
    SignUpForm form {m_fullName->text(), m_upEmail->text(), m_hubName->text(), m_phone->text(), m_upPassword->text()};
    m_ops.signUp(form, this, [this](SignUpOutcome outcome) {
        if (outcome.ok)
            return enterDesk();
        setSignUpBusy(false);
        // A refusal means that no account was made, so the fields can be corrected and sent again.
        // The service's host is passed along because the view recognises a missing network by the
        // host named in the failure.
        if (outcome.refused)
            return showFailure(signUpFailureView(outcome.failure, m_ctx.auth().endpoints().host()), m_upEmail, m_upPassword);
        // The account exists but the desk could not be set up for it: say why; signing in finishes it.
        m_ctx.showErrorToast(this, outcome.failure);
    });
}

void AuthScreen::enterDesk()
{
    // The texts, passwords among them, are cleared before navigating, since setBottom() may remove
    // this screen. Without a navigator the fields are emptied and the screen stays.
    clearFields();
    if (Navigator* navigator = m_ctx.navigator())
        navigator->setBottom(QString(route::home));
}

void AuthScreen::clearFields()
{
    // All seven fields of both pages are covered, as text typed on the hidden page would otherwise
    // remain. A new field has to be added to this list.
    for (AuthField* field : {m_inEmail, m_inPassword, m_fullName, m_upEmail, m_hubName, m_phone, m_upPassword})
        if (field)
            field->edit()->clear();
}

void AuthScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    // The panel sits at the right edge over the full height, at most 520 pixels wide. In a window
    // of 1280 it starts at 760; in one of 400 it shrinks to 400, starts at 0 and covers the
    // picture.
    const int width = qMin(kPanelWidth, this->width());
    m_panel->setGeometry(this->width() - width, 0, width, height());
}

} // namespace velmo
