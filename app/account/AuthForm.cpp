/*
 * Provides the building blocks of the account pages: a spinner, a captioned input field with an
 * error line, a button that can be busy, and a link-like button. Each widget derives its look from
 * a little state of its own, so pages set a state and leave the drawing alone. BusyButton contains
 * a Spinner and shows or hides it, which in turn starts or stops the spinner's timer.
 */
#include "AuthForm.h"

#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {
constexpr int kSpinnerStepMs = 60;
// Twelve steps of 30 degrees make a full turn, so at 60 ms each the arc goes round in 720 ms.
constexpr int kSpinnerStepDegrees = 30;
} // namespace

Spinner::Spinner(QColor color, int size, QWidget* parent) : QWidget(parent), m_color(color), m_timer(new QTimer(this))
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Working"));
    m_timer->setInterval(kSpinnerStepMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kSpinnerStepDegrees) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An eighth of the width, but at least 2 pixels: a 28 pixel spinner gets a pen of 3, a 20
    // pixel one a pen of 2. The box is then drawn in by the pen's width, so the stroke is not cut
    // off at the edge.
    const int pen = qMax(2, width() / 8);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts arcs in sixteenths of a degree, anticlockwise. The minus sign makes the growing
    // angle turn clockwise: at 30 degrees the arc starts at -480 and spans 4320, three quarters of
    // the circle.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

AuthField::AuthField(const QString& caption, const QString& objectName, bool secret, const Theme& theme,
                     QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_error(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, this);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(m_edit);
    column->addWidget(label);

    m_edit->setObjectName(objectName);
    m_edit->setAccessibleName(caption);
    m_edit->setPlaceholderText(caption);
    m_edit->setMinimumHeight(38);
    if (!secret) {
        column->addWidget(m_edit);
    } else {
        m_edit->setEchoMode(QLineEdit::Password);
        // Hidden characters show as round dots whatever the style's own choice.
        m_edit->setStyleSheet(QStringLiteral("QLineEdit[echoMode=\"2\"] { lineedit-password-character: 8226; }"));
        // Made for secret fields only; for the others eye() returns null.
        m_eye = new QToolButton(this);
        m_eye->setObjectName(objectName + QStringLiteral("Eye"));
        m_eye->setCheckable(true);
        m_eye->setIcon(icons::icon(u"eye", theme.mutedText(), 20));
        m_eye->setIconSize(QSize(20, 20));
        m_eye->setAccessibleName(QStringLiteral("Show password"));
        m_eye->setToolTip(QStringLiteral("Show password"));
        connect(m_eye, &QToolButton::toggled, m_edit, [this](bool shown) {
            m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
            m_eye->setAccessibleName(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
        });
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_edit, 1);
        row->addWidget(m_eye);
        column->addLayout(row);
    }

    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setTextFormat(Qt::PlainText);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, QColor(0xE5, 0x39, 0x35));
    m_error->setPalette(palette);
    m_error->hide();
    column->addWidget(m_error);
}

void AuthField::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    // The error also becomes the input's description, so a screen reader announces it with the
    // field; an empty text clears both.
    m_edit->setAccessibleDescription(text);
}

QString AuthField::error() const { return m_error->text(); }

BusyButton::BusyButton(const QString& text, const QString& objectName, const Theme& theme, QWidget* parent)
    : QPushButton(text, parent), m_text(text), m_spinner(new Spinner(theme.onPrimary(), 20, this))
{
    setObjectName(objectName);
    setAccessibleName(text);
    setProperty("primary", true);
    setMinimumHeight(42);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void BusyButton::setAllowed(bool allowed)
{
    m_allowed = allowed;
    refresh();
}

void BusyButton::refresh()
{
    // The caption is kept in m_text because the button's own text is emptied to make room for the
    // spinner. The accessible name stays set throughout.
    setText(m_busy ? QString() : m_text);
    m_spinner->setVisible(m_busy);
    // The two conditions are kept apart so that neither undoes the other: if the terms box is
    // cleared during a request, the button is still disabled when setBusy(false) arrives.
    setEnabled(m_allowed && !m_busy);
}

QPushButton* makeTextButton(const QString& text, const QString& objectName, const Theme& theme, bool underlined,
                            QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // A style sheet set on the button itself replaces the frame and background of an ordinary
    // button; the link colour is read once, when the button is made.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px; color: %1;"
                                         " text-decoration: %2; }")
                              .arg(theme.primary().name(), underlined ? QStringLiteral("underline")
                                                                      : QStringLiteral("none")));
    return button;
}

} // namespace velmo
