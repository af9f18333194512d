#pragma once
// Decimal text to double as the platform's own conversion reads it, independent of the locale:
// a value beyond the range of a double is an infinity, one below it rounds to zero (or a
// subnormal), rather than failing.

#include <optional>
#include <string_view>

namespace veluna {

// The value of the whole text, nothing when some of it is not read. Callers check the syntax they
// accept first (this also reads "inf" and "nan").
std::optional<double> parseDouble(std::string_view ascii);

} // namespace veluna
