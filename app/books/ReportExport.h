#pragma once

#include "PeriodReport.h"
#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace velmo::reportexport {

// A table as CSV (RFC 4180): UTF-8 with a byte-order mark (so spreadsheets read "GH₵" right),
// CRLF line ends, fields with a comma, quote or line break quoted with their quotes doubled. A text
// that a spreadsheet would run as a formula (starting with =, +, -, @, tab or CR, and not a plain
// number) is written with a leading apostrophe, so names typed at the desk stay text.
QByteArray csv(const QList<QStringList>& rows);

// The report as rows of sections: a title line with the hub's name and the period, the totals,
// then each breakdown under its own heading, separated by empty lines.
QList<QStringList> rowsOf(const PeriodReport& report, const QString& hubName);

// Writes `content` to `path` whole or not at all: a folder that cannot be written or a full disk
// leaves no file (and an older file of that name as it was), and says why.
Status writeWhole(const QString& path, const QByteArray& content);

} // namespace velmo::reportexport
