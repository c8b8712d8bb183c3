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
    windowSettings().setValue(QStringLiteral("geometry"), saveGeometry());
    event->accept();
    // Closing the window ends the program, whatever dialog is open.
    QCoreApplication::quit();
}

} // namespace velmo
