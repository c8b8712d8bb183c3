/*
 * Lays out a title and the date in one centred column between two stretches; notices added later
 * join the same column, below the date.
 */
#include "FirstPage.h"

#include "AppContext.h"
#include "core/Clock.h"
#include "core/DateFormats.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmo {

FirstPage::FirstPage(AppContext& ctx, QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("firstPage"));
    auto* title = new QLabel(QStringLiteral("Velmo Core"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    // The clock is read once, so the date stays as it was when the page was built.
    auto* date = new QLabel(formatDate(ctx.clock().now(), DateFormat::YearMonthDayLong), this);
    date->setObjectName(QStringLiteral("dateLabel"));
    m_layout->addStretch();
    m_layout->addWidget(title, 0, Qt::AlignHCenter);
    m_layout->addWidget(date, 0, Qt::AlignHCenter);
    m_layout->addStretch();
}

void FirstPage::showNotice(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("noticeLabel"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #e57373;"));
    label->setAccessibleName(text);
    // The index is just before the closing stretch, which must stay last: with four items the
    // first notice goes in at 3, the next at 4, so they read in order of arrival.
    m_layout->insertWidget(m_layout->count() - 1, label);
}

} // namespace velmo
