#pragma once

#include "books/PeriodReport.h"

#include <QImage>
#include <QSize>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace velmo {

class Theme;

// The report's charts: takings as bars over labels (days, consoles, console types, attendants), in
// the colours of the program's theme.
namespace reportcharts {

// A new bar chart of `shares` titled `title`; each day label ("December 14, 2026") reads short
// ("14 Dec") when `days` is set.
QChart* barChart(const QString& title, const QList<PeriodReport::Share>& shares, const Theme& theme, bool days = false);

// Gives `chart` the colours of `theme`: its background, texts, grid and bars.
void applyTheme(QChart* chart, const Theme& theme);

// `chart` drawn alone at `size` (it is taken and deleted): for the PDF and the printer.
QImage picture(QChart* chart, QSize size);

} // namespace reportcharts
} // namespace velmo
