#include "Regexp.h"

#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

namespace velmo {
namespace {

constexpr int kCaseSensitive = 1;

QString textArg(sqlite3_value* v)
{
    const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(v));
    return data ? QString::fromUtf16(data, sqlite3_value_bytes16(v) / 2) : QString();
}

void regexpFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int flags = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    // The compiled pattern is kept with the statement for as long as the pattern argument is constant.
    auto* re = static_cast<QRegularExpression*>(sqlite3_get_auxdata(ctx, 0));
    if (!re) {
        re = new QRegularExpression(textArg(argv[0]), (flags & kCaseSensitive)
                                                          ? QRegularExpression::NoPatternOption
                                                          : QRegularExpression::CaseInsensitiveOption);
        if (!re->isValid()) {
            const QByteArray message = QStringLiteral("Invalid regular expression: %1").arg(re->errorString()).toUtf8();
            delete re;
            sqlite3_result_error(ctx, message.constData(), int(message.size()));
            return;
        }
        sqlite3_set_auxdata(ctx, 0, re, [](void* p) { delete static_cast<QRegularExpression*>(p); });
        re = static_cast<QRegularExpression*>(sqlite3_get_auxdata(ctx, 0));
        if (!re) { // SQLite may drop auxiliary data at once; fall back to a one-off match
            QRegularExpression once(textArg(argv[0]), (flags & kCaseSensitive) ? QRegularExpression::NoPatternOption
                                                                               : QRegularExpression::CaseInsensitiveOption);
            sqlite3_result_int(ctx, once.match(textArg(argv[1])).hasMatch() ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, re->match(textArg(argv[1])).hasMatch() ? 1 : 0);
}

} // namespace

void registerRegexp(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "regexp", 2, flags, nullptr, regexpFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "regexp", 3, flags, nullptr, regexpFunction, nullptr, nullptr, nullptr);
}

} // namespace velmo
