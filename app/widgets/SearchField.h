#pragma once

#include <QLineEdit>
#include <QTimer>

namespace velmo {

// The search field above a list: its hint is its accessible name, with a button that clears it.
// Lists over data that can grow follow searchChanged, which comes once typing pauses, so that a
// name typed letter by letter runs one search rather than one per letter; small lists may follow
// textChanged.
class SearchField final : public QLineEdit {
    Q_OBJECT
public:
    // How long typing must pause before searchChanged.
    static constexpr int kPauseMs = 250;

    SearchField(const QString& hint, QWidget* parent = nullptr);

    // The text as typed so far, for an action that runs the search itself (a heading click must
    // not wait for the pause): the pending searchChanged is dropped.
    QString takeText();

signals:
    void searchChanged(const QString& text);

private:
    QTimer m_pause;
};

} // namespace velmo
