/*
 * Turns JSON text into values and back, with limits on depth and on what a string or number may
 * hold. Strict reading feeds the text straight to the library through a builder that counts
 * nesting. Marking reading first copies the text, swapping each value JSON cannot carry for a
 * recognisable string, and then hands the copy to the strict reader; a later walk finds the marks
 * and reports where they lie. Writing recurses over the value and formats floating-point numbers
 * itself.
 */
#include "core/Json.h"

#include <charconv>
#include <cmath>

#include "core/Decimal.h"

namespace veluna::json {

namespace {
// Starts every marked string; no text a user types or a program writes begins this way.
const std::string kMark("\0\1unreadable", 12);
// The mark as JSON source, with its opening quote but no closing one, so that a number can be
// added before the string is closed.
constexpr std::string_view kMarkText = R"("\u0000\u0001unreadable)";
constexpr auto npos = std::string_view::npos;

// All four characters must be consumed: "12G4" stops at the G and is refused, although from_chars
// itself reports success there.
bool hex4(std::string_view t, std::size_t at, unsigned& value) {
    if (at + 4 > t.size()) return false;
    auto [end, ec] = std::from_chars(t.data() + at, t.data() + at + 4, value, 16);
    return ec == std::errc() && end == t.data() + at + 4;
}

// The length of the well-formed UTF-8 sequence at `at`; 0 when there is none.
std::size_t utf8Length(std::string_view t, std::size_t at) {
    const auto c = static_cast<unsigned char>(t[at]);
    std::size_t n = 0;
    unsigned cp = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0)
        n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        n = 4, cp = c & 0x07;
    else
        return 0;
    if (at + n > t.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto d = static_cast<unsigned char>(t[at + i]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, below
    // the 0x80 required of two bytes, so it is refused as overlong; ED A0 80 decodes to D800, a
    // surrogate, and is refused too.
    static constexpr unsigned shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < shortest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Scans the string whose opening quote is at `at`: the index after its closing quote (npos when
// it never closes), and whether JSON can carry what it holds.
std::size_t scanString(std::string_view t, std::size_t at, bool& sound) {
    // Scanning goes on after a fault, because the caller needs the closing quote to replace the
    // string as a whole.
    sound = true;
    std::size_t i = at + 1;
    while (i < t.size()) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == '"') return i + 1;
        if (c == '\\') {
            if (i + 1 >= t.size()) return npos;
            const char e = t[i + 1];
            unsigned unit = 0;
            if (e != 'u') {
                if (std::string_view("\"\\/bfnrt").find(e) == npos) sound = false;
                // Steps over the escaped character as well, so an escaped quote does not end the
                // string.
                i += 2;
            } else if (!hex4(t, i + 2, unit)) {
                sound = false;
                // Skips only the backslash and the u; the characters after them are scanned
                // normally, so a quote among them still closes the string.
                i += 2;
            } else {
                i += 6;
                unsigned low = 0;
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < t.size() && t[i] == '\\' && t[i + 1] == 'u' &&
                    hex4(t, i + 2, low) && low >= 0xDC00 && low <= 0xDFFF)
                    i += 6;
                else if (unit >= 0xD800 && unit <= 0xDFFF)
                    sound = false;
            }
            continue;
        }
        const std::size_t n = c < 0x20 ? 0 : utf8Length(t, i);
        if (n == 0) sound = false;
        // After a bad byte the scan moves on by one, so a quote directly behind a truncated
        // sequence is still seen.
        i += n == 0 ? 1 : n;
    }
    return npos;
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The library's own builder of a value, refusing objects and arrays deeper than `kMaxDepth`.
class BoundedBuilder {
public:
    explicit BoundedBuilder(Json& result) : dom_(result, /*allow_exceptions=*/false) {}
    // Tells a refusal for depth from a syntax error, since both end the library's parse with
    // false.
    bool tooDeep = false;

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        return dom_.number_float(v, text);
    }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_object() { return --depth_, dom_.end_object(); }
    bool end_array() { return --depth_, dom_.end_array(); }
    bool parse_error(std::size_t at, const std::string& token, const Json::exception& e) {
        return dom_.parse_error(at, token, e);
    }
    bool errored() const { return tooDeep || dom_.is_errored(); }

private:
    // The 64th level is accepted and the 65th refused; returning false makes the library stop
    // before it builds any deeper.
    bool deeper() {
        if (++depth_ <= kMaxDepth) return true;
        tooDeep = true;
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t depth_ = 0;
};

// The index after the object or array that opens at `at` (npos when it never closes), its strings
// skipped whole.
std::size_t skipNested(std::string_view t, std::size_t at) {
    std::size_t depth = 0;
    for (std::size_t i = at; i < t.size();) {
        const char c = t[i];
        if (c == '"') {
            bool sound = true;
            i = scanString(t, i, sound);
            if (i == npos) return npos;
            continue;
        }
        if (c == '[' || c == '{') ++depth;
        // The scan starts on an opening bracket, so depth is at least 1 at the first closing one
        // and cannot wrap below zero.
        if ((c == ']' || c == '}') && --depth == 0) return i + 1;
        ++i;
    }
    return npos;
}

// Walks objects and arrays itself only to reach the floating-point numbers inside them; names and
// other scalars go through the library's dump, which does the escaping.
template <class J> void writeTo(std::string& out, const J& j) {
    switch (j.type()) {
    case J::value_t::object: {
        out += '{';
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it != j.begin()) out += ',';
            out += J(it.key()).dump();
            out += ':';
            writeTo(out, it.value());
        }
        out += '}';
        break;
    }
    case J::value_t::array: {
        out += '[';
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (i > 0) out += ',';
            writeTo(out, j[i]);
        }
        out += ']';
        break;
    }
    case J::value_t::number_float: {
        const double d = j.template get<double>();
        if (!std::isfinite(d)) {
            out += "null"; // as the library writes it
            break;
        }
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        out.append(buffer, result.ptr);
        // Digits alone would read back as an integer and lose a negative zero's sign.
        if (std::string_view(buffer, result.ptr).find_first_of(".e") == npos) out += ".0";
        break;
    }
    default:
        out += j.dump();
    }
}
} // namespace

Decoded<Json> parse(std::string_view text) {
    Json j;
    BoundedBuilder builder(j);
    // The library also refuses a number too large for a double here, which is why parseMarking
    // replaces such numbers beforehand.
    if (!Json::sax_parse(text, &builder) || builder.errored())
        return fail("", builder.tooDeep ? "nested more than " + std::to_string(kMaxDepth) + " levels deep"
                                        : "not valid JSON");
    return j;
}

Decoded<Json> parseMarking(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t names = 0; // numbers the marked member names, which must stay distinct
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Tests the depth before entering, so the copy holds at most 64 levels and passes the
        // builder's own limit.
        if ((c == '[' || c == '{') && depth == kMaxDepth) {
            // Too deep to read: the whole value becomes one mark.
            const std::size_t end = skipNested(text, i);
            if (end == npos) { // unterminated: the parser reports it
                out.append(text.substr(i));
                break;
            }
            (out += kMarkText) += '"';
            i = end;
        } else if (c == '[' || c == '{' || c == ']' || c == '}') {
            if (c == '[' || c == '{')
                ++depth;
            else if (depth > 0)
                --depth;
            out += c;
            ++i;
        } else if (c == '"') {
            bool sound = true;
            const std::size_t end = scanString(text, i, sound);
            if (end == npos) { // unterminated: the parser reports it
                out.append(text.substr(i));
                break;
            }
            if (sound) {
                out.append(text.substr(i, end - i));
            } else {
                // A colon after optional whitespace shows that the string is a member name. Two
                // bad names in one object become marks ending in " 0" and " 1"; without the
                // numbers they would be the same key and one member would be lost.
                auto next = text.find_first_not_of(" \t\r\n", end);
                out += kMarkText;
                if (next != npos && text[next] == ':') out += " " + std::to_string(names++);
                out += '"';
            }
            i = end;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i + 1;
            while (end < text.size() && isNumberChar(text[end]))
                ++end;
            const auto token = text.substr(i, end - i);
            auto value = parseDouble(token);
            // 1e999 reads as infinity and is marked. A malformed token such as 1-2 gives no value
            // and is copied unchanged for the parser to reject.
            if (value && std::isinf(*value))
                (out += kMarkText) += '"';
            else
                out.append(token);
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return parse(out);
}

// Searches depth first, testing a member's name before its value. A marked root gives the path
// passed in, by default an empty string, so callers must test the optional and not the text.
std::optional<std::string> markedIn(const Json& value, const std::string& path) {
    if (value.is_string()) {
        if (isMarked(value.get_ref<const std::string&>())) return path;
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isMarked(it.key())) return member(path, "(a name that is not UTF-8)");
            if (auto p = markedIn(it.value(), member(path, it.key()))) return p;
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (auto p = markedIn(value[i], path + "[" + std::to_string(i) + "]")) return p;
    }
    return std::nullopt;
}

bool isMarked(const std::string& text) {
    // Compares the beginning only, because marks in member names carry a number at the end.
    return text.starts_with(kMark);
}

std::string write(const Json& value) {
    std::string out;
    writeTo(out, value);
    return out;
}

// Same writer as for Json, but members come out in the order they were added instead of sorted by
// name.
std::string write(const OrderedJson& value) {
    std::string out;
    writeTo(out, value);
    return out;
}

} // namespace veluna::json
