#include "engine/model/ModeSearch.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/Decimal.h"

namespace veluna::ModeSearch {

namespace {

using Text = std::u32string;

constexpr char32_t times = U'\u00D7';
constexpr char32_t fullwidthAsterisk = U'\uFF0A';

// Full Unicode lower-casing, independent of the user's locale, as code points.
Text lowered(std::string_view utf8) {
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), std::int32_t(utf8.size())));
    s.toLower(icu::Locale::getRoot());
    Text out;
    out.reserve(std::size_t(s.length()));
    for (std::int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1))
        out.push_back(char32_t(s.char32At(i)));
    return out;
}

bool isWhitespace(char32_t c) {
    return u_isUWhiteSpace(UChar32(c));
}
bool isNumberChar(char32_t c) {
    return u_getNumericValue(UChar32(c)) != U_NO_NUMERIC_VALUE;
}

void replace(Text& t, char32_t from, char32_t to) {
    std::ranges::replace(t, from, to);
}

Text withoutWhitespace(Text t) {
    std::erase_if(t, isWhitespace);
    return t;
}

// The non-empty runs between separator characters.
template <class IsSeparator> std::vector<Text> pieces(const Text& t, IsSeparator isSeparator) {
    std::vector<Text> out;
    Text run;
    for (char32_t c : t) {
        if (!isSeparator(c)) {
            run.push_back(c);
        } else if (!run.empty()) {
            out.push_back(std::move(run));
            run.clear();
        }
    }
    if (!run.empty()) out.push_back(std::move(run));
    return out;
}

// Every part between occurrences of `separator`, empty ones included.
std::vector<Text> components(const Text& t, const Text& separator) {
    std::vector<Text> out;
    std::size_t from = 0;
    for (auto at = t.find(separator); at != Text::npos; at = t.find(separator, from)) {
        out.push_back(t.substr(from, at - from));
        from = at + separator.size();
    }
    out.push_back(t.substr(from));
    return out;
}

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// The ASCII form of a candidate number with a leading '+' dropped (the parsers take no '+').
std::optional<std::string> unsignedAscii(const Text& t) {
    std::string s;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] > 0x7F) return std::nullopt;
        if (i == 0 && t[i] == U'+') continue;
        s.push_back(char(t[i]));
    }
    return s;
}

// Plain decimal syntax only: an optional sign, digits with an optional fraction, an optional
// exponent. Words such as "inf" or "nan" are text, not numbers.
std::optional<double> readNumber(const Text& t) {
    std::size_t i = 0, n = t.size();
    auto digits = [&] {
        std::size_t start = i;
        while (i < n && isDigit(t[i]))
            ++i;
        return i - start;
    };
    if (i < n && (t[i] == U'+' || t[i] == U'-')) ++i;
    std::size_t mantissa = digits();
    if (i < n && t[i] == U'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (i < n && (t[i] == U'e' || t[i] == U'E')) {
        ++i;
        if (i < n && (t[i] == U'+' || t[i] == U'-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    // Beyond the range of a double the value is an infinity, below it zero: still a number.
    return parseDouble(*unsignedAscii(t));
}

// An optional sign and decimal digits that fit a 64-bit integer.
bool readsAsInteger(const Text& t) {
    std::size_t i = (!t.empty() && (t[0] == U'+' || t[0] == U'-')) ? 1 : 0;
    if (i == t.size() || !std::all_of(t.begin() + std::ptrdiff_t(i), t.end(), isDigit)) return false;
    return parseInteger<std::int64_t>(*unsignedAscii(t)).has_value();
}

bool contains(const Text& haystack, const Text& needle) {
    return haystack.find(needle) != Text::npos;
}

bool numberWordSeparator(char32_t c) {
    return !isNumberChar(c) && c != U'.';
}

bool anyEquals(const std::vector<Text>& words, double value) {
    return std::ranges::any_of(words, [&](const Text& w) { return readNumber(w) == value; });
}

// A mode description prepared once for all tokens of a query.
struct Description {
    Text lowered;                  // lower-cased, "×" as "x", "," as "."
    std::vector<Text> numberWords; // runs of number characters and "."
    Text compact;                  // without white space
    std::vector<Text> sizeWords;   // runs of number characters and "x" in the compact text
};

bool tokenMatches(const Text& token, const Description& d) {
    if (auto value = readNumber(token)) return anyEquals(d.numberWords, *value);

    static const Text hz = U"hz";
    if (token.ends_with(hz)) {
        if (auto value = readNumber(token.substr(0, token.size() - hz.size()))) {
            // A rate is the last number before a "hz": "60hz" matches "60 Hz" but not "160 Hz".
            auto parts = components(d.lowered, hz);
            parts.pop_back();
            return std::ranges::any_of(parts, [&](const Text& part) {
                auto words = pieces(part, numberWordSeparator);
                return !words.empty() && readNumber(words.back()) == *value;
            });
        }
    }

    auto sides = components(token, U"x");
    if (sides.size() == 2 && readsAsInteger(sides[0]) && readsAsInteger(sides[1]))
        return std::ranges::find(d.sizeWords, token) != d.sizeWords.end();

    return contains(d.compact, token);
}

} // namespace

bool matches(std::string_view text, std::string_view query) {
    Text t = lowered(text);
    replace(t, times, U'x');
    t = withoutWhitespace(std::move(t));
    Text q = lowered(query);
    replace(q, times, U'x');
    for (const auto& word : pieces(q, isWhitespace))
        if (!contains(t, word)) return false;
    return true;
}

bool matchesMode(std::string_view text, std::string_view query) {
    if (query.empty()) return true;
    Text q = lowered(query);
    for (char32_t from : {times, fullwidthAsterisk, U'*'})
        replace(q, from, U'x');
    replace(q, U',', U'.');
    const auto tokens = pieces(q, isWhitespace);
    if (tokens.empty()) return true;

    Description d;
    d.lowered = lowered(text);
    replace(d.lowered, times, U'x');
    replace(d.lowered, U',', U'.');
    d.numberWords = pieces(d.lowered, numberWordSeparator);
    d.compact = withoutWhitespace(d.lowered);
    d.sizeWords = pieces(d.compact, [](char32_t c) { return !isNumberChar(c) && c != U'x'; });

    return std::ranges::all_of(tokens, [&](const Text& token) { return tokenMatches(token, d); });
}

} // namespace veluna::ModeSearch
