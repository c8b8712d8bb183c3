/*
 * Lays a period's report out on a paged device, measuring in millimetres converted at the device's
 * resolution, so one layout serves a PDF and a printer. `paint` runs three parts in turn, the
 * first page, the charts and the occupancy map, all moving the same Pages cursor down and counting
 * pages through it. `pdf` paints into memory, and writePdf hands on the bytes once they are
 * complete, so a failed drawing never reaches the path.
 */
#include "ReportDocument.h"

#include "books/ReportExport.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace velmo::reportdocument {
namespace {

// Paper is white whatever the screen's theme: dark ink, the light theme's green for the map.
const QColor kInk(0x21, 0x21, 0x21);
const QColor kMuted(0x61, 0x61, 0x61);
const QColor kRule(0xbd, 0xbd, 0xbd);
const QColor kHeat(0x4c, 0xaf, 0x50);

QString money(double amount)
{
    return QStringLiteral("GH₵ ") + QString::number(amount, 'f', 2);
}

QString hours(qint64 seconds)
{
    // 5400 seconds read as "1.50".
    return QString::number(double(seconds) / 3600.0, 'f', 2);
}

// A cursor down the pages of the device: what does not fit below goes to the top of the next page.
class Pages {
public:
    // The scale and page size are read once, so page size, margins and resolution must be set on
    // the device before this and stay as they are. At 300 dots per inch a millimetre is 300 /
    // 25.4, about 11.8 units.
    Pages(QPagedPaintDevice& device, QPainter& painter)
        : m_device(device), m_painter(painter), m_mm(device.logicalDpiY() / 25.4), m_width(device.width()),
          m_height(device.height())
    {
    }

    double mm(double millimetres) const { return millimetres * m_mm; }
    double width() const { return m_width; }
    double spaceLeft() const { return m_height - m_y; }
    double y() const { return m_y; }
    void down(double by) { m_y += by; }
    int count() const { return m_pages; }

    void newPage()
    {
        m_device.newPage();
        ++m_pages;
        m_y = 0;
    }
    // Moves to the next page unless `height` fits below (or the page is still empty).
    void need(double height)
    {
        // Without the test for an empty page, a block taller than a page would leave a blank page
        // behind and still not fit.
        if (m_y > 0 && m_y + height > m_height)
            newPage();
    }

    void setFont(double pointSize, bool bold = false, bool italic = false)
    {
        QFont font = m_painter.font();
        font.setPointSizeF(pointSize);
        font.setBold(bold);
        font.setItalic(italic);
        m_painter.setFont(font);
    }

    // A paragraph across the page.
    void text(const QString& text, double pointSize, bool bold = false, const QColor& color = kInk, bool italic = false)
    {
        setFont(pointSize, bold, italic);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        // Measured with the font set just above, since boundingRect uses the painter's current
        // font. The paragraph moves to the next page whole, and need() may reset the cursor, so
        // the drawing rectangle is built after it.
        const QRectF used = m_painter.boundingRect(QRectF(0, 0, m_width, m_height), flags, text);
        need(used.height());
        m_painter.setPen(color);
        m_painter.drawText(QRectF(0, m_y, m_width, used.height()), flags, text);
        m_y += used.height();
    }

    // One row of a table: the cells over columns of the given shares of the width.
    void row(const QStringList& cells, const QList<double>& shares, bool heading, double height)
    {
        need(height);
        setFont(10, heading);
        m_painter.setPen(kInk);
        double x = 0;
        for (int i = 0; i < cells.size() && i < shares.size(); ++i) {
            // The shares should add up to 1 for the row to fill the width. Each cell's text keeps
            // 1 mm clear on both sides.
            const double w = shares.at(i) * m_width;
            const int align = (i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            m_painter.drawText(QRectF(x + mm(1), m_y, w - mm(2), height), align, cells.at(i));
            x += w;
        }
        m_y += height;
        // Leaves the painter with the rule's pen, which is why the text drawing here sets its own
        // pen each time.
        m_painter.setPen(QPen(kRule, mm(0.2)));
        m_painter.drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
    }

    QPainter& painter() { return m_painter; }

private:
    // Both are borrowed and must outlive this object.
    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    double m_mm;
    double m_width;
    double m_height;
    double m_y = 0;
    // Starts at 1 because the device is already on its first page when painting begins.
    int m_pages = 1;
};

void firstPage(Pages& pages, const PeriodReport& report, const QString& hubName, const QString& period)
{
    pages.text(hubName, 20, true);
    pages.text(QStringLiteral("Report for ") + period, 12, false, kMuted);
    pages.down(pages.mm(8));

    pages.text(QStringLiteral("Totals"), 14, true);
    pages.down(pages.mm(2));
    const QList<double> two {0.6, 0.4};
    const double rowHeight = pages.mm(7);
    pages.row({QStringLiteral("Takings"), money(report.takings)}, two, false, rowHeight);
    pages.row({QStringLiteral("Plays"), QString::number(report.plays)}, two, false, rowHeight);
    pages.row({QStringLiteral("Hours Sold"), hours(report.secondsSold)}, two, false, rowHeight);
    pages.row({QStringLiteral("Payments Received"), money(report.payments)}, two, false, rowHeight);
    pages.row({QStringLiteral("Credit Given"), money(report.credit)}, two, false, rowHeight);
    pages.down(pages.mm(6));

    // The note and the gap after it take up space only when there is something to tell.
    if (const QString note = unitemisedNote(report); !note.isEmpty()) {
        pages.text(note, 10, false, kMuted, true);
        pages.down(pages.mm(6));
    }

    pages.text(QStringLiteral("Busiest Customers"), 14, true);
    pages.down(pages.mm(2));
    if (report.busiestCustomers.isEmpty()) {
        pages.text(QStringLiteral("No named customer played in this period."), 10, false, kMuted);
        return;
    }
    const QList<double> three {0.5, 0.2, 0.3};
    pages.row({QStringLiteral("Customer"), QStringLiteral("Plays"), QStringLiteral("Takings")}, three, true, rowHeight);
    for (const PeriodReport::Customer& c : report.busiestCustomers)
        pages.row({c.name, QString::number(c.plays), money(c.amount)}, three, false, rowHeight);
}

// Two charts to a page, each in its half, scaled to fit and keeping its shape.
void chartPages(Pages& pages, const QList<Chart>& charts)
{
    for (int i = 0; i < charts.size(); ++i) {
        // Even positions start a page, so five charts take three pages and an empty list takes
        // none.
        if (i % 2 == 0)
            pages.newPage();
        // Space left plus position is the full page height, wherever the cursor stands. Two slots
        // and the 8 mm gap between them fill the page exactly: with 267 mm of height a slot is
        // 129.5 mm, and 129.5 + 8 + 129.5 = 267.
        const double slot = (pages.spaceLeft() + pages.y()) / 2.0 - pages.mm(4);
        const Chart& chart = charts.at(i);
        const double top = pages.y();
        pages.text(chart.title, 12, true);
        // A title that wraps takes its extra lines from the picture's room, not from the next
        // slot.
        const double room = slot - (pages.y() - top);
        if (!chart.picture.isNull() && room > 0) {
            const QSizeF size = QSizeF(chart.picture.size()).scaled(QSizeF(pages.width(), room), Qt::KeepAspectRatio);
            pages.painter().drawImage(
                QRectF(QPointF((pages.width() - size.width()) / 2, pages.y()), size), chart.picture);
        }
        // Moves past the whole room, not just the picture's height, so the second chart starts at
        // the same place whatever the first one's shape, or if it has no picture.
        pages.down(std::max(0.0, room) + pages.mm(8));
    }
}

void occupancyPages(Pages& pages, const PeriodReport& report)
{
    pages.newPage();
    pages.text(QStringLiteral("Occupancy: hours sold by console and hour of the day"), 14, true);
    pages.down(pages.mm(3));
    if (report.occupancy.isEmpty()) {
        pages.text(QStringLiteral("No play was sold in this period."), 10, false, kMuted);
        return;
    }
    QStringList consoles;
    double most = 0;
    // One pass gathers the consoles, in the order they first appear, and the busiest cell, which
    // sets the scale for the colours.
    for (const PeriodReport::Occupancy& cell : report.occupancy) {
        if (!consoles.contains(cell.console))
            consoles << cell.console;
        most = std::max(most, cell.hours);
    }
    const double rowHeight = pages.mm(6);
    const double nameWidth = pages.width() * 0.2;
    // The name column takes a fifth of the width and the 24 hours share the rest.
    const double cellWidth = (pages.width() - nameWidth) / 24.0;
    QPainter& painter = pages.painter();
    auto heading = [&] {
        // Asks for two rows so that the heading is not left alone at the foot of a page.
        pages.need(rowHeight * 2);
        pages.setFont(7, true);
        painter.setPen(kInk);
        painter.drawText(
            QRectF(0, pages.y(), nameWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Console"));
        for (int hour = 0; hour < 24; ++hour)
            painter.drawText(QRectF(nameWidth + hour * cellWidth, pages.y(), cellWidth, rowHeight), Qt::AlignCenter,
                QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
        pages.down(rowHeight);
    };
    heading();
    for (const QString& console : consoles) {
        // Checked here and not through need(), because a new page must also repeat the heading.
        if (pages.spaceLeft() < rowHeight) {
            pages.newPage();
            heading();
        }
        // Set again for each row, since the heading leaves a bold font and the line below the
        // previous row leaves its own pen.
        pages.setFont(7);
        painter.setPen(kInk);
        painter.drawText(
            QRectF(0, pages.y(), nameWidth - pages.mm(1), rowHeight), Qt::AlignLeft | Qt::AlignVCenter, console);
        // Cells may come in any order, as the list is searched for each console. The hour, 0 to
        // 23, gives the column; an hour without play stays blank.
        for (const PeriodReport::Occupancy& cell : report.occupancy) {
            if (cell.console != console || cell.hours <= 0)
                continue;
            const QRectF box(nameWidth + cell.hour * cellWidth, pages.y(), cellWidth, rowHeight);
            QColor fill = kHeat;
            // The opacity runs from 0.15 to 1, so that a cell with little play still shows. If the
            // busiest cell has 40 hours, one with 10 gets 0.15 + 0.85 × 0.25, about 0.36.
            fill.setAlphaF(float(0.15 + 0.85 * (most > 0 ? cell.hours / most : 0)));
            painter.fillRect(box.adjusted(0.5, 0.5, -0.5, -0.5), fill);
            painter.setPen(kInk);
            painter.drawText(box, Qt::AlignCenter, QString::number(cell.hours, 'f', 1));
        }
        pages.down(rowHeight);
        painter.setPen(QPen(kRule, pages.mm(0.1)));
        painter.drawLine(QPointF(0, pages.y()), QPointF(pages.width(), pages.y()));
    }
}

} // namespace

QString unitemisedNote(const PeriodReport& report)
{
    if (report.unitemised.isEmpty())
        return {};
    double total = 0;
    for (const PeriodReport::Unitemised& day : report.unitemised)
        total += day.amount;
    // The span is named by the first and last entries, so the list must come in date order.
    const QString when = report.unitemised.size() == 1
        ? QStringLiteral("on %1").arg(report.unitemised.first().day)
        : QStringLiteral("over %1 days, %2 to %3")
              .arg(report.unitemised.size())
              .arg(report.unitemised.first().day, report.unitemised.last().day);
    return QStringLiteral("%1 %2 was charged before itemising began: it is in the Sales page's totals but not in "
                          "this report.")
        .arg(money(total), when);
}

int paint(QPagedPaintDevice& device, const PeriodReport& report, const QString& hubName, const QString& period,
    const QList<Chart>& charts)
{
    QPainter painter;
    // Nothing has been painted when this fails, and 0 cannot be mistaken for a page count, which
    // is at least 1.
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Pages pages(device, painter);
    firstPage(pages, report, hubName, period);
    chartPages(pages, charts);
    occupancyPages(pages, report);
    // Ends the painting while the device still exists; for a PDF this completes the document.
    painter.end();
    return pages.count();
}

Result<QByteArray> pdf(
    const PeriodReport& report, const QString& hubName, const QString& period, const QList<Chart>& charts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in a block of its own, so it is gone before the buffer it writes to is
        // read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // Has to be set before paint(), which takes its measures from the device. A4 less the
        // margins leaves 180 by 267 mm.
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("%1: report for %2").arg(hubName, period));
        writer.setCreator(QStringLiteral("Velmo Core"));
        if (paint(writer, report, hubName, period, charts) == 0)
            return Result<QByteArray>::failure(QStringLiteral("The PDF cannot be drawn"));
    }
    return buffer.data();
}

Status writePdf(const QString& path, const PeriodReport& report, const QString& hubName, const QString& period,
    const QList<Chart>& charts)
{
    const Result<QByteArray> document = pdf(report, hubName, period, charts);
    if (!document)
        return Status::failure(document.error());
    return reportexport::writeWhole(path, document.value());
}

} // namespace velmo::reportdocument
