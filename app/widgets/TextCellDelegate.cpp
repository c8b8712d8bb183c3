#include "TextCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace velmo {

void TextCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool plain = !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) &&
                       !index.data(Qt::CheckStateRole).isValid() && !index.data(Qt::DecorationRole).isValid();
    if (!plain) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    if (const QVariant background = index.data(Qt::BackgroundRole); background.canConvert<QBrush>())
        painter->fillRect(option.rect, background.value<QBrush>());

    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.isValid())
        return;
    const QString text = displayText(value, option.locale);
    if (text.isEmpty())
        return;

    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The same inner margin the style gives item text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);

    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    const int flags = alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    QColor color = option.palette.color(group, QPalette::Text);
    if (const QVariant foreground = index.data(Qt::ForegroundRole); foreground.canConvert<QBrush>())
        color = foreground.value<QBrush>().color();

    painter->save();
    if (const QVariant font = index.data(Qt::FontRole); font.canConvert<QFont>()) {
        painter->setFont(qvariant_cast<QFont>(font).resolve(option.font));
    } else {
        painter->setFont(option.font);
    }
    painter->setPen(color);
    const QFontMetrics metrics(painter->font());
    // One line, cut with an ellipsis when the column is too narrow, as the table does elsewhere.
    QString line = text;
    line.replace(QLatin1Char('\n'), QChar::LineSeparator);
    painter->drawText(area, flags | Qt::TextSingleLine, metrics.elidedText(line, option.textElideMode, area.width()));
    painter->restore();
}

} // namespace velmo
