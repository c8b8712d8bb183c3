#pragma once

#include <QMainWindow>

namespace velmo {

// The program's single window. Keeps the frame it was given (or the one saved last time) and ends
// the program when it closes, even while a dialog is open.
class MainAppWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainAppWindow(QWidget* parent = nullptr);

    // Shows the window in front of the others, un-minimised, as asked by a second start of the
    // program. `activationToken` is the launcher's permission to take the focus (Wayland), if any.
    void bringToFront(const QByteArray& activationToken = {});

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace velmo
