/*
 * Turns a finished period report into a CSV file in three separate steps. rowsOf lays the report
 * out as rows of text, csv escapes and joins them into bytes, and writeWhole puts the bytes on
 * disk. Amounts become text in rowsOf, so csv sees only strings and must tell negative numbers
 * from formulas by their form. No state is kept between the steps.
 */
#include "ReportExport.h"

#include "core/DateFormats.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace velmo::reportexport {
namespace {

// Makes one cell ready for CSV. The apostrophe goes in first, so that it ends up inside the quotes
// when the cell needs both.
QString field(const QString& text)
{
    // Only a minus sign is allowed in front: -5.00 stays as it is, while +5 gets an apostrophe.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    QString value = text;
    if (!value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front()) && !number.match(value).hasMatch())
        value.prepend(QLatin1Char('\''));
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n'))
        || value.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
        // a "b" becomes "a ""b""".
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        value = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

QString money(double amount)
{
    return QString::number(amount, 'f', 2);
}

} // namespace

QByteArray csv(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& cell : row)
            fields << field(cell);
        // An empty row gives a bare line end, which is the blank line between sections.
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QList<QStringList> rowsOf(const PeriodReport& report, const QString& hubName)
{
    const QString from = formatDate(report.from, DateFormat::YearMonthDayLong);
    // `until` is already the next day's first instant; one second less names the last day of the
    // period, so a report ending with 30 April does not say 1 May.
    const QString to = formatDate(report.until - std::chrono::seconds(1), DateFormat::YearMonthDayLong);
    QList<QStringList> rows;
    rows << QStringList {hubName, QStringLiteral("Report"), from, to};
    rows << QStringList {};
    rows << QStringList {QStringLiteral("Totals"), QStringLiteral("Value")};
    rows << QStringList {QStringLiteral("Takings (GH₵)"), money(report.takings)};
    rows << QStringList {QStringLiteral("Plays"), QString::number(report.plays)};
    // Seconds to hours with two decimals: 5400 gives 1.50.
    rows << QStringList {QStringLiteral("Hours Sold"), QString::number(double(report.secondsSold) / 3600.0, 'f', 2)};
    rows << QStringList {QStringLiteral("Payments Received (GH₵)"), money(report.payments)};
    rows << QStringList {QStringLiteral("Credit Given (GH₵)"), money(report.credit)};
    // Adds a blank line, the heading and one row per share, in the order the report already has. A
    // breakdown without shares still gets its heading.
    auto section = [&rows](const QString& heading, const QList<PeriodReport::Share>& shares) {
        rows << QStringList {};
        rows << QStringList {heading, QStringLiteral("Takings (GH₵)")};
        for (const PeriodReport::Share& share : shares)
            rows << QStringList {share.label, money(share.amount)};
    };
    section(QStringLiteral("Day"), report.perDay);
    section(QStringLiteral("Console"), report.perConsole);
    section(QStringLiteral("Console Type"), report.perConsoleType);
    section(QStringLiteral("Attendant"), report.perAttendant);
    rows << QStringList {};
    rows << QStringList {QStringLiteral("Console"), QStringLiteral("Hour"), QStringLiteral("Hours Sold")};
    // The hour is padded to two digits: 7 is written as 07:00.
    for (const PeriodReport::Occupancy& cell : report.occupancy)
        rows << QStringList {cell.console, QStringLiteral("%1:00").arg(cell.hour, 2, 10, QLatin1Char('0')),
            QString::number(cell.hours, 'f', 2)};
    rows << QStringList {};
    rows << QStringList {QStringLiteral("Customer"), QStringLiteral("Plays"), QStringLiteral("Takings (GH₵)")};
    for (const PeriodReport::Customer& customer : report.busiestCustomers)
        rows << QStringList {customer.name, QString::number(customer.plays), money(customer.amount)};
    // Unlike the sections above, this one is left out altogether when it has no rows.
    if (!report.unitemised.isEmpty()) {
        rows << QStringList {};
        rows << QStringList {QStringLiteral("Charged Before Itemising Began"), QStringLiteral("Takings (GH₵)")};
        for (const PeriodReport::Unitemised& day : report.unitemised)
            rows << QStringList {day.day, money(day.amount)};
    }
    return rows;
}

Status writeWhole(const QString& path, const QByteArray& content)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so each early
    // return leaves the older file alone.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    // A short write counts as a failure too; the error text is taken before the writing is
    // cancelled.
    if (file.write(content) != content.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Status::failure(QStringLiteral("%1 cannot be written: %2").arg(path, error));
    }
    if (!file.commit())
        return Status::failure(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    return {};
}

} // namespace velmo::reportexport
