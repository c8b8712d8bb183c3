#pragma once

#include "books/PeriodReport.h"
#include "core/Result.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace velmo {

// The report laid out on paper, for the PDF export and for printing: a first page with the hub's
// name, the period, the totals, the note on days charged before itemising began and the busiest
// customers; then the charts, two to a page; then the occupancy map (consoles by hour of the day),
// running on over as many pages as its consoles need. No widgets: the charts come as pictures.
namespace reportdocument {

struct Chart {
    QString title;
    QImage picture;
};

// Paints the report on `device` (a PDF writer, a printer) from its first page on. Returns the
// number of pages painted, or 0 when the device cannot be painted on.
int paint(QPagedPaintDevice& device, const PeriodReport& report, const QString& hubName, const QString& period,
    const QList<Chart>& charts);

// The report as a PDF document (A4), or the reason it cannot be made.
Result<QByteArray> pdf(
    const PeriodReport& report, const QString& hubName, const QString& period, const QList<Chart>& charts);

// Writes the PDF to `path` whole or not at all, like the CSV export.
Status writePdf(const QString& path, const PeriodReport& report, const QString& hubName, const QString& period,
    const QList<Chart>& charts);

// The note for days whose takings were charged before itemising began; empty when there are none.
QString unitemisedNote(const PeriodReport& report);

} // namespace reportdocument
} // namespace velmo
