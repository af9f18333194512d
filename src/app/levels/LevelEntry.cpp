/*
 * Turns typed text into a whole percentage and that into a fraction. All reading of text goes
 * through entered, so validity, level and stepper agree on what counts as a number. Parsing knows
 * nothing of the range: the bounds, set by the constructor, are applied afterwards, as a refusal
 * for typed levels and as a clamp for the stepper.
 */
#include "app/levels/LevelEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QLocale>
#include <QString>

namespace veluna {

namespace {
long long wholePercent(double fraction) {
    double p = std::round(fraction * 100); // std::round: halves away from zero
    // The negated test also catches NaN, which then fails p > 0 and gives the negative limit.
    // Inside the bounds the cast below cannot overflow.
    if (!(p > -1e15 && p < 1e15)) return p > 0 ? 1'000'000'000'000'000LL : -1'000'000'000'000'000LL;
    return static_cast<long long>(p);
}

bool space(char32_t c) {
    return QChar::isSpace(c) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
} // namespace

LevelEntry::LevelEntry(double lowerLimit, double upperLimit)
    : lower(wholePercent(lowerLimit)), upper(wholePercent(upperLimit)) {}

std::optional<long long> LevelEntry::entered(std::string_view text) {
    // Unicode white space and line breaks at both ends; the rest must be ASCII.
    QString q = QString::fromUtf8(text.data(), qsizetype(text.size()));
    auto ucs = q.toUcs4();
    std::size_t b = 0, e = std::size_t(ucs.size());
    while (b < e && space(ucs[qsizetype(b)]))
        ++b;
    while (e > b && space(ucs[qsizetype(e - 1)]))
        --e;
    std::string body;
    for (std::size_t i = b; i < e; ++i) {
        char32_t c = ucs[qsizetype(i)];
        // Digits of other scripts are refused here, and the narrowing to char below loses nothing.
        if (c > 0x7F) return std::nullopt;
        body += char(c);
    }
    std::string_view digits = body;
    bool negative = false;
    // std::from_chars takes a minus but no plus, so either sign is stripped and only a minus is
    // put back: "+5" is parsed as "5". A second sign stays in digits and fails the digit test.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Parsed with its sign so that the most negative 64-bit number fits.
    std::string signedText = (negative ? "-" : "") + std::string(digits);
    long long value = 0;
    auto [end, ec] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // A number too large for 64 bits ends here as a range error and reads as nothing.
    if (ec != std::errc() || end != signedText.data() + signedText.size()) return std::nullopt;
    return value;
}

std::string LevelEntry::initialInput(double shown) {
    return std::to_string(wholePercent(shown));
}

bool LevelEntry::valid(std::string_view text) const {
    auto n = entered(text);
    return n && lower <= *n && *n <= upper;
}

std::optional<double> LevelEntry::level(std::string_view text) const {
    if (!valid(text)) return std::nullopt;
    // valid has already shown that the text parses, so the dereference holds; "45" gives 0.45.
    return double(*entered(text)) / 100;
}

long long LevelEntry::stepperValue(std::string_view text) const {
    auto n = entered(text);
    if (!n) return lower;
    // std::clamp requires its low bound not to exceed its high one. The inner max keeps that even
    // with reversed limits, where the result is lower.
    return std::clamp(*n, lower, std::max(lower, upper));
}

std::string LevelEntry::stepped(std::string_view text, int step) const {
    // The text is clamped before the step and the sum after it. With 5 to 100, "250" stands at 100
    // and steps down to 99, while unreadable text stands at 5 and steps up to 6.
    long long next = std::clamp(stepperValue(text) + step, lower, std::max(lower, upper));
    return std::to_string(next);
}

std::string LevelEntry::title(const std::string& label, const QLocale& locale) const {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return label + " · " + plain.toString(lower).toStdString() + "\u2013" +
           plain.toString(upper).toStdString() + "%";
}

} // namespace veluna
