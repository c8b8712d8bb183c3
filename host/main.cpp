#include "MainAppWindow.h"
#include "startup/Entry.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("velmo-core"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmo Core"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmo-core"));

    velmo::MainAppWindow window;
    // The window's frame is set before the first page goes in, so the page does not resize it.
    const QRect frame = window.geometry();
    auto context = velmo::runEntry(window);
    window.setGeometry(frame);
    window.show();
    const int rc = QApplication::exec();
    context.reset();
    return rc;
}
