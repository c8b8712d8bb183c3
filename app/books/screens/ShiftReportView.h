#pragma once

#include "books/ShiftReport.h"

#include <QWidget>

class QFormLayout;
class QLabel;
class QTableWidget;

namespace velmo {

// A shift's report: when it ran, its totals, the cash its drawer should hold against the cash
// counted (the difference stands out when it is not zero), and its takings by console and by hour.
class ShiftReportView final : public QWidget {
    Q_OBJECT
public:
    explicit ShiftReportView(QWidget* parent = nullptr);

    void showReport(const ShiftReport& report);

    // The shown value of a line ("Takings", "Expected Cash", "Difference"...), for tests.
    QString value(const QString& line) const;
    QLabel* differenceLabel() const { return m_difference; }
    QTableWidget* byConsole() const { return m_byConsole; }
    QTableWidget* byHour() const { return m_byHour; }

    // "GH₵ 12.50".
    static QString money(double amount);

private:
    QLabel* addLine(const QString& line);

    QFormLayout* m_lines;
    QHash<QString, QLabel*> m_values;
    QLabel* m_difference;
    QTableWidget* m_byConsole;
    QTableWidget* m_byHour;
};

} // namespace velmo
