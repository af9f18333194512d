#include "core/Decimal.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace veluna {

std::optional<double> parseDouble(std::string_view ascii) {
    if (ascii.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (end != ascii.data() + ascii.size()) return std::nullopt;
    if (ec == std::errc()) return value;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    // from_chars leaves the value unset out of range; strtod gives the rounded result (an infinity
    // or zero), and the C locale keeps '.' the decimal point whatever the user's locale.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    std::string text(ascii);
    return ::strtod_l(text.c_str(), nullptr, c);
}

} // namespace veluna
