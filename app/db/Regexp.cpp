#include "Regexp.h"

#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

#include <time.h>

namespace velmo {
namespace {

constexpr int kCaseSensitive = 1;

// Searches run on the UI thread at every keystroke, so a pattern with runaway backtracking, such as
// (a+)+$ against a long name, must not freeze the window. Two bounds keep every search short:
// - each match may take at most kMatchLimit steps of the engine (well under a millisecond);
// - what matches take beyond kAllowanceNs each (measured over blocks of kBlock matches) may add
//   up to kStatementBudgetNs in one run of a statement.
// A pattern that reaches either bound fails the query, as an invalid one does, and lists show no rows.
// Ordinary patterns cost well under a microsecond per name and never count against the budget,
// however many rows a search reads; the time is the thread's processor time, so a busy machine does not
// turn a plain search into a refused one.
constexpr int kMatchLimit = 10'000;
constexpr int kDepthLimit = 1'000;
constexpr int kBlock = 16;
constexpr qint64 kAllowanceNs = 4'000;
constexpr qint64 kStatementBudgetNs = 50'000'000;

qint64 threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The limits go in front of the pattern as start-of-pattern settings of the engine (PCRE2); a
// pattern that brings settings of its own there could lift them again, so such a pattern is refused.
const QString kInvalid = QStringLiteral("Invalid regular expression: ");
const QString kTooCostly = QStringLiteral("The search pattern is too costly to match; try a simpler one");

const QString kLimits = QStringLiteral("(*LIMIT_MATCH=%1)(*LIMIT_DEPTH=%2)").arg(kMatchLimit).arg(kDepthLimit);

QString textArg(sqlite3_value* v)
{
    const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(v));
    return data ? QString::fromUtf16(data, sqlite3_value_bytes16(v) / 2) : QString();
}

// One compiled pattern with what its matches have taken beyond their allowance in this run of the
// statement.
struct BoundedPattern {
    QRegularExpression re;
    qint64 blockStartNs = 0;
    int inBlock = 0;
    qint64 costlyNs = 0;

    // Counts one more match; false once costly matches have used up the statement's budget.
    bool withinBudget()
    {
        if (++inBlock < kBlock)
            return true;
        const qint64 now = threadCpuNs();
        costlyNs += std::max<qint64>(0, now - blockStartNs - kBlock * kAllowanceNs);
        inBlock = 0;
        blockStartNs = now;
        return costlyNs <= kStatementBudgetNs;
    }
};

// The pattern compiled with the limits in front, or the reason it cannot be used.
QString compile(const QString& pattern, int flags, QRegularExpression& re)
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
    re = QRegularExpression(kLimits + pattern, options);
    if (!re.isValid())
        return kInvalid + re.errorString();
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
    // SQLite drops it when the statement is reset, so the time budget starts again with every run.
    auto* bounded = static_cast<BoundedPattern*>(sqlite3_get_auxdata(ctx, 0));
    std::optional<BoundedPattern> once; // for when SQLite does not keep the pattern
    if (!bounded) {
        QRegularExpression re;
        if (const QString problem = compile(textArg(argv[0]), flags, re); !problem.isEmpty()) {
            const QByteArray message = problem.toUtf8();
            sqlite3_result_error(ctx, message.constData(), int(message.size()));
            return;
        }
        sqlite3_set_auxdata(ctx, 0, new BoundedPattern{re, threadCpuNs()},
                            [](void* p) { delete static_cast<BoundedPattern*>(p); });
        bounded = static_cast<BoundedPattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!bounded)
            bounded = &once.emplace(BoundedPattern{re, threadCpuNs()});
    }
    const QRegularExpressionMatch match = bounded->re.match(textArg(argv[1]));
    // A match that ran into the engine's limits is not valid, rather than not matching.
    if (!match.isValid() || !bounded->withinBudget()) {
        tooCostly(ctx);
        return;
    }
    sqlite3_result_int(ctx, match.hasMatch() ? 1 : 0);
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
