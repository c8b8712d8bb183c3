/*
 * Builds its whole content once in the constructor: a heading in the page's content column and,
 * below it, a card with an icon and a fixed message. The theme is read at that moment, so the icon
 * keeps the colour it was built with.
 */
#include "PlaceholderPage.h"

#include "context/AppContext.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmo {

PlaceholderPage::PlaceholderPage(AppContext& ctx, int navIndex, const QString& title, QWidget* parent)
    : ShellPage(ctx, navIndex, parent)
{
    setObjectName(QStringLiteral("placeholderPage"));
    const Theme theme = Theme::fromPreferences(ctx.prefs());

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("pageTitle"));
    // The title may be whatever route name was asked for, so it is shown literally and not read as
    // markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setProperty("role", QStringLiteral("title"));
    contentLayout()->addWidget(heading);

    auto* card = new QFrame(this);
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("placeholderCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(14);
    auto* icon = new QLabel(card);
    icon->setPixmap(icons::pixmap(u"construction", theme.primary(), 56, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    const QString message = QStringLiteral("This page is not built yet.");
    auto* text = new QLabel(message, card);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setTextFormat(Qt::PlainText);
    text->setProperty("role", QStringLiteral("subtitle"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(text);

    // The spare height is shared one to two, which sets the card above the middle: 300 spare
    // pixels put 100 above it and 200 below.
    contentLayout()->addStretch(1);
    contentLayout()->addWidget(card, 0, Qt::AlignHCenter);
    contentLayout()->addStretch(2);
}

} // namespace velmo
