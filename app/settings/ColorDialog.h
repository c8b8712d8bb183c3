#pragma once

#include "widgets/BarrierDialog.h"

#include <QColor>

namespace velmo {

class ColorPicker;

// "Set Color": the colour picker with the actions "Set Color" and "cancel". The chosen colour is
// handed on by colorChosen; nothing is written here.
class ColorDialog final : public BarrierDialog {
    Q_OBJECT
public:
    ColorDialog(const QColor& initial, QWidget* parent);

    ColorPicker* picker() const { return m_picker; }
    QColor selectedColor() const { return m_selected; }

signals:
    void colorChosen(const QColor& color);

private:
    ColorPicker* m_picker;
    QColor m_selected;
};

} // namespace velmo
