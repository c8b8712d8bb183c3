/*
 * Builds a scrolling list of setting rows over a faint logo and sends each row's signal to the
 * settings operations, the login start or a dialog. Rows are looked up by object name, so the
 * names given while building must match those used in the connections and the toggle handlers. The
 * login start, alarm sound and background actions give back an outcome, which ends as a success or
 * error toast. File picks finish later, in callbacks that first check that the page still exists.
 * The version line fills in separately, from a timer that runs until its source has an answer.
 */
#include "SettingsPage.h"

#include "ColorDialog.h"
#include "SettingsRow.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"
#include "shell/Routes.h"
#include "theme/Theme.h"
#include "widgets/BarrierDialog.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo {
namespace {

constexpr int kVersionPollMs = 1000;
constexpr qreal kLogoOpacity = 0.1;

// The button names the theme a press leads to, not the one in use: in the dark theme it reads
// "Light".
QString themeButtonText(bool dark)
{
    return dark ? QStringLiteral("Light") : QStringLiteral("Dark");
}

// Names the action, not the state: while the login start is on, the button reads "Turn Off".
QString loginStartButtonText(bool on)
{
    return on ? QStringLiteral("Turn Off") : QStringLiteral("Turn On");
}

// Plain text format stops QLabel from detecting markup, so a version string holding tags would
// show them as written.
QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// m_version ends up callable either way, so readVersion() calls it without a test; m_updateCheck
// may stay empty and is tested in checkForUpdate(). With no stored theme preference the page
// starts dark.
SettingsPage::SettingsPage(AppContext& ctx, QWidget* parent, VersionSource version, UpdateCheck updateCheck)
    : ShellPage(ctx, nav::settings, parent), m_ops(ctx),
      m_version(version ? std::move(version) : VersionSource([] { return QCoreApplication::applicationVersion(); })),
      m_updateCheck(std::move(updateCheck)), m_dark(ctx.prefs().get(pref::darkModeEnable, true)),
      m_versionPoll(new QTimer(this))
{
    setObjectName(QStringLiteral("settingsPage"));
    // The stage holds the logo and the scroll area as siblings, so that one can lie beneath the
    // other. Only the scroll area goes into the stage's layout.
    auto* stage = new QWidget(this);
    m_logo = new QLabel(stage);
    m_logo->setObjectName(QStringLiteral("logoImage"));
    m_logo->setScaledContents(true);
    auto* opacity = new QGraphicsOpacityEffect(m_logo);
    opacity->setOpacity(kLogoOpacity);
    m_logo->setGraphicsEffect(opacity);
    // The image is loaded only for a page built in the dark theme; otherwise the label stays empty
    // and hidden.
    if (m_dark)
        m_logo->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    m_logo->setVisible(m_dark);

    auto* scroll = new QScrollArea(stage);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The logo shows through the list.
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent: scroll->setWidget() below takes ownership of the column and the
    // rows in it.
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);

    QLabel* heading = plainLabel(QStringLiteral("Settings"), "settingsHeading", column);
    QFont big = heading->font();
    big.setBold(true);
    // Scales the inherited size, so a 10 point font gives a 16 point heading.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    heading->setFont(big);
    rows->addWidget(heading);

    const SettingsOperations& ops = m_ops;
    // addRow() names and records the row, then hands it back for the layout. The order of these
    // calls is therefore both the order on screen and the order of rows().
    rows->addWidget(addRow("themeRow",
        new SettingsRow(QStringLiteral("Theme"), QStringLiteral("Toggle Theme"), themeButtonText(m_dark), column)));
    rows->addWidget(
        addRow("colorRow", new SettingsRow(QStringLiteral("Color"), QString(), QStringLiteral("Set Color"), column)));
    rows->addWidget(addRow("alarmRow",
        new SettingsRow(
            QStringLiteral("Alarm"), QStringLiteral("Set an alarm sound"), QStringLiteral("Set Alarm"), column)));
    rows->addWidget(addRow("setBackgroundRow",
        new SettingsRow(QStringLiteral("Background Image"), QStringLiteral("Set/Change Background Image"),
            QStringLiteral("Set Background"), column)));
    rows->addWidget(addRow("removeBackgroundRow",
        new SettingsRow(QStringLiteral("Background Image"), QStringLiteral("Remove Background Image"),
            QStringLiteral("Remove Image"), column)));
    rows->addWidget(addRow("stopAlarmRow",
        new SettingsRow(
            QStringLiteral("Stop Alarm"), QStringLiteral("Force Stop Alarm"), QStringLiteral("Stop Alarm"), column)));
    // A number in place of a button text picks the slider constructor, which limits the stored
    // value to the range 0 to 1.
    rows->addWidget(addRow("volumeRow",
        new SettingsRow(QStringLiteral("Alarm Volume"),
            QStringLiteral("This is the application volume not system volume"), ops.storedVolume(), column)));
    rows->addWidget(addRow("opacityRow",
        new SettingsRow(QStringLiteral("Background Image Opacity"),
            QStringLiteral("Set the background image opacity NOTE: Home Screen Only"), ops.storedBackgroundOpacity(),
            column)));
    rows->addWidget(addRow("updateRow",
        new SettingsRow(QStringLiteral("Check For Update"), QStringLiteral("Fetch the latest Update and Install"),
            QStringLiteral("Update App"), column)));
    rows->addWidget(addRow("loginStartRow",
        new SettingsRow(QStringLiteral("Start when I log in"),
            QStringLiteral("Open Velmo Core when you log in to this computer"),
            loginStartButtonText(m_loginStart.enabled()), column)));

    // The footer: the version (empty until the application information has it) and the maker.
    rows->addSpacing(12);
    QLabel* versionTitle = plainLabel(QStringLiteral("Version"), "versionTitle", column);
    QFont bold = versionTitle->font();
    bold.setBold(true);
    versionTitle->setFont(bold);
    m_versionText = plainLabel(QString(), "versionText", column);
    QLabel* notice = plainLabel(
        QStringLiteral("Velmo Core is made for gaming lounges by the Velmo Core developers."), "makerNotice", column);
    notice->setProperty("role", QStringLiteral("subtitle"));
    rows->addWidget(versionTitle);
    rows->addWidget(m_versionText);
    rows->addWidget(notice);
    rows->addStretch(1);

    scroll->setWidget(column);
    // Has to come after setWidget(): done earlier it would be undone, and the column's background
    // would cover the logo.
    column->setAutoFillBackground(false); // setWidget turned it on
    auto* stageLayout = new QVBoxLayout(stage);
    // Without margins the list covers the same rectangle that resizeEvent() gives the logo.
    stageLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->addWidget(scroll);
    contentLayout()->addWidget(stage, 1);
    m_logo->lower();

    // row() gives null for an unknown name, and a connection from null wires nothing, so a renamed
    // row would stop responding without a compile error.
    connect(row(QStringLiteral("themeRow")), &SettingsRow::triggered, this, &SettingsPage::toggleTheme);
    connect(row(QStringLiteral("colorRow")), &SettingsRow::triggered, this, &SettingsPage::openColorDialog);
    connect(row(QStringLiteral("alarmRow")), &SettingsRow::triggered, this, &SettingsPage::pickAlarmSound);
    connect(row(QStringLiteral("setBackgroundRow")), &SettingsRow::triggered, this, &SettingsPage::pickBackground);
    connect(row(QStringLiteral("removeBackgroundRow")), &SettingsRow::triggered, this, &SettingsPage::removeBackground);
    connect(row(QStringLiteral("stopAlarmRow")), &SettingsRow::triggered, this, [this] { m_ops.stopAlarm(); });
    // valueSet comes when a dragged thumb is let go, not at each step, so a drag from 0.20 to 0.80
    // sets the volume once.
    connect(row(QStringLiteral("volumeRow")), &SettingsRow::valueSet, this, [this](double v) { m_ops.setVolume(v); });
    connect(row(QStringLiteral("opacityRow")), &SettingsRow::valueSet, this,
        [this](double v) { m_ops.setBackgroundOpacity(v); });
    connect(row(QStringLiteral("updateRow")), &SettingsRow::triggered, this, &SettingsPage::checkForUpdate);
    connect(row(QStringLiteral("loginStartRow")), &SettingsRow::triggered, this, &SettingsPage::toggleLoginStart);

    // The version is read a second after the page is built, then every second until it is known.
    m_versionPoll->setInterval(kVersionPollMs);
    connect(m_versionPoll, &QTimer::timeout, this, &SettingsPage::readVersion);
    m_versionPoll->start();
}

// Derives the child's name from the row's: "themeRow" gives "themeButton" and "volumeRow" gives
// "volumeSlider". A name without "Row" in it would leave the child with the same name as its row.
SettingsRow* SettingsPage::addRow(const char* objectName, SettingsRow* row)
{
    const QString name = QString::fromLatin1(objectName);
    row->setObjectName(name);
    if (row->button())
        row->button()->setObjectName(QString(name).replace(QLatin1String("Row"), QLatin1String("Button")));
    if (row->slider())
        row->slider()->setObjectName(QString(name).replace(QLatin1String("Row"), QLatin1String("Slider")));
    m_rows << row;
    return row;
}

// Returns the first row with this exact name, or null. The callers in this class use the result
// unchecked, so they may pass only names registered in the constructor.
SettingsRow* SettingsPage::row(const QString& objectName) const
{
    for (SettingsRow* r : m_rows)
        if (r->objectName() == objectName)
            return r;
    return nullptr;
}

QString SettingsPage::versionText() const
{
    return m_versionText->text();
}

// An empty answer leaves the timer running for another try. The first real answer stops it, so the
// source is not asked again and the text stays fixed for the life of the page.
void SettingsPage::readVersion()
{
    const QString version = m_version();
    if (version.isEmpty())
        return;
    m_versionPoll->stop();
    m_versionText->setText(version);
}

void SettingsPage::showOutcome(const Outcome& outcome)
{
    if (outcome.ok())
        ctx().showSuccessToast(this, outcome.message);
    else
        ctx().showErrorToast(this, outcome.message);
}

// The operation is given the current theme and returns the one to keep; the button text follows
// that result rather than a plain flip of m_dark.
void SettingsPage::toggleTheme()
{
    m_dark = m_ops.toggleTheme(m_dark);
    row(QStringLiteral("themeRow"))->button()->setText(themeButtonText(m_dark));
}

// The state is read again after the attempt, so when the change fails the button still shows what
// is really set.
void SettingsPage::toggleLoginStart()
{
    showOutcome(m_loginStart.setEnabled(!m_loginStart.enabled()));
    row(QStringLiteral("loginStartRow"))->button()->setText(loginStartButtonText(m_loginStart.enabled()));
}

// Starts from the primary colour in the stored preferences. open() does not wait, so the dialog is
// returned while still showing, and the choice arrives later through colorChosen. With the page as
// the connection's context, a choice after its destruction runs nothing.
ColorDialog* SettingsPage::openColorDialog()
{
    auto* dialog = new ColorDialog(Theme::fromPreferences(ctx().prefs()).primary(), this);
    connect(dialog, &ColorDialog::colorChosen, this, [this](const QColor& color) {
        m_ops.setThemeColor(color);
        ctx().showInfoToast(this, QStringLiteral("Theme Color has been Changed"));
    });
    dialog->open();
    return dialog;
}

// Works in two steps that may each finish after the page is gone: the pick, then the setting of
// the sound. The optional path is passed on as it is, so a pick without a file is left to the
// operation to answer.
void SettingsPage::pickAlarmSound()
{
    QPointer<SettingsPage> self(this);
    ctx().dialogs().pickFile(this, FileKind::Audio, [this, self](const std::optional<QString>& path) {
        if (!self)
            return;
        // Captures only the guarded pointer, because the page can be destroyed between the pick
        // and this outcome.
        m_ops.setAlarmSound(path, [self](const Outcome& outcome) {
            if (self)
                self->showOutcome(outcome);
        });
    });
}

// Unlike the alarm sound, the operation returns its outcome directly, so one check of the page
// covers both the call and the toast.
void SettingsPage::pickBackground()
{
    QPointer<SettingsPage> self(this);
    ctx().dialogs().pickFile(this, FileKind::Image, [this, self](const std::optional<QString>& path) {
        if (self)
            showOutcome(m_ops.setBackground(path));
    });
}

void SettingsPage::removeBackground()
{
    showOutcome(m_ops.removeBackground());
}

void SettingsPage::checkForUpdate()
{
    // A supplied check takes over completely; the dialog below is shown only when there is none.
    if (m_updateCheck) {
        m_updateCheck(this);
        return;
    }
    // No update check in this build: the page answers as the check does when it cannot reach the
    // version list.
    auto* dialog = new BarrierDialog(this, QStringLiteral("Update Failed"));
    dialog->setObjectName(QStringLiteral("updateFailedDialog"));
    // Frees the dialog when it is closed, so repeated presses do not pile up hidden dialogs under
    // the page.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QLabel(QStringLiteral("No Internet Access"), dialog->card());
    text->setObjectName(QStringLiteral("updateMessage"));
    text->setTextFormat(Qt::PlainText);
    dialog->body()->addWidget(text);
    dialog->open();
}

// The logo is in no layout, so it must be fitted to the stage by hand on each resize; its scaled
// contents then stretch the image to that size.
void SettingsPage::resizeEvent(QResizeEvent* event)
{
    ShellPage::resizeEvent(event);
    m_logo->setGeometry(m_logo->parentWidget()->rect());
}

} // namespace velmo
