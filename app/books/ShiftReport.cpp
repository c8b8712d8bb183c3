/*
 * Works out what a shift's drawer should hold and how far the count is off, each rounded to whole
 * pesewas.
 */
#include "ShiftReport.h"

#include <cmath>

namespace velmo {
namespace {

double toPesewa(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

} // namespace

double ShiftReport::expectedCash() const
{
    return toPesewa(shift.openingFloat + takings + payments - credit);
}

double ShiftReport::difference() const
{
    return toPesewa(shift.countedCash - expectedCash());
}

} // namespace velmo
