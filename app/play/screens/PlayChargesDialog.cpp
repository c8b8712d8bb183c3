/*
 * Lists one play's charges with their total and a note on what the list cannot show. The
 * constructor watches the charge table, and each call from that watch runs read(), which cancels
 * the read before it and posts a new one to the reader. The outcome comes back as a function that
 * passes it to show(), which fills the widgets or reports the failure. m_running holds the cancel
 * flag of the read under way, so that a newer read or the destructor can stop it.
 */
#include "PlayChargesDialog.h"

#include "context/AppContext.h"
#include "core/DateFormats.h"
#include "core/DecimalText.h"
#include "db/LocalDatabase.h"
#include "widgets/ListFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {
namespace {

QString money(double amount)
{
    return QStringLiteral("GH₵ ") + decimalText(amount);
}

// Seconds of play as "01:30:00".
QString playTime(qint64 seconds)
{
    // A negative portion is shown as 00:00:00. Hours are not wrapped into days and two digits are
    // only the minimum: 3725 seconds give 1, 62 % 60 = 2 and 5, so "01:02:05", while 360000
    // seconds give "100:00:00".
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QLabel* textLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Plain text, so that a customer name containing angle brackets is shown as typed and not read
    // as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// An empty text hides the label, so an unused total or note takes no room in the layout.
void setText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
    label->setHidden(text.isEmpty());
}

} // namespace

PlayChargesDialog::PlayChargesDialog(AppContext& ctx, qint64 recordId, const QString& heading, QWidget* parent)
    : BarrierDialog(parent, QStringLiteral("Charges")), m_ctx(ctx), m_recordId(recordId),
      m_list(new ListFrame({QStringLiteral("Charged"), QStringLiteral("Time"), QStringLiteral("Amount"),
                               QStringLiteral("Kind"), QStringLiteral("Attendant")},
          QStringLiteral("No Itemised Charges"), card())),
      m_total(textLabel(QStringLiteral("chargesTotal"), card())),
      m_note(textLabel(QStringLiteral("chargesNote"), card()))
{
    setObjectName(QStringLiteral("playChargesDialog"));
    QLabel* play = textLabel(QStringLiteral("chargesPlay"), card());
    setText(play, heading);
    m_list->setObjectName(QStringLiteral("chargesList"));
    m_list->setAccessibleName(QStringLiteral("Charges"));
    m_list->setMinimumSize(560, 200);
    setText(m_total, {});
    setText(m_note, {});
    body()->addWidget(play);
    body()->addWidget(m_list, 1);
    body()->addWidget(m_total);
    body()->addWidget(m_note);
    QPushButton* close = addButton(QStringLiteral("closeButton"), QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { finish(QDialog::Accepted); });

    // Read now, and again after each charge written while the dialog is open (a running play).
    ctx.db().watchTable(QString::fromLatin1(ChargeItemData::kTable), this, [this] { read(); });
}

// Tells a read still under way that its answer is no longer wanted.
PlayChargesDialog::~PlayChargesDialog()
{
    if (m_running)
        m_running->store(true);
}

void PlayChargesDialog::read()
{
    if (m_running)
        m_running->store(true); // a newer read answers
    // Copied so that the work on the reader's connection touches no member of the dialog; `this`
    // is only handed on to the returned function, which updates the widgets.
    const qint64 id = m_recordId;
    m_running = m_ctx.reader().post(this, [this, id](sql::Connection& connection, const std::atomic<bool>&) {
        Result<PlayCharges> charges = PlayCharges::read(connection, id);
        return std::function<void()>([this, charges = std::move(charges)] {
            m_running.reset();
            show(charges);
        });
    });
}

void PlayChargesDialog::show(const Result<PlayCharges>& charges)
{
    if (!charges) {
        // What was shown stays; the read says why it could not be brought up to date.
        setText(m_note, QStringLiteral("The charges cannot be read: ") + charges.error());
        // Only a list still waiting for its first answer is set to zero rows, which ends its
        // loading state. One that already has rows keeps them.
        if (m_list->isLoading())
            m_list->startRows(0);
        emit chargesShown();
        return;
    }
    const QList<ChargeItemData>& items = charges->items;
    m_list->startRows(int(items.size()));
    for (int row = 0; row < items.size(); ++row) {
        const ChargeItemData& item = items.at(row);
        m_list->setText(row, Charged, formatDate(item.chargedAt, DateFormat::DayMonthYearTime));
        m_list->setText(row, Portion, playTime(item.portionSeconds));
        m_list->setText(row, Amount, money(item.amount));
        m_list->setText(row, Kind, item.kind);
        m_list->setText(row, Attendant, item.attendant);
    }
    setText(m_total, items.isEmpty() ? QString() : QStringLiteral("Total ") + money(charges->itemised));
    QString note;
    // The order of the cases matters: a missing record is reported first, whatever items were
    // found. With no items, a cost of 12 gives the second note, while a cost of 0.004 is below the
    // smallest amount counted and falls through to the third.
    if (!charges->recordFound)
        note = QStringLiteral("This play is no longer in the records.");
    else if (items.isEmpty() && charges->recordCost >= 0.01)
        note = QStringLiteral("This play's %1 was charged before charges were itemised, so its portions cannot be "
                              "shown.")
                   .arg(money(charges->recordCost));
    else if (items.isEmpty())
        note = QStringLiteral("No charges are itemised for this play: it has not been charged yet, or it was "
                              "charged before charges were itemised.");
    else if (charges->unitemised() > 0)
        note = QStringLiteral("%1 of this play's cost was charged before charges were itemised and is not listed.")
                   .arg(money(charges->unitemised()));
    // When no case applied the note is empty and its label hides, which also clears the message of
    // an earlier failed read.
    setText(m_note, note);
    emit chargesShown();
}

} // namespace velmo
