#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace velmo::schema {

inline constexpr int kVersion = 8;

// The longest stretch of time a stored part of a report covers (a month and a little more), so
// that the part holding an instant is found among those starting shortly before it.
inline constexpr qint64 kLongestReportPartSeconds = 40 * 86400;

struct ColumnDef {
    QString name;
    QString sqlType;      // "INTEGER", "TEXT", "REAL"
    QString defaultValue; // SQL literal, empty when the column has no default
    QString constraint;   // "PRIMARY KEY AUTOINCREMENT", "CHECK (...)" or empty
    bool autoIncrement() const { return constraint.contains(QLatin1String("AUTOINCREMENT")); }
    // The column may be left out of an insert.
    bool optionalOnInsert() const { return !defaultValue.isEmpty() || autoIncrement(); }
    QString definition() const;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey; // only for tables without an auto-increment column
    QString createStatement() const;
    const ColumnDef* column(QStringView name) const;
};

// The seven tables in creation order. `timerPasswordDefault` is the stored form of the default
// attendant password; `createdAtSeconds` is the moment the tables are created, the default of the
// customers' `added_date`.
QList<TableDef> tables(const QString& timerPasswordDefault, qint64 createdAtSeconds);

// The desk's own tables, added by version 6 beside the seven: `play_console_type` (the console type
// each running or paused play was sold on, by record id, so a play whose console was deleted is
// still priced) and `owed_portion` (portions of play that could not be charged when they were
// due, kept until they are charged); and by version 7 the owner's books: `charge_item` (every
// charge itemised), `balance_change` (every change of a customer's balance) and `shift`; and by
// version 8 `report_partial`: the owner's reports over past days and months, kept summed.
QList<TableDef> deskTables();

// The table definitions of this build (the default attendant password of the build settings).
QList<TableDef> buildTables(qint64 createdAtSeconds);
const TableDef& buildTable(QStringView name);

QString textLiteral(const QString& text);
QString quoteIdentifier(const QString& name);
QString addColumnStatement(const TableDef& table, QStringView column);

// What one upgrade step adds, by the version it starts from: whole tables, then columns (table,
// column), each in the order they are added. Nothing for versions without a step (1, 8 and above).
struct UpgradeStep {
    QStringList tables;
    QList<std::pair<QString, QString>> columns;
};
UpgradeStep upgradeStep(int fromVersion);

// Statements of one upgrade step, by the version found in the file (none for 1 and 8). The
// steps from 5, 6 and 7 only add the desk's tables (the one from 5 also fills the play types of the
// plays running or paused then): every table, column, index and row before them stays as it was.
QStringList upgradeStatements(int fromVersion, const QList<TableDef>& tables);

// The column names of every table at a schema version from 2 to 8: the current tables without what
// the later upgrade steps add. Tables that did not exist yet are left out.
QHash<QString, QStringList> columnsAtVersion(int version);

// Whether a file of version 1, whose tables and their columns are given, can be upgraded as if it
// were of version 2: every table of version 2 is there with exactly its columns of version 2, and a
// table `online_user`, which the version-2 step would create, is missing or has its current form.
// Other tables do not matter.
bool versionOneCanBeUpgraded(const QHash<QString, QStringList>& fileColumns);

// What the file's tables (name to column names) lack of the current schema (the seven and the
// desk's own): "table x" and
// "column y of table x", in schema order. Empty when every table and column is there.
QStringList missingFrom(const QHash<QString, QStringList>& fileColumns);

// Indexes for the columns that the lists filter and sort on; they do not change the tables.
QStringList indexStatements();

// Triggers that drop every stored part of a report that a write of the books makes wrong: a charge
// or balance change written, changed or deleted at an instant the part covers, and any part
// holding another charge of the same play (the part's list of plays charged beyond it changes).
// They run inside the write's own transaction, whoever writes.
QStringList triggerStatements();
// Their names, for readers that trust the stored parts only while the triggers are there.
QStringList triggerNames();

} // namespace velmo::schema
