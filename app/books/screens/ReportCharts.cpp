/*
 * Builds bar charts with Qt Charts, colours them from the theme and draws them into images.
 * barChart fills a chart with its series and axes before it calls applyTheme, which colours what
 * the chart already holds. The new chart has no parent, so it belongs to the caller until
 * `picture` takes it; after that call the pointer is dead.
 */
#include "ReportCharts.h"

#include "theme/Theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

namespace velmo::reportcharts {
namespace {

QString shortDay(const QString& day)
{
    // A fixed locale reads and writes the month names, so the result does not hang on the
    // machine's language. Text that is not such a date is returned as it came.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate date = english.toDate(day, QStringLiteral("MMMM d, yyyy"));
    return date.isValid() ? english.toString(date, QStringLiteral("d MMM")) : day;
}

} // namespace

QChart* barChart(const QString& title, const QList<PeriodReport::Share>& shares, const Theme& theme, bool days)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    // An animated chart drawn straight after it is built could be caught with its bars half grown.
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* set = new QBarSet(QStringLiteral("Takings (GH₵)"));
    QStringList labels;
    double most = 0;
    for (const PeriodReport::Share& share : shares) {
        *set << share.amount;
        labels << (days ? shortDay(share.label) : share.label);
        most = std::max(most, share.amount);
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // Leaves a tenth of headroom above the tallest bar: 200 gives a top of 220. With no takings
    // the top is 1, as a range from 0 to 0 has no height.
    values->setRange(0, most > 0 ? most * 1.1 : 1.0);
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setTitleText(QStringLiteral("GH₵"));
    chart->addAxis(values, Qt::AlignLeft);
    // attachAxis needs both the series and the axis to be in the chart already.
    series->attachAxis(values);
    applyTheme(chart, theme);
    // Many names side by side: a smaller type, so fewer are cut short.
    if (labels.size() > 4) {
        QFont small = categories->labelsFont();
        small.setPointSizeF(7.5);
        categories->setLabelsFont(small);
    }
    return chart;
}

void applyTheme(QChart* chart, const Theme& theme)
{
    // Must come first: setTheme overwrites the brushes, fonts and colours set before it.
    chart->setTheme(theme.dark() ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundBrush(theme.surface());
    chart->setBackgroundPen(QPen(theme.border()));
    chart->setBackgroundRoundness(8);
    chart->setTitleBrush(theme.text());
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(11);
    chart->setTitleFont(titleFont);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsBrush(theme.text());
        axis->setTitleBrush(theme.mutedText());
        axis->setGridLineColor(theme.border());
        axis->setLinePenColor(theme.border());
        axis->setMinorGridLineColor(theme.border());
    }
    for (QAbstractSeries* series : chart->series())
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            for (QBarSet* set : bars->barSets()) {
                set->setColor(theme.primary());
                set->setBorderColor(theme.primary());
            }
}

QImage picture(QChart* chart, QSize size)
{
    // Laid out at its size in a scene of its own (which deletes it), then drawn.
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    // Layouts are normally worked out later, from the event loop; the drawing below happens at
    // once and needs the final positions now.
    if (QGraphicsLayout* layout = chart->layout())
        layout->activate();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the chart's rounded corners leave some of them
    // uncovered.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(image.rect()), chart->geometry());
    painter.end();
    return image;
}

} // namespace velmo::reportcharts
