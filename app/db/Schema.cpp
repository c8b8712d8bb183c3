#include "Schema.h"

#include "DefaultPasswordHash.h"

#include <QRegularExpression>
#include <QSet>

namespace velmo::schema {
namespace {

ColumnDef col(const char* name, const char* type, QString defaultValue = {}, QString constraint = {})
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), std::move(defaultValue), std::move(constraint)};
}
ColumnDef idColumn() { return col("id", "INTEGER", {}, QStringLiteral("PRIMARY KEY AUTOINCREMENT")); }
ColumnDef boolColumn(const char* name, const char* defaultValue = nullptr)
{
    return col(name, "INTEGER", defaultValue ? QString::fromLatin1(defaultValue) : QString(),
               QStringLiteral("CHECK (%1 IN (0, 1))").arg(QString::fromLatin1(name)));
}

bool isKeyword(const QString& name)
{
    static const QSet<QString> keywords = {
        QStringLiteral("ADD"),    QStringLiteral("ALL"),    QStringLiteral("AND"),    QStringLiteral("AS"),
        QStringLiteral("BY"),     QStringLiteral("CHECK"),  QStringLiteral("COLUMN"), QStringLiteral("CREATE"),
        QStringLiteral("DEFAULT"), QStringLiteral("DELETE"), QStringLiteral("FROM"),  QStringLiteral("GROUP"),
        QStringLiteral("IN"),     QStringLiteral("INDEX"),  QStringLiteral("INSERT"), QStringLiteral("KEY"),
        QStringLiteral("NOT"),    QStringLiteral("NULL"),   QStringLiteral("OR"),     QStringLiteral("ORDER"),
        QStringLiteral("PRIMARY"), QStringLiteral("SELECT"), QStringLiteral("SET"),   QStringLiteral("TABLE"),
        QStringLiteral("TO"),     QStringLiteral("UPDATE"), QStringLiteral("VALUES"), QStringLiteral("WHERE")};
    return keywords.contains(name.toUpper());
}

} // namespace

QString textLiteral(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString quoteIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (plain.match(name).hasMatch() && !isKeyword(name))
        return name;
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString ColumnDef::definition() const
{
    QString text = quoteIdentifier(name) + QLatin1Char(' ') + sqlType + QStringLiteral(" NOT NULL");
    if (!defaultValue.isEmpty())
        text += QStringLiteral(" DEFAULT ") + defaultValue;
    if (!constraint.isEmpty())
        text += QLatin1Char(' ') + constraint;
    return text;
}

QString TableDef::createStatement() const
{
    QStringList defs;
    for (const ColumnDef& c : columns)
        defs << c.definition();
    QString body = defs.join(QStringLiteral(", "));
    if (!primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString& k : primaryKey)
            keys << quoteIdentifier(k);
        body += QStringLiteral(", PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(name) + QStringLiteral(" (") + body
        + QStringLiteral(");");
}

const ColumnDef* TableDef::column(QStringView columnName) const
{
    for (const ColumnDef& c : columns)
        if (c.name == columnName)
            return &c;
    return nullptr;
}

QList<TableDef> tables(const QString& timerPasswordDefault, qint64 createdAtSeconds)
{
    const QString created = QString::number(createdAtSeconds);
    const QString zeroText = QStringLiteral("'0.0'");
    const QString owingText = QStringLiteral("'00.00'");
    return {
        {QStringLiteral("console"),
         {idColumn(), col("name", "TEXT"), col("added_date", "INTEGER"), col("status", "TEXT"), col("console_type", "TEXT")},
         {}},
        {QStringLiteral("console_type"),
         {idColumn(), col("name", "TEXT"), col("added_date", "INTEGER"), col("thirty_minute", "TEXT"), col("noble", "TEXT"),
          col("uprising", "TEXT"), col("worrier", "TEXT"), col("master_chief", "TEXT"), col("predator", "TEXT"),
          col("multiplayer", "TEXT", zeroText), col("microphone", "TEXT", zeroText)},
         {}},
        {QStringLiteral("financial"), {idColumn(), col("money", "TEXT"), col("date", "TEXT")}, {}},
        {QStringLiteral("record"),
         {idColumn(), col("user", "TEXT"), col("console", "TEXT"), col("time_remaining", "INTEGER"),
          col("time_purchased", "INTEGER"), col("start_time", "INTEGER"), col("end_time", "INTEGER"),
          boolColumn("can_delete_record"), col("timer", "TEXT"), col("time_purchased_list", "TEXT"),
          boolColumn("multiplayer"), boolColumn("mic_support"), boolColumn("time_paused"), boolColumn("time_up"),
          boolColumn("money_added"), boolColumn("bonus", "0"), col("time_cost", "REAL", QStringLiteral("0.0")),
          boolColumn("deleted", "0"), col("uid", "TEXT", QStringLiteral("''")), col("photo_url", "TEXT", QStringLiteral("''"))},
         {}},
        {QStringLiteral("timer"),
         {idColumn(), col("name", "TEXT"), col("added_date", "INTEGER"), col("password", "TEXT", textLiteral(timerPasswordDefault))},
         {}},
        {QStringLiteral("user"),
         {idColumn(), col("name", "TEXT"), col("added_date", "INTEGER", created), col("play_time", "INTEGER", QStringLiteral("0")),
          col("owning", "TEXT", owingText)},
         {}},
        {QStringLiteral("online_user"),
         {col("uid", "TEXT"), col("name", "TEXT"), col("email", "TEXT"), col("photo_url", "TEXT"),
          col("added_date", "INTEGER", created), col("play_time", "INTEGER", QStringLiteral("0")),
          col("point", "INTEGER", QStringLiteral("0")), col("owning", "TEXT", owingText)},
         {QStringLiteral("uid")}},
    };
}

QList<TableDef> deskTables()
{
    return {
        {QStringLiteral("play_console_type"), {col("record_id", "INTEGER"), col("console_type", "TEXT")}, {QStringLiteral("record_id")}},
        {QStringLiteral("owed_portion"),
         {idColumn(), col("owed_at", "INTEGER"), col("record_id", "INTEGER"), col("console", "TEXT"), col("console_type", "TEXT"),
          col("user", "TEXT"), col("portion", "INTEGER"), boolColumn("multiplayer"), boolColumn("mic_support"),
          col("reason", "TEXT", QStringLiteral("''")), col("charged_at", "INTEGER", QStringLiteral("0")),
          col("charged_amount", "REAL", QStringLiteral("0.0"))},
         {}},
        // The owner's books. Every charge that adds to a day's sales entry, itemised in the same
        // transaction: `day` is the sales entry's date text, `portion_seconds` the play time charged,
        // `shift_id` the shift current then (0 when none).
        {QStringLiteral("charge_item"),
         {idColumn(), col("charged_at", "INTEGER"), col("day", "TEXT"), col("record_id", "INTEGER"), col("console", "TEXT"),
          col("console_type", "TEXT"), col("user", "TEXT"), col("attendant", "TEXT"), col("portion_seconds", "INTEGER"),
          col("amount", "REAL"), col("kind", "TEXT"), col("shift_id", "INTEGER", QStringLiteral("0"))},
         {}},
        // Every change of a local customer's balance, with the balance texts before and after, and
        // the shift current then.
        {QStringLiteral("balance_change"),
         {idColumn(), col("changed_at", "INTEGER"), col("customer_id", "INTEGER"), col("customer", "TEXT"),
          col("attendant", "TEXT"), col("kind", "TEXT"), col("amount", "REAL"), col("balance_before", "TEXT"),
          col("balance_after", "TEXT"), col("shift_id", "INTEGER", QStringLiteral("0"))},
         {}},
        // An attendant's turn at the desk, from `opened_at` to `ended_at` (0 while it is the desk's
        // current shift); it is closed once its drawer is counted (`closed_at` 0 until then).
        {QStringLiteral("shift"),
         {idColumn(), col("attendant_id", "INTEGER"), col("attendant", "TEXT"), col("opened_at", "INTEGER"),
          col("opening_float", "REAL"), col("ended_at", "INTEGER", QStringLiteral("0")),
          col("closed_at", "INTEGER", QStringLiteral("0")), col("counted_cash", "REAL", QStringLiteral("0.0"))},
         {}},
        // The owner's reports over whole past days and months, summed once and kept: the instants
        // covered [`from_utc`, `until_utc`), the local time zone they were summed in, and the sums
        // (`data`, the books' own form). `claim` is non-zero while a reader sums the part: the
        // triggers drop the row if the books change meanwhile, and the reader then keeps nothing.
        {QStringLiteral("report_partial"),
         {col("from_utc", "INTEGER"), col("until_utc", "INTEGER"), col("zone", "TEXT"),
          col("claim", "INTEGER", QStringLiteral("0")), col("data", "BLOB", QStringLiteral("x''"))},
         {QStringLiteral("from_utc"), QStringLiteral("until_utc")}},
    };
}

QList<TableDef> buildTables(qint64 createdAtSeconds)
{
    return tables(QString::fromLatin1(build::kDefaultTimerPasswordHash), createdAtSeconds);
}

const TableDef& buildTable(QStringView name)
{
    // Column lists and defaults other than the creation instant; used to validate inserts.
    static const QList<TableDef> all = buildTables(0);
    for (const TableDef& t : all)
        if (t.name == name)
            return t;
    qFatal("Unknown table %s", qPrintable(name.toString()));
}

QString addColumnStatement(const TableDef& table, QStringView column)
{
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(table.name) + QStringLiteral(" ADD COLUMN ")
        + table.column(column)->definition() + QLatin1Char(';');
}

UpgradeStep upgradeStep(int fromVersion)
{
    switch (fromVersion) {
    case 2:
        return {{QStringLiteral("online_user")},
                {{QStringLiteral("record"), QStringLiteral("bonus")},
                 {QStringLiteral("record"), QStringLiteral("deleted")},
                 {QStringLiteral("record"), QStringLiteral("uid")},
                 {QStringLiteral("record"), QStringLiteral("photo_url")},
                 {QStringLiteral("console_type"), QStringLiteral("microphone")},
                 {QStringLiteral("console_type"), QStringLiteral("multiplayer")}}};
    case 3:
        return {{}, {{QStringLiteral("timer"), QStringLiteral("password")}}};
    case 4:
        return {{}, {{QStringLiteral("record"), QStringLiteral("time_cost")}}};
    case 5:
        return {{QStringLiteral("play_console_type"), QStringLiteral("owed_portion")}, {}};
    case 6:
        return {{QStringLiteral("charge_item"), QStringLiteral("balance_change"), QStringLiteral("shift")}, {}};
    case 7:
        return {{QStringLiteral("report_partial")}, {}};
    default:
        return {};
    }
}

QStringList upgradeStatements(int fromVersion, const QList<TableDef>& tables)
{
    const QList<TableDef> desk = deskTables();
    auto table = [&](QStringView name) -> const TableDef& {
        for (const QList<TableDef>* list : {&tables, &desk})
            for (const TableDef& t : *list)
                if (t.name == name)
                    return t;
        qFatal("Unknown table");
    };
    const UpgradeStep step = upgradeStep(fromVersion);
    QStringList statements;
    for (const QString& created : step.tables)
        statements << table(created).createStatement();
    for (const auto& [tableName, column] : step.columns)
        statements << addColumnStatement(table(tableName), column);
    // The plays running or paused at the upgrade keep the type of the console they are on.
    if (fromVersion == 5)
        statements << QStringLiteral(
            "INSERT OR IGNORE INTO play_console_type (record_id, console_type) "
            "SELECT r.id, (SELECT c.console_type FROM console AS c WHERE c.name = r.console ORDER BY c.id LIMIT 1) AS t "
            "FROM record AS r WHERE r.time_up = 0 AND r.deleted = 0 AND t IS NOT NULL;");
    return statements;
}

QHash<QString, QStringList> columnsAtVersion(int version)
{
    QHash<QString, QStringList> columns;
    for (const TableDef& t : buildTables(0) + deskTables()) {
        QStringList names;
        for (const ColumnDef& c : t.columns)
            names << c.name;
        columns.insert(t.name, names);
    }
    for (int v = version; v < kVersion; ++v) {
        const UpgradeStep step = upgradeStep(v);
        for (const QString& created : step.tables)
            columns.remove(created);
        for (const auto& [tableName, column] : step.columns)
            columns[tableName].removeAll(column);
    }
    return columns;
}

bool versionOneCanBeUpgraded(const QHash<QString, QStringList>& fileColumns)
{
    auto sameColumns = [](QStringList a, QStringList b) {
        a.sort();
        b.sort();
        return a == b;
    };
    QHash<QString, QStringList> expected = columnsAtVersion(2);
    // The version-2 step creates `online_user` only if it is missing, so one already there must have
    // the form the program reads.
    const QString onlineUser = QStringLiteral("online_user");
    if (fileColumns.contains(onlineUser))
        expected.insert(onlineUser, columnsAtVersion(kVersion).value(onlineUser));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!fileColumns.contains(it.key()) || !sameColumns(fileColumns.value(it.key()), it.value()))
            return false;
    return true;
}

QStringList missingFrom(const QHash<QString, QStringList>& fileColumns)
{
    QStringList missing;
    for (const TableDef& table : buildTables(0) + deskTables()) {
        const auto found = fileColumns.constFind(table.name);
        if (found == fileColumns.cend()) {
            missing << QStringLiteral("table %1").arg(table.name);
            continue;
        }
        for (const ColumnDef& column : table.columns)
            if (!found->contains(column.name))
                missing << QStringLiteral("column %1 of table %2").arg(column.name, table.name);
    }
    return missing;
}

QStringList indexStatements()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_running_by_end ON record (end_time) "
                       "WHERE time_paused = 0 AND time_up = 0 AND deleted = 0;"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_paused_by_end ON record (end_time) WHERE time_paused = 1;"),
        // The records page's orders, partial like the page, which never lists deleted records. Each
        // order is the column in either direction, then the newest start, then the highest id; an
        // index read forwards or backwards gives one direction of each of its columns together, so
        // a column needs one index for each direction of its own. The name rides along at the end,
        // so a search that walks an order tests names in the index alone.
        // These replace earlier indexes that ended in the start alone (upwards) or in the name.
        QStringLiteral("DROP INDEX IF EXISTS record_kept_by_start;"),
        QStringLiteral("DROP INDEX IF EXISTS record_kept_by_start_user;"),
        QStringLiteral("DROP INDEX IF EXISTS record_kept_by_console;"),
        QStringLiteral("DROP INDEX IF EXISTS record_kept_by_timer;"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS record_kept_by_start_id ON record (start_time, id, user) WHERE deleted = 0;"),
        // Names downwards (read backwards); it also steps a search from one name to the next.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS record_kept_by_user ON record (user, start_time) WHERE deleted = 0;"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_kept_by_user_up "
                       "ON record (user, start_time DESC, id DESC) WHERE deleted = 0;"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_kept_by_console_down "
                       "ON record (console, start_time, id, user) WHERE deleted = 0;"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_kept_by_console_up "
                       "ON record (console, start_time DESC, id DESC, user) WHERE deleted = 0;"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_kept_by_timer_down "
                       "ON record (timer, start_time, id, user) WHERE deleted = 0;"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_kept_by_timer_up "
                       "ON record (timer, start_time DESC, id DESC, user) WHERE deleted = 0;"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_deleted_by_end ON record (end_time) WHERE deleted = 1;"),
        // The deleted records' list shows the latest starts first.
        QStringLiteral("CREATE INDEX IF NOT EXISTS record_deleted_by_start ON record (start_time) WHERE deleted = 1;"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS financial_by_date ON financial (date);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS console_by_name ON console (name);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS console_type_by_name ON console_type (name);"),
        // The owed portions still to be charged, oldest first.
        QStringLiteral("CREATE INDEX IF NOT EXISTS owed_portion_uncharged ON owed_portion (owed_at) WHERE charged_at = 0;"),
        // The books read charges by period and by play, balance changes by period and by customer.
        QStringLiteral("CREATE INDEX IF NOT EXISTS charge_item_by_time ON charge_item (charged_at);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS charge_item_by_record ON charge_item (record_id);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS balance_change_by_time ON balance_change (changed_at);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS balance_change_by_customer ON balance_change (customer_id, changed_at);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS charge_item_by_shift ON charge_item (shift_id);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS balance_change_by_shift ON balance_change (shift_id);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS shift_by_opening ON shift (opened_at);"),
        // The current shift, looked up by every charge and balance change.
        QStringLiteral("CREATE INDEX IF NOT EXISTS shift_current ON shift (id) WHERE ended_at = 0;"),
    };
}

QStringList triggerNames()
{
    return {QStringLiteral("report_partial_charge_added"), QStringLiteral("report_partial_charge_changed"),
        QStringLiteral("report_partial_charge_deleted"), QStringLiteral("report_partial_balance_added"),
        QStringLiteral("report_partial_balance_changed"), QStringLiteral("report_partial_balance_deleted")};
}

QStringList triggerStatements()
{
    // The parts holding an instant start at most the longest part's length before it.
    const QString longest = QString::number(kLongestReportPartSeconds);
    auto at = [&](const QString& instant) {
        return QStringLiteral("DELETE FROM report_partial WHERE from_utc <= %1 AND from_utc > %1 - %2 "
                              "AND until_utc > %1;")
            .arg(instant, longest);
    };
    auto ofPlay = [&](const QString& record) {
        return QStringLiteral("DELETE FROM report_partial WHERE rowid IN (SELECT p.rowid FROM charge_item AS c, "
                              "report_partial AS p WHERE c.record_id = %1 AND p.from_utc <= c.charged_at "
                              "AND p.from_utc > c.charged_at - %2 AND p.until_utc > c.charged_at);")
            .arg(record, longest);
    };
    const QStringList names = triggerNames();
    auto trigger = [](const QString& name, const char* event, const char* table, const QString& body) {
        return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN %4 END;")
            .arg(name, QLatin1String(event), QLatin1String(table), body);
    };
    return {
        // The new row is in the table already: the play's charges include it.
        trigger(names.at(0), "INSERT", "charge_item", ofPlay(QStringLiteral("NEW.record_id"))),
        trigger(names.at(1), "UPDATE", "charge_item",
            at(QStringLiteral("OLD.charged_at")) + QLatin1Char(' ') + ofPlay(QStringLiteral("OLD.record_id"))
                + QLatin1Char(' ') + ofPlay(QStringLiteral("NEW.record_id"))),
        trigger(names.at(2), "DELETE", "charge_item",
            at(QStringLiteral("OLD.charged_at")) + QLatin1Char(' ') + ofPlay(QStringLiteral("OLD.record_id"))),
        trigger(names.at(3), "INSERT", "balance_change", at(QStringLiteral("NEW.changed_at"))),
        trigger(names.at(4), "UPDATE", "balance_change",
            at(QStringLiteral("OLD.changed_at")) + QLatin1Char(' ') + at(QStringLiteral("NEW.changed_at"))),
        trigger(names.at(5), "DELETE", "balance_change", at(QStringLiteral("OLD.changed_at"))),
    };
}

} // namespace velmo::schema
