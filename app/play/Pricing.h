#pragma once

#include "PackageSet.h"
#include "core/Result.h"

#include <QString>

namespace velmo {

class LocalDatabase;
struct ConsoleTypeData;

// Prices a purchased duration from the price columns of a console type: a half-hour step, a
// package or hourly price for the whole hours, then the multiplayer and microphone factors.
// Reads the console type on every call, so a price changed a moment ago applies at once.
class Pricing {
public:
    Pricing(LocalDatabase& db, const AccountProvider& account, QString specialUid = specialAccountUid());

    // Price in GH₵ of `hours` h `minutes` min on `consoleType`. 0 when no console type has that
    // name; "Invalid double" when a price text it needs is not a number; "User signed out" when no
    // hub account is signed in.
    Result<double> price(int hours, int minutes, const QString& consoleType, bool multiplayer, bool micSupport) const;

    // The same with the type row already read.
    static Result<double> price(int hours, int minutes, const ConsoleTypeData& type, PackageSet set, bool multiplayer,
                                bool micSupport);

    // Minutes brought to the half-hour step: 0 stays 0, 1-30 gives 30, 31-59 gives 60.
    static int steppedMinutes(int minutes);
    // Whole hours charged: the hours, plus one when the minutes step up to a full hour.
    static int hourCount(int hours, int minutes);

    static const QString& invalidDouble();
    // Whether a multiplier column's text means "no multiplier": zero in any spelling ("0", "0.0",
    // "0.00"). Such a factor leaves the price as it is.
    static bool isNoMultiplier(const QString& text);

private:
    LocalDatabase& m_db;
    const AccountProvider& m_account;
    QString m_specialUid;
    QString m_typeByNameSql; // built once: the connection keeps it compiled
};

} // namespace velmo
