/*
 * Wraps a ColorPicker in a dialog that keeps the latest colorChanged in m_selected, which starts
 * as the initial colour, and emits colorChosen only when the set button is clicked.
 */
#include "ColorDialog.h"

#include "ColorPicker.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

ColorDialog::ColorDialog(const QColor& initial, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Set Color")), m_picker(new ColorPicker(initial, this)), m_selected(initial)
{
    setObjectName(QStringLiteral("colorDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    body()->addWidget(m_picker);
    connect(m_picker, &ColorPicker::colorChanged, this, [this](const QColor& color) { m_selected = color; });

    QPushButton* cancel = addButton(QStringLiteral("cancelButton"), QStringLiteral("cancel"));
    QPushButton* set = addButton(QStringLiteral("setColorButton"), QStringLiteral("Set Color"), true);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(set, &QPushButton::clicked, this, [this] {
        // Copied before finish, so the value emitted is the one held at the click; listeners get
        // it after the dialog has been told to finish.
        const QColor chosen = m_selected;
        finish(QDialog::Accepted);
        emit colorChosen(chosen);
    });
}

} // namespace velmo
