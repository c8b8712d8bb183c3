#pragma once

#include "MessageBar.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace velmo {

// The app root's message area: shows message bars one at a time at the bottom of its host widget,
// in the order they were raised. Lives as a child of the host.
class MessageArea final : public QObject {
    Q_OBJECT
public:
    explicit MessageArea(QWidget* host);

    void show(const QString& text, bool dark);
    // The bar on screen, if any.
    MessageBar* current() const { return m_current; }
    int waiting() const { return int(m_queue.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNext();
    void place();

    QWidget* m_host;
    QPointer<MessageBar> m_current;
    QList<std::pair<QString, bool>> m_queue;
};

} // namespace velmo
