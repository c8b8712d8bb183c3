/*
 * Draws and measures plain text cells, using a kept layout where the text is a single line that
 * fits, and leaves other cells to the standard delegate. sizeHint() and paint() share laidOut(),
 * so a text measured for its column need not be laid out again to be painted. The kept layouts and
 * both heights are mutable state changed from const methods, and they hold for m_textsFont alone.
 * A reference from laidOut() is good only until its next call, which may clear or grow the hash.
 */
#include "TextCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace velmo {

namespace {

// Kept layouts are dropped together past this many distinct texts (a long search scrolled far).
constexpr qsizetype kMostTexts = 4096;

// The inner margin the style gives item text, on each side.
int textMargin(const QStyleOptionViewItem& option)
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // sizeHint() adds this margin twice and paint() takes it off both sides; if the two differed,
    // a column fitted to a text could still cut it.
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

} // namespace

bool TextCellDelegate::isPlainText(const QModelIndex& index)
{
    // A role counts as set once its value is valid, so an unchecked check box also rules a cell
    // out.
    return !index.data(Qt::CheckStateRole).isValid() && !index.data(Qt::DecorationRole).isValid()
        && !index.data(Qt::FontRole).isValid() && !index.data(Qt::SizeHintRole).isValid();
}

const QStaticText& TextCellDelegate::laidOut(const QString& text, const QFont& font) const
{
    // A height of 0 marks the first call. A new font makes the layouts and both heights stale,
    // while a full cache drops the layouts alone, as the heights still hold.
    if (m_fontHeight == 0 || font != m_textsFont) {
        m_texts.clear();
        m_textsFont = font;
        m_lineHeight = 0;
        m_fontHeight = QFontMetricsF(font).height();
    } else if (m_texts.size() >= kMostTexts) {
        m_texts.clear();
    }
    auto it = m_texts.find(text);
    if (it == m_texts.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setTextWidth(-1);
        // Laying the text out now, in the cell's font, lets size() give its width before anything
        // is drawn.
        laid.prepare(QTransform(), font);
        it = m_texts.insert(text, laid);
    }
    return *it;
}

QSize TextCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (option.direction == Qt::RightToLeft || !isPlainText(index))
        return QStyledItemDelegate::sizeHint(option, index);
    const QVariant value = index.data(Qt::DisplayRole);
    const QString text = value.isValid() ? displayText(value, option.locale) : QString();
    if (text.isEmpty() || text.contains(QLatin1Char('\n')))
        return QStyledItemDelegate::sizeHint(option, index);
    // What the standard delegate gives, without laying the text out again: the text's width with
    // the style's margins, and the height of one line in this font.
    const QStaticText& laid = laidOut(text, option.font);
    // Must follow laidOut(), which resets this height when the font changes; the standard delegate
    // is then asked once and later texts reuse its answer.
    if (m_lineHeight == 0)
        m_lineHeight = QStyledItemDelegate::sizeHint(option, index).height();
    // Rounded up so the text is not short of a fraction of a pixel: a width of 57.3 with a margin
    // of 3 gives 58 + 6 = 64, and paint() finds 58 left for it.
    return {int(std::ceil(laid.size().width())) + 2 * textMargin(option), m_lineHeight};
}

void TextCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool plain = !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        && option.direction != Qt::RightToLeft && isPlainText(index);
    if (!plain) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // Filled before the checks for missing or empty text, so that a cell without text still gets
    // its background.
    if (const QVariant background = index.data(Qt::BackgroundRole); background.canConvert<QBrush>())
        painter->fillRect(option.rect, background.value<QBrush>());

    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.isValid())
        return;
    QString text = displayText(value, option.locale);
    if (text.isEmpty())
        return;

    const int margin = textMargin(option);
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    const int flags = alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    QColor color = option.palette.color(group, QPalette::Text);
    if (const QVariant foreground = index.data(Qt::ForegroundRole); foreground.canConvert<QBrush>())
        color = foreground.value<QBrush>().color();

    // The view goes on to paint other cells with the same painter, so the font and pen set here
    // are undone by restore() at the end.
    painter->save();
    painter->setFont(option.font);
    painter->setPen(color);
    // A text with line breaks gets no kept layout and takes the drawText() branch below.
    const QStaticText* laid = text.contains(QLatin1Char('\n')) ? nullptr : &laidOut(text, option.font);
    if (laid && laid->size().width() <= area.width()) {
        // The kept layout, placed as the painter would place the text in the cell.
        const QSizeF size = laid->size();
        // Read after laidOut(), which has set it for this cell's font.
        const qreal lineHeight = m_fontHeight;
        qreal x = area.left();
        if (flags & Qt::AlignRight)
            x = area.left() + area.width() - size.width();
        else if (flags & Qt::AlignHCenter)
            x = area.left() + (area.width() - size.width()) / 2;
        // Centred unless top or bottom is asked for: a cell at 100, 30 high, with a line of 16
        // puts the text at 107, or at 114 for the bottom.
        qreal y = area.top();
        if (flags & Qt::AlignBottom)
            y = area.top() + area.height() - lineHeight;
        else if (!(flags & Qt::AlignTop))
            y = area.top() + (area.height() - lineHeight) / 2;
        painter->drawStaticText(QPointF(x, y), *laid);
    } else {
        // One line, cut with an ellipsis when the column is too narrow, as the table does elsewhere.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const QFontMetrics metrics(option.font);
        painter->drawText(
            area, flags | Qt::TextSingleLine, metrics.elidedText(text, option.textElideMode, area.width()));
    }
    painter->restore();
}

} // namespace velmo
