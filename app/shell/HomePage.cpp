/*
 * Builds a header with the hub name, the date and the online indicator, and below it a centred
 * card with an icon and a notice. The name, date and icon colour are read once in the constructor,
 * so later changes show only on a newly built page.
 */
#include "HomePage.h"

#include "Icons.h"
#include "OnlineIndicator.h"
#include "Routes.h"
#include "Theme.h"
#include "core/DateFormats.h"
#include "prefs/Preferences.h"
#include "startup/AppContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmo {

HomePage::HomePage(AppContext& ctx, QWidget* parent)
    : ShellPage(ctx, nav::home, parent), m_indicator(new OnlineIndicator(ctx, this))
{
    setObjectName(QStringLiteral("homePage"));
    const Theme theme = Theme::fromPreferences(ctx.prefs());

    // "Hub" stands in when the preference has no stored name.
    const QString hub = ctx.prefs().get(pref::hubName, QStringLiteral("Hub"));
    auto* title = new QLabel(hub, this);
    title->setObjectName(QStringLiteral("hubNameLabel"));
    title->setProperty("role", QStringLiteral("title"));
    title->setAccessibleName(hub);
    // The time comes from the context's clock, and the text does not move on at midnight while the
    // page stays open.
    const QString today = formatDate(ctx.clock().now(), DateFormat::YearMonthDayLong);
    auto* date = new QLabel(today, this);
    date->setObjectName(QStringLiteral("dateLabel"));
    date->setProperty("role", QStringLiteral("subtitle"));
    date->setAccessibleName(today);

    auto* headings = new QVBoxLayout;
    headings->setSpacing(4);
    headings->addWidget(title);
    headings->addWidget(date);
    auto* header = new QHBoxLayout;
    // The headings take all the spare width, which pushes the indicator into the top right corner.
    header->addLayout(headings, 1);
    header->addWidget(m_indicator, 0, Qt::AlignTop | Qt::AlignRight);
    contentLayout()->addLayout(header);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("homeEmptyCard"));
    card->setProperty("card", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(56, 48, 56, 48);
    column->setSpacing(12);
    auto* icon = new QLabel(card);
    // Passing the screen's pixel ratio lets the icon be drawn sharply on a scaled display.
    icon->setPixmap(icons::pixmap(u"gamepad", theme.primary(), 64, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    const QString line = QStringLiteral("The console tiles are not built yet.");
    auto* text = new QLabel(line, card);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setProperty("role", QStringLiteral("subtitle"));
    text->setAlignment(Qt::AlignCenter);
    text->setAccessibleName(line);
    column->addWidget(icon);
    column->addWidget(text);

    // The spare height is split one to two around the card, so it sits above the middle: of 300
    // spare pixels, 100 go above and 200 below.
    contentLayout()->addStretch(1);
    contentLayout()->addWidget(card, 0, Qt::AlignHCenter);
    contentLayout()->addStretch(2);
}

} // namespace velmo
