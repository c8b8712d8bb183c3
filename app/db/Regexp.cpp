#include "Regexp.h"

#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <optional>

namespace velmo {
namespace {

constexpr int kCaseSensitive = 1;

// A pattern with runaway backtracking, such as (a+)+$ against a long name, must not freeze a list
// or keep the reading connection busy. The bounds count the work of the search engine (PCRE2's
// match steps), never time, so the same pattern over the same rows is always accepted or always
// refused, however busy the machine is:
// - every match first runs with a limit of kFreeSteps; ordinary patterns finish well within it and
//   cost the statement nothing, however many rows a search reads;
// - a match that needs more runs again with a limit of kMatchLimit, and a pattern that needs more
//   than that fails the query;
// - each such costly match is charged kMatchLimit steps to the run of the statement, which may
//   spend at most kStatementBudget of them.
// A pattern that reaches a bound fails the query, as an invalid one does, and lists show no rows.
constexpr int kFreeSteps = 1'000;
constexpr int kMatchLimit = 10'000;
constexpr int kDepthLimit = 1'000;
constexpr qint64 kStatementBudget = 1'000'000;

// The limits go in front of the pattern as start-of-pattern settings of the engine (PCRE2); a
// pattern that brings settings of its own there could lift them again, so such a pattern is refused.
const QString kInvalid = QStringLiteral("Invalid regular expression: ");
const QString kTooCostly = QStringLiteral("The search pattern is too costly to match; try a simpler one");

QString limits(int steps)
{
    return QStringLiteral("(*LIMIT_MATCH=%1)(*LIMIT_DEPTH=%2)").arg(steps).arg(kDepthLimit);
}

QString textArg(sqlite3_value* v)
{
    const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(v));
    return data ? QString::fromUtf16(data, sqlite3_value_bytes16(v) / 2) : QString();
}

// One pattern compiled with either limit, with the steps its costly matches have been charged in
// this run of the statement.
struct BoundedPattern {
    QRegularExpression cheap;
    QRegularExpression full;
    qint64 charged = 0;

    // The match of `subject`, or nothing when it costs too much (alone, or with the statement's
    // earlier costly matches).
    std::optional<bool> matches(const QString& subject)
    {
        const QRegularExpressionMatch first = cheap.match(subject);
        // A match that ran into the engine's limit is not valid, rather than not matching.
        if (first.isValid())
            return first.hasMatch();
        charged += kMatchLimit;
        if (charged > kStatementBudget)
            return std::nullopt;
        const QRegularExpressionMatch second = full.match(subject);
        if (!second.isValid())
            return std::nullopt;
        return second.hasMatch();
    }
};

// The pattern compiled with either limit in front, or the reason it cannot be used.
QString compile(const QString& pattern, int flags, BoundedPattern& bounded)
{
    const QRegularExpression::PatternOptions options = (flags & kCaseSensitive)
        ? QRegularExpression::NoPatternOption
        : QRegularExpression::CaseInsensitiveOption;
    // Checked on its own first, so that the limits in front change nothing about what is valid.
    const QRegularExpression plain(pattern, options);
    if (!plain.isValid())
        return kInvalid + plain.errorString();
    if (pattern.startsWith(QLatin1String("(*")))
        return kInvalid + QStringLiteral("settings of the search engine are not allowed");
    bounded.cheap = QRegularExpression(limits(kFreeSteps) + pattern, options);
    bounded.full = QRegularExpression(limits(kMatchLimit) + pattern, options);
    for (const QRegularExpression* re : {&bounded.cheap, &bounded.full})
        if (!re->isValid())
            return kInvalid + re->errorString();
    return {};
}

void tooCostly(sqlite3_context* ctx)
{
    static const QByteArray message = kTooCostly.toUtf8();
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

void regexpFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int flags = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    // The compiled pattern is kept with the statement for as long as the pattern argument is constant;
    // SQLite drops it when the statement is reset, so the budget starts again with every run.
    auto* bounded = static_cast<BoundedPattern*>(sqlite3_get_auxdata(ctx, 0));
    std::optional<BoundedPattern> once; // for when SQLite does not keep the pattern
    if (!bounded) {
        BoundedPattern made;
        if (const QString problem = compile(textArg(argv[0]), flags, made); !problem.isEmpty()) {
            const QByteArray message = problem.toUtf8();
            sqlite3_result_error(ctx, message.constData(), int(message.size()));
            return;
        }
        sqlite3_set_auxdata(ctx, 0, new BoundedPattern(made), [](void* p) { delete static_cast<BoundedPattern*>(p); });
        bounded = static_cast<BoundedPattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!bounded)
            bounded = &once.emplace(std::move(made));
    }
    const std::optional<bool> matched = bounded->matches(textArg(argv[1]));
    if (!matched) {
        tooCostly(ctx);
        return;
    }
    sqlite3_result_int(ctx, *matched ? 1 : 0);
}

} // namespace

void registerRegexp(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "regexp", 2, flags, nullptr, regexpFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "regexp", 3, flags, nullptr, regexpFunction, nullptr, nullptr, nullptr);
}

bool isSearchPatternError(const QString& error)
{
    return error.startsWith(kInvalid) || error.startsWith(kTooCostly);
}

} // namespace velmo
