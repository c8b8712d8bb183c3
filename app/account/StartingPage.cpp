/*
 * Builds a waiting page of two centred lines and reveals the second one when the token store
 * reports that the keyring is slow. The hint takes its place in the layout from the start and only
 * its visibility changes.
 */
#include "StartingPage.h"

#include "cloud/TokenStore.h"
#include "context/AppContext.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmo {

namespace {
QLabel* line(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}
} // namespace

StartingPage::StartingPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), m_hint(line(slowText(), QStringLiteral("keyringHint"), this))
{
    setObjectName(QStringLiteral("startingPage"));
    setProperty("page", true);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(line(waitingText(), QStringLiteral("keyringState"), this));
    m_hint->setProperty("role", QStringLiteral("muted"));
    column->addWidget(m_hint);
    column->addStretch(1);
    // The keyring may have turned slow before this page was built, so the current state is read
    // here as well as the later signal.
    m_hint->setVisible(ctx.tokens().isSlow());
    connect(&ctx.tokens(), &TokenStore::keyringSlow, this, &StartingPage::showSlow);
}

void StartingPage::showSlow()
{
    m_hint->setVisible(true);
}

} // namespace velmo
