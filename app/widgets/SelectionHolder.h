#pragma once

#include <QObject>
#include <QString>

namespace velmo {

// What a picker picked (a console name or a console type name), held by the dialog that shows the
// picker. The text starts empty; empty means nothing was picked.
class SelectionHolder final : public QObject {
    Q_OBJECT
public:
    explicit SelectionHolder(QObject* parent = nullptr) : QObject(parent) {}

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    void set(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit changed(m_text);
    }

signals:
    void changed(const QString& text);

private:
    QString m_text;
};

} // namespace velmo
