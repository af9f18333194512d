#include "app/console/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include <QLocale>

namespace veluna {

namespace {
// Decimal digits (no sign) with the decimal point after `point` of them.
struct Digits {
    std::string digits;
    int point = 0;
};

// The shortest round-trip digits of a finite, non-negative `value`.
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

// Rounds half to even at `maxFraction` fraction digits; the result has at least one whole digit and
// no trailing fraction zeros.
Digits rounded(Digits d, int maxFraction) {
    // Put the digits on a fixed grid: `point` digits before the point, then the fraction.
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
    while (int(d.digits.size()) > d.point && d.digits.back() == '0')
        d.digits.pop_back();
    // Leading zeros of the whole part, all but the last.
    std::size_t zeros = 0;
    while (int(zeros) + 1 < d.point && d.digits[zeros] == '0')
        ++zeros;
    d.digits.erase(0, zeros);
    d.point -= int(zeros);
    return d;
}

// The digits in the locale's own digits, with its decimal point and group separators. Built from the
// digits, never through a double again, so a large number keeps its shortest form and never turns
// into an exponent.
QString localized(bool negative, const Digits& d, const QLocale& locale) {
    const char32_t zero = locale.zeroDigit().toUcs4().value(0, U'0');
    auto digit = [&](char c) {
        char32_t code = zero + char32_t(c - '0');
        return QString::fromUcs4(&code, 1);
    };
    const std::string whole = d.digits.substr(0, std::size_t(d.point));
    QString out;
    if (whole.size() <= 18) {
        // QLocale groups an exact integer as the locale does.
        out = locale.toString(qulonglong(std::stoull(whole)));
    } else {
        const bool group = !(locale.numberOptions() & QLocale::OmitGroupSeparator);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (group && i > 0 && (whole.size() - i) % 3 == 0) out += locale.groupSeparator();
            out += digit(whole[i]);
        }
    }
    if (int(d.digits.size()) > d.point) {
        out += locale.decimalPoint();
        for (char c : std::string_view(d.digits).substr(std::size_t(d.point)))
            out += digit(c);
    }
    const bool zeroValue = d.digits.find_first_not_of('0') == std::string::npos;
    if (negative && !zeroValue) out.prepend(locale.negativeSign());
    return out;
}

// `value` times 10^shift, formatted; the shift moves the decimal point of the shortest form, so that
// 0.575 is 57.5 (and so 58 %), never the binary product 57.49999….
std::string formatShifted(double value, int shift, int maxFraction, const QLocale& locale) {
    if (!std::isfinite(value)) return locale.toString(value).toStdString();
    Digits d = shortest(std::fabs(value));
    d.point += shift;
    return localized(std::signbit(value), rounded(std::move(d), maxFraction), locale).toStdString();
}
} // namespace

std::string formatDecimal(double value, int maxFraction, const QLocale& locale) {
    return formatShifted(value, 0, maxFraction, locale);
}

std::string formatPercent(double fraction, const QLocale& locale) {
    std::string number = formatShifted(fraction, 2, 0, locale);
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
