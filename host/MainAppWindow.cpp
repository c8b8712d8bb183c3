#include "MainAppWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSettings>

namespace velmo {
namespace {
QSettings windowSettings()
{
    return QSettings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velmo-core"), QStringLiteral("window"));
}
} // namespace

MainAppWindow::MainAppWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainAppWindow"));
    setWindowTitle(QStringLiteral("Velmo Core"));
    resize(1280, 800);
    const QByteArray geometry = windowSettings().value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void MainAppWindow::bringToFront(const QByteArray& activationToken)
{
    // The Wayland platform takes the focus with the token it finds here when asked to activate.
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainAppWindow::closeEvent(QCloseEvent* event)
{
    // Written only when it changed: the settings file is synced to disk, which is slow.
    QSettings settings = windowSettings();
    const QByteArray geometry = saveGeometry();
    if (settings.value(QStringLiteral("geometry")).toByteArray() != geometry)
        settings.setValue(QStringLiteral("geometry"), geometry);
    event->accept();
    // Closing the window ends the program, whatever dialog is open.
    QCoreApplication::quit();
}

} // namespace velmo
