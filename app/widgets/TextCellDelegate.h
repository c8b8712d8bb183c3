#pragma once

#include <QStyledItemDelegate>

namespace velmo {

// Paints the plain text cells of the live tables straight with the painter. The standard delegate
// lays every cell out through the style's item text layout, which made redrawing the row a write
// changed cost as much as re-reading the list. Cells with a check box or an icon, and selected or
// focused ones, still go through the standard delegate, and so do size hints.
class TextCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velmo
