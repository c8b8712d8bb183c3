#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace velmo {

class AppContext;

// The plain first page shown until the navigation shell takes over.
class FirstPage : public QWidget {
    Q_OBJECT
public:
    FirstPage(AppContext& ctx, QWidget* parent = nullptr);
    // A message for the user (unreadable settings, a database that cannot be used).
    void showNotice(const QString& text);

private:
    QVBoxLayout* m_layout;
};

} // namespace velmo
