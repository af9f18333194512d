#include "app/console/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include <QLocale>

namespace veluna {

namespace {
// The shortest decimal digits of `value` (no sign) with the decimal point at `point` digits.
struct Digits {
    std::string digits;
    int point = 0;
};

Digits shortest(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, ec == std::errc() ? std::size_t(end - buffer) : 0);
    Digits d;
    auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9') d.digits += c;
    int exponent = 0;
    if (e != std::string_view::npos) {
        auto rest = text.substr(e + 1);
        if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
        std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
    }
    d.point = exponent + 1;
    return d;
}
} // namespace

std::string formatDecimal(double value, int maxFraction, const QLocale& locale) {
    if (!std::isfinite(value)) return locale.toString(value).toStdString();
    bool negative = std::signbit(value);
    Digits d = shortest(std::fabs(value));
    // Put the digits on a fixed grid: `whole` digits before the point, then the fraction.
    if (d.point <= 0) {
        d.digits.insert(0, std::size_t(-d.point) + 1, '0');
        d.point = 1;
    }
    if (int(d.digits.size()) < d.point) d.digits.append(std::size_t(d.point) - d.digits.size(), '0');
    std::size_t keep = std::size_t(d.point + maxFraction);
    if (d.digits.size() > keep) {
        char first = d.digits[keep];
        bool beyond = d.digits.find_first_not_of('0', keep + 1) != std::string::npos;
        bool odd = keep > 0 && (d.digits[keep - 1] - '0') % 2 == 1;
        bool up = first > '5' || (first == '5' && (beyond || odd));
        d.digits.resize(keep);
        if (up) {
            std::size_t i = keep;
            while (i > 0 && d.digits[i - 1] == '9')
                d.digits[--i] = '0';
            if (i == 0) {
                d.digits.insert(0, 1, '1');
                ++d.point;
            } else {
                ++d.digits[i - 1];
            }
        }
    }
    std::string whole = d.digits.substr(0, std::size_t(d.point));
    std::string fraction = d.digits.substr(std::size_t(d.point));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    double rounded = std::stod(whole + (fraction.empty() ? "" : "." + fraction));
    if (negative && rounded != 0) rounded = -rounded;
    // The value is already exact at this many digits, so QLocale only supplies the symbols.
    return locale.toString(rounded, 'f', int(fraction.size())).toStdString();
}

std::string formatPercent(double fraction, const QLocale& locale) {
    std::string number = formatDecimal(fraction * 100, 0, locale);
    std::string sign = locale.percent().toStdString();
    // QLocale has no percent pattern: these are the languages whose pattern is not "#%".
    switch (locale.language()) {
    case QLocale::Turkish:
        return sign + number;
    case QLocale::French:
        return number + "\u202F" + sign;
    case QLocale::German:
    case QLocale::Russian:
    case QLocale::Spanish:
    case QLocale::Swedish:
        return number + "\u00A0" + sign;
    default:
        return number + sign;
    }
}

} // namespace veluna
