#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace velmo {

// Paints the plain text cells of the live tables straight with the painter. The standard delegate
// lays every cell out through the style's item text layout, which made redrawing the row a write
// changed cost as much as re-reading the list. Each distinct text is laid out once and kept: a
// table shows the same dates, prices and names again after every answer, and both its paint and
// the width the column needs come from the kept layout. Cells with a check box or an icon,
// selected or focused ones, and right-to-left ones still go through the standard delegate.
class TextCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The laid-out text in `font`; the kept layouts are dropped when the font changes or they grow many.
    const QStaticText& laidOut(const QString& text, const QFont& font) const;
    // Whether the cell shows text alone, in the table's font, at the standard size.
    static bool isPlainText(const QModelIndex& index);

    mutable QHash<QString, QStaticText> m_texts;
    mutable QFont m_textsFont;
    // The height of a line of m_textsFont, where the painter centres one.
    mutable qreal m_fontHeight = 0;
    // The height the standard delegate gives a one-line text in m_textsFont (0 until asked).
    mutable int m_lineHeight = 0;
};

} // namespace velmo
