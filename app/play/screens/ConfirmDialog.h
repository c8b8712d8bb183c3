#pragma once

#include "widgets/BarrierDialog.h"

namespace velmo {

// A question with a confirming button and "Cancel"; a click outside closes it like "Cancel".
// `confirmed` is emitted after the dialog closed.
class ConfirmDialog final : public BarrierDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, QWidget* parent);

    // "Pausing the Time" and "Deleting the Time", asked by a console tile.
    static ConfirmDialog* pause(QWidget* parent);
    static ConfirmDialog* remove(QWidget* parent);

signals:
    void confirmed();
};

} // namespace velmo
