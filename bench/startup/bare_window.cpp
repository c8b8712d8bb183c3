// The floor of start-up: a bare Qt Widgets window, shown and painted once, then quit.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QTimer>

namespace {
class Window : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* e) override
    {
        QMainWindow::paintEvent(e);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window w;
    w.setCentralWidget(new QLabel(QStringLiteral("Velmo Core")));
    w.resize(1280, 800);
    w.show();
    return QApplication::exec();
}
