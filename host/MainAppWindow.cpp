#include "MainAppWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSettings>

namespace velmo {
namespace {
QSettings windowSettings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velmo-core"), QStringLiteral("window")); }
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
