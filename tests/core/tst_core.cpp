/*
 * Pins down the exact results of the date, time-of-day and decimal text helpers, mostly by
 * comparing with literal values or by converting there and back. Local time depends on the
 * process-wide TZ variable, so tests that need a zone set it through setZone and cleanup puts it
 * back afterwards. Table-driven tests take their rows from the matching _data function.
 */
#include "core/DateFormats.h"
#include "core/DateTime.h"
#include "core/DecimalText.h"
#include "core/TimeOfDay.h"

#include <QtTest>

#include <cstdlib>
#include <ctime>
#include <limits>

using namespace velmo;
using namespace std::chrono_literals;

namespace {
// Changing the variable is not enough: tzset makes the C library read it again. The effect covers
// the whole process.
void setZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}
} // namespace

class TestCore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, so a zone set by one can't
    // leak into the next.
    void cleanup() { setZone("Africa/Accra"); }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("expected");
        QTest::newRow("yMMMMd") << "yMMMMd" << 14 << "December 16, 2026";
        QTest::newRow("yMMMd") << "yMMMd" << 14 << "Dec 16, 2026";
        QTest::newRow("Hms") << "Hms" << 14 << "14:03:07";
        QTest::newRow("HH:mm:ss morning") << "HH:mm:ss" << 9 << "09:03:07";
        QTest::newRow("jmz afternoon") << "jmz" << 14 << "2:03 PM GMT";
        // On the 12-hour clock hour 0 is written as 12 AM and hour 12 as 12 PM, while 14 becomes 2
        // PM.
        QTest::newRow("jmz midnight") << "jmz" << 0 << "12:03 AM GMT";
        QTest::newRow("jmz noon") << "jmz" << 12 << "12:03 PM GMT";
        // Literal text in the pattern, the double space included, passes through unchanged; hh
        // pads 2 to 02.
        QTest::newRow("d MMM, y  hh:mm a") << "d MMM, y  hh:mm a" << 14 << "16 Dec, 2026  02:03 PM";
    }
    void dateFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(int, hour);
        QFETCH(QString, expected);
        setZone("Africa/Accra");
        // Minute 3 and second 7 have one digit, so missing zero padding would show.
        QCOMPARE(formatDate(DateTime::fromLocal(2026, 12, 16, hour, 3, 7), pattern), expected);
    }

    // A time of day dated in year -1 must survive local fields -> seconds -> local fields exactly,
    // and the stored values must not depend on the zone's historical oddities (local mean time).
    void timeOfDayRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("zone");
        for (const char* z : {"Africa/Accra", "Europe/London", "America/New_York", "Asia/Kolkata", "UTC"})
            QTest::newRow(z) << QByteArray(z);
    }
    void timeOfDayRoundTrips()
    {
        QFETCH(QByteArray, zone);
        setZone(zone);
        // The day part of a time of day is fixed at 30 November of year -1, in whichever zone is
        // set.
        const DateTime oneHour = timeofday::oneHour();
        const LocalFields f = oneHour.local();
        QCOMPARE(f.year, qint64(-1));
        QCOMPARE(f.month, 11);
        QCOMPARE(f.day, 30);
        QCOMPARE(f.hour, 1);
        QCOMPARE(f.minute, 0);
        for (int h = 0; h < 24; ++h) {
            for (int m : {0, 1, 29, 30, 59}) {
                const DateTime d = timeofday::make(h, m, 17);
                const DateTime back = DateTime::fromSeconds(d.secondsSinceEpoch());
                QCOMPARE(back, d);
                // For example 23:59:17 gives 82800 + 3540 + 17 = 86357 seconds.
                QCOMPARE(timeofday::hms(back).count(), qint64(h * 3600 + m * 60 + 17));
            }
        }
        // Adding wraps past 24 hours; subtracting the time of day of "now" gives the time left.
        QCOMPARE(timeofday::hms(timeofday::make(23, 0) + std::chrono::hours(2)).count(), qint64(3600));
        const DateTime now = DateTime::fromLocal(2026, 12, 16, 22, 0, 0);
        const DateTime end = DateTime::fromLocal(2026, 12, 17, 1, 0, 0);
        // 01:00 on the next day minus 22:00 leaves 3 hours, so the result is right across midnight
        // too.
        QCOMPARE(timeofday::hms(timeofday::minusTimeOfDay(end, now)).count(), qint64(3 * 3600));
        // Ordinary dates round trip through seconds too, on both sides of a daylight-saving change.
        for (int month : {1, 3, 7, 11}) {
            // In New York, for instance, January and November use winter time here, March and July
            // summer time.
            const DateTime d = DateTime::fromLocal(2026, month, 15, 12, 30, 45);
            const LocalFields lf = d.local();
            QCOMPARE(lf.month, month);
            QCOMPARE(lf.hour, 12);
            QCOMPARE(lf.minute, 30);
        }
    }

    void storedYearMinusOneValues()
    {
        // What the desk stores for the one-hour default in Accra (no offset): 01:00 on -0001-11-30.
        setZone("Africa/Accra");
        // Year 0 counts as a year. Its first day starts at -62167219200 s; going back 32 days and
        // forward one hour gives -62169980400 s, here in microseconds.
        QCOMPARE(timeofday::oneHour().microsecondsSinceEpoch(), Q_INT64_C(-62169980400000000));
        QCOMPARE(timeofday::zero().toText(), QStringLiteral("-0001-11-30 00:00:00.000"));
    }

    void dateTimeText()
    {
        setZone("Africa/Accra");
        const DateTime d = DateTime::fromLocal(2024, 5, 1, 14, 3, 7, 250);
        QCOMPARE(d.toText(), QStringLiteral("2024-05-01 14:03:07.250"));
        // Storage keeps whole seconds, truncated towards zero (also before the epoch).
        QCOMPARE(DateTime::fromMicroseconds(-1'500'000).secondsSinceEpoch(), qint64(-1));
        // Rounding would give 2 here, and flooring would turn the -1.5 s above into -2.
        QCOMPARE(DateTime::fromMicroseconds(1'999'999).secondsSinceEpoch(), qint64(1));
    }

    // Damaged rows can hold any 64-bit value: such values are held at the limit of the range, and
    // reading their fields or adding a day to them stays defined.
    void extremeStoredValuesStayInRange()
    {
        // A zone with an offset makes local() shift the value even at the very edge of the range.
        setZone("America/New_York");
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        // Scaling the largest second count up to microseconds would overflow 64 bits, so the limit
        // has to be applied before multiplying.
        const DateTime extremes[] = {DateTime::fromSeconds(max), DateTime::fromSeconds(min), DateTime::fromMilliseconds(max),
                                     DateTime::fromMilliseconds(min), DateTime::fromMicroseconds(max),
                                     DateTime::fromMicroseconds(min)};
        for (const DateTime d : extremes) {
            // The range is symmetric, so one constant serves for both ends.
            QCOMPARE(std::abs(d.secondsSinceEpoch()), DateTime::kLimitSeconds);
            const LocalFields f = d.local();
            QVERIFY(f.month >= 1 && f.month <= 12 && f.hour >= 0 && f.hour < 24);
            QVERIFY(std::abs(f.year) > 140'000);
            // Strictly greater even at the upper limit, so adding must not clamp the sum back to
            // that limit.
            QVERIFY((d + 24h) > d);
            QVERIFY(!d.toText().isEmpty());
        }
        QCOMPARE(DateTime::fromSeconds(1'700'000'000).secondsSinceEpoch(), qint64(1'700'000'000)); // ordinary values unchanged
    }

    void decimalTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 25.0 << "25.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative") << -20.0 << "-20.0";
        QTest::newRow("fraction") << 12.5 << "12.5";
        // The sum is not exactly 0.3; the text has just enough digits to read back as the same
        // double.
        QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("factor") << 20 * 1.5 * 1.2 << "36.0";
        // With an exponent no ".0" is added, a positive exponent carries a plus sign, and the one
        // below has no leading zero.
        QTest::newRow("large") << 1e21 << "1e+21";
        QTest::newRow("small") << 1.5e-7 << "1.5e-7";
    }
    void decimalTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(decimalText(value), expected);
        // Compared exactly, so the text must lose nothing of the value.
        QCOMPARE(parseDecimal(expected), std::optional<double>(value));
    }

    void parseDecimalRejectsNonNumbers()
    {
        // "nan" and the infinities are refused although common number parsers accept them, and a
        // comma is no decimal separator.
        for (const char* text : {"", "abc", "12a", "1,5", " ", "nan", "inf", "-Infinity"})
            QVERIFY2(!parseDecimal(QString::fromLatin1(text)), text);
        QCOMPARE(parseDecimal(QStringLiteral("00.00")), std::optional<double>(0.0));
        // Spaces around a number are ignored, while a space alone is rejected above.
        QCOMPARE(parseDecimal(QStringLiteral(" 7 ")), std::optional<double>(7.0));
    }
};

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
