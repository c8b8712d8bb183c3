#include "BarrierDialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef VELMO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace velmo {
namespace {

// Whether a window may leave parts unpainted and show the windows behind it. On X11 that needs a
// compositing manager; without one the unpainted parts show black.
bool translucencyShows()
{
#ifdef VELMO_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // A compositor owns the selection "_NET_WM_CM_S<screen>" while it runs; the program's window
    // is on the display's first screen.
    const QByteArray name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    if (!atom)
        return true;
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool composited = !owner || owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return composited;
#else
    return true;
#endif
}

} // namespace

BarrierDialog::BarrierDialog(QWidget* parent, const QString& title, bool dismissible)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_dismissible(dismissible), m_barrier(0, 0, 0, 110),
      m_card(new QFrame(this)), m_title(new QLabel(title, m_card)), m_body(new QVBoxLayout), m_buttons(new QHBoxLayout)
{
    setModal(true);
    setWindowTitle(title);
    // See-through where the platform can show it; an opaque dimmed backdrop where it cannot.
    m_seeThrough = translucencyShows();
    if (m_seeThrough)
        setAttribute(Qt::WA_TranslucentBackground);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setProperty("card", true);
    // The style paints the card as a rounded panel; a filled background would show square corners.
    m_card->setAutoFillBackground(false);
    m_card->setMinimumWidth(380);
    m_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    // Titles carry names ("Delete " + name): shown as written, never as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setProperty("role", QStringLiteral("dialogTitle"));
    m_title->setHidden(title.isEmpty());

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(m_title);
    column->addLayout(m_body);
    m_body->setSpacing(12);
    m_buttons->addStretch(1);
    column->addLayout(m_buttons);

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addWidget(m_card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

void BarrierDialog::setBarrierColor(const QColor& color)
{
    m_barrier = color;
    update();
}

QPushButton* BarrierDialog::addButton(const QString& objectName, const QString& text, bool bold)
{
    auto* button = new QPushButton(text, m_card);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFlat(true);
    if (bold) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    m_buttons->addWidget(button);
    return button;
}

void BarrierDialog::finish(int result)
{
    m_closing = true;
    done(result);
    m_closing = false;
}

void BarrierDialog::open()
{
    coverWindow();
    if (QWidget* p = parentWidget())
        p->window()->installEventFilter(this);
    QDialog::open();
}

void BarrierDialog::coverWindow()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    QWidget* top = p->window();
    setGeometry(QRect(top->mapToGlobal(QPoint(0, 0)), top->size()));
}

bool BarrierDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Keep covering the program window when it moves or changes size.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

void BarrierDialog::dismissOutside()
{
    if (!m_dismissible)
        return;
    m_dismissedOutside = true;
    finish(QDialog::Rejected);
}

void BarrierDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_card->geometry().contains(event->position().toPoint()))
        dismissOutside();
    QDialog::mousePressEvent(event);
}

void BarrierDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismissOutside();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BarrierDialog::reject()
{
    // The window system's close and Escape end here; only a dismissible dialog gives way.
    if (m_closing || m_dismissible)
        QDialog::reject();
}

void BarrierDialog::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_seeThrough)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(rect(), m_barrier);
    QDialog::paintEvent(event);
}

} // namespace velmo
