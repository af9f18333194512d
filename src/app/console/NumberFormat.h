#pragma once
// Decimal numbers for people: rounded half to even on the number's shortest round-trip form (as the
// platform's formatters do), with the locale's digits and separators.

#include <string>

class QLocale;

namespace veluna {

// `value` with at most `maxFraction` fraction digits and no trailing zeros.
std::string formatDecimal(double value, int maxFraction, const QLocale& locale);
// A fraction as a whole percentage in the locale's form (0.735 -> "74%", "%74" in Turkish,
// "٧٤٪؜" in Arabic).
std::string formatPercent(double fraction, const QLocale& locale);

} // namespace veluna
