#pragma once

#include <QWidget>

class QLabel;

namespace velmo {

class AppContext;

// The first page while the sign-in an earlier run kept is read from the system keyring: it says so,
// and when the keyring is slow to answer (it may be asking for its password), why the wait goes on.
// The keyring's answer, however late, replaces it with the desk or the authentication screen.
class StartingPage final : public QWidget {
    Q_OBJECT
public:
    explicit StartingPage(AppContext& ctx, QWidget* parent = nullptr);

    static QString waitingText() { return QStringLiteral("Opening the keyring..."); }
    static QString slowText()
    {
        return QStringLiteral("The system keyring has not answered yet. It may be asking for its password in a "
                              "window of its own.");
    }

private:
    void showSlow();

    QLabel* m_hint;
};

} // namespace velmo
