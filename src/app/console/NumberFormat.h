#pragma once
// Decimal numbers for people: rounded half to even on the number's shortest round-trip form (as the
// platform's formatters do), with the locale's digits and separators.

#include <string>

class QLocale;

namespace veluna {

// `value` with at most `maxFraction` fraction digits and no trailing zeros.
std::string formatDecimal(double value, int maxFraction, const QLocale& locale);

} // namespace veluna
