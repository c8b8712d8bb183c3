#pragma once

#include "core/Result.h"

#include <QStackedWidget>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;

namespace velmo {

class SelectionHolder;

// A drop-down of names read once, shortly after it is built: a busy indicator while loading, the
// drop-down under its hint, or a line of text when there is nothing to offer. The picked name goes
// into the caller's selection holder.
class NamePicker : public QStackedWidget {
    Q_OBJECT
public:
    using Loader = std::function<Result<QStringList>()>;

    NamePicker(Loader loader, const QString& hint, const QString& emptyText, SelectionHolder& holder,
               QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    bool isLoading() const;
    bool isEmptyShown() const;

private:
    void load();

    Loader m_loader;
    SelectionHolder& m_holder;
    QWidget* m_loading;
    QWidget* m_choice; // the drop-down under its caption
    QComboBox* m_combo;
    QLabel* m_empty;
};

} // namespace velmo
