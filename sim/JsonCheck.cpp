/*
 * A streaming pass over JSON text that builds no value, only a stack of open objects and arrays.
 * The parser calls the Checker for each token; a callback that returns false stops the parse, and
 * the fault it stored becomes the result of check(). The stack supplies the path named in a fault,
 * and its height is the nesting depth.
 */
#include "sim/JsonCheck.h"

#include <set>
#include <string>
#include <vector>

namespace veluna::sim {

namespace {

using json::Json;

class Checker final : public nlohmann::json_sax<Json> {
public:
    explicit Checker(const JsonCheck& rules) : rules_(rules) {}
    std::optional<json::DecodeError> fault;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool string(string_t& text) override {
        if (rules_.noNulCharacters && text.find('\0') != std::string::npos)
            return failAt(childPath(), "contains a NUL character");
        return value();
    }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    // The name is tested against this object's own set, so equal names in different objects pass.
    // It then becomes the current member, which childPath() uses for the value that follows.
    bool key(string_t& name) override {
        auto& level = levels_.back();
        if (rules_.uniqueMembers && !level.keys.insert(name).second)
            return failAt(json::member(level.path, name), "appears twice");
        level.key = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Json::exception& e) override {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: what went wrong"
        std::string what = e.what();
        auto at = what.find(" at line ");
        auto colon = what.find(": ", at == std::string::npos ? 0 : at);
        if (at == std::string::npos || colon == std::string::npos) return failAt("", "not valid JSON");
        return failAt("", what.substr(at + 4, colon - at - 4) + ": not valid JSON (" +
                              what.substr(colon + 2) + ")");
    }

private:
    struct Level {
        bool object = false;
        std::string path;
        std::size_t next = 0; // the index of an array's next element
        std::string key;      // an object's current member
        std::set<std::string> keys;
    };

    std::string childPath() const {
        if (levels_.empty()) return {};
        const auto& level = levels_.back();
        return level.object ? json::member(level.path, level.key)
                            : level.path + "[" + std::to_string(level.next) + "]";
    }
    // Counts a finished or opened element of an array; members of an object are tracked by key()
    // instead.
    bool value() {
        if (!levels_.empty() && !levels_.back().object) ++levels_.back().next;
        return true;
    }
    // The path is taken before value() moves the parent's index on. With maxDepth 2, "[[[" fails
    // at the third bracket, when two levels are open, with the path "[0][0]".
    bool open(bool object) {
        auto path = childPath();
        if (levels_.size() >= rules_.maxDepth)
            return failAt(path, "nested more than " + std::to_string(rules_.maxDepth) + " levels deep");
        value();
        Level level;
        level.object = object;
        level.path = std::move(path);
        levels_.push_back(std::move(level));
        return true;
    }
    bool close() {
        levels_.pop_back();
        return true;
    }
    // Keeps the first fault and returns false, so that a callback can return it directly to stop
    // the parser.
    bool failAt(std::string path, std::string message) {
        if (!fault) fault = json::DecodeError{std::move(path), std::move(message)};
        return false;
    }

    const JsonCheck& rules_;
    std::vector<Level> levels_;
};

} // namespace

std::expected<void, json::DecodeError> JsonCheck::check(std::string_view text) const {
    // The parser skips a leading byte-order mark itself, so it has to be looked for in the raw
    // text.
    if (noByteOrderMark && text.starts_with("\xEF\xBB\xBF"))
        return json::fail("", "line 1, column 1: starts with a byte-order mark");
    Checker checker(*this);
    Json::sax_parse(text, &checker);
    if (checker.fault) return std::unexpected(std::move(*checker.fault));
    return {};
}

} // namespace veluna::sim
