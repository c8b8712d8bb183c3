#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace velmo {

// A watched select. Owned by the screen that watches (its QObject parent); delivers the full result
// list once at first and again after every committed write to its table, at most once per turn of
// the event loop. Destroying it ends the watch.
class LiveQuery : public QObject {
    Q_OBJECT
public:
    LiveQuery(QString table, std::function<void()> rerun, QObject* parent);
    const QString& table() const { return m_table; }
    // Runs the query now and delivers the result.
    void refresh();
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }

private:
    QString m_table;
    std::function<void()> m_rerun;
    bool m_dirty = false;
};

} // namespace velmo
