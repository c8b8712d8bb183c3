#pragma once

#include "books/PeriodReport.h"
#include "core/Result.h"
#include "db/ReadWorker.h"
#include "shell/ShellPage.h"
#include "theme/Theme.h"

#include <QDate>
#include <QHash>

#include <functional>
#include <optional>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace velmo {

// The owner's reports over a period (today, this week, this month, or a picked range): totals,
// charts of takings per day, console, console type and attendant, the occupancy of each console by
// hour of the day, the busiest customers; exported to CSV or PDF, or printed. The report is read
// on the reading connection off the UI thread, again after every write to the books; a new period
// cancels the read before it.
class ReportsPage final : public ShellPage {
    Q_OBJECT
public:
    explicit ReportsPage(AppContext& ctx, QWidget* parent = nullptr);
    ~ReportsPage() override;

    // The period picked now, first and last day.
    std::pair<QDate, QDate> period() const;
    // Reads the report of the period picked now; the one shown stays until the answer comes.
    void readReport();

private:
    void answer(quint64 generation, std::pair<QDate, QDate> days, const Result<PeriodReport>& result);
    void showReport(const PeriodReport& report);
    void say(const QString& text, bool warning);
    void exportCsv();
    void exportPdf();
    // Asks where to save the shown report (titled `title`, a `suffix` file offered with `filter`)
    // and writes it there with `write`, saying on the page and in a toast how it went.
    void exportTo(const QString& title, const QString& suffix, const QString& filter,
        std::function<Status(const QString& path, const PeriodReport& report)> write);
    void print();
    QString hubName() const;
    QString periodText() const;
    QString suggestedPath(const QString& extension) const;

    Theme m_theme;
    QComboBox* m_periodPicker;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPushButton* m_exportCsv;
    QPushButton* m_exportPdf;
    QPushButton* m_print;
    QLabel* m_message;
    QLabel* m_periodLabel;
    QHash<QString, QLabel*> m_totals;
    QLabel* m_note;
    QList<QChartView*> m_charts;
    QTableWidget* m_occupancy;
    QTableWidget* m_customers;

    std::optional<PeriodReport> m_shown;
    std::pair<QDate, QDate> m_shownPeriod;
    ReadWorker::CancelFlag m_running;
    quint64 m_generation = 0;
    bool m_readPending = false;
};

} // namespace velmo
