#pragma once
// Decimal text to double as the platform's own conversion reads it, independent of the locale:
// a value beyond the range of a double is an infinity, one below it rounds to zero (or a
// subnormal), rather than failing.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace veluna {

// The value of the whole text, nothing when some of it is not read. Callers check the syntax they
// accept first (this also reads "inf" and "nan").
std::optional<double> parseDouble(std::string_view ascii);

// The whole text as an integer of type T: an optional '+' or '-' and decimal digits, nothing else,
// within T's range ("-0" is zero for an unsigned type too).
template <std::integral T> std::optional<T> parseInteger(std::string_view ascii) {
    static_assert(std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t),
                  "read through a 64-bit signed value");
    if (ascii.starts_with('+')) {
        ascii.remove_prefix(1);
        if (ascii.starts_with('-')) return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::in_range<T>(value))
        return std::nullopt;
    return T(value);
}

} // namespace veluna
