// The command line of the one executable, arguments separated by NUL bytes: the role it picks and
// the numbers it reads. Every number that is accepted is exactly the one written, within its type.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProcessEntry.h"
#include "fuzz/FuzzCheck.h"

using namespace veluna;
using fuzz::require;

namespace {

// The decimal text as the canonical form of its value ("-0" and "+7" as "0" and "7"), or nothing
// when it is not [+-]digits or its value lies outside [minimum, maximum] (given as digits).
std::optional<std::string> canonical(const std::string& text, bool allowNegative, const std::string& maximum,
                                     const std::string& minimumMagnitude) {
    std::string_view t(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    while (t.size() > 1 && t[0] == '0')
        t.remove_prefix(1);
    std::string digits(t);
    if (digits == "0") return digits;
    auto atMost = [&](const std::string& limit) {
        return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
    };
    if (negative) {
        if (!allowNegative || !atMost(minimumMagnitude)) return std::nullopt;
        return "-" + digits;
    }
    if (!atMost(maximum)) return std::nullopt;
    return digits;
}

void checkNumbers(const std::string& text) {
    auto u = parseUInt32(text);
    auto expected = canonical(text, false, "4294967295", "0");
    require(u.has_value() == expected.has_value(), "parseUInt32 accepts exactly the 32-bit numbers");
    if (u) require(std::to_string(*u) == *expected, "parseUInt32 reads the number written");
    auto i = parseInt64(text);
    expected = canonical(text, true, "9223372036854775807", "9223372036854775808");
    require(i.has_value() == expected.has_value(), "parseInt64 accepts exactly the 64-bit numbers");
    if (i) require(std::to_string(*i) == *expected, "parseInt64 reads the number written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    if (args.size() > 8) return 0; // longer command lines all take the same path
    for (const auto& a : args)
        checkNumbers(a);

    auto command = CommandLine::parse(args);
    const bool check = args.size() == 4 && args[0] == "mirror-check";
    const bool helper = args.size() == 2 && args[0] == "--virtual-helper";
    const bool alone = args.size() == 1;
    switch (command.role) {
    case CommandLine::Role::mirrorCheck:
        require(check, "mirror-check only from its own command line");
        require(parseUInt32(args[1]) == command.displayID && parseInt64(args[2]) == command.rung.width &&
                    parseInt64(args[3]) == command.rung.height,
                "mirror-check operands");
        break;
    case CommandLine::Role::virtualHelper:
        require(helper && command.payload == args[1], "the helper role and its payload");
        break;
    case CommandLine::Role::application:
        require(args.empty(), "the application only without arguments");
        break;
    case CommandLine::Role::help:
        require(alone && (args[0] == "--help" || args[0] == "-h"), "help only on its own");
        break;
    case CommandLine::Role::version:
        require(alone && args[0] == "--version", "the version only on its own");
        break;
    case CommandLine::Role::usageError:
        require(!args.empty() && !helper &&
                    !(check && parseUInt32(args[1]) && parseInt64(args[2]) && parseInt64(args[3])) &&
                    !(alone && (args[0] == "--help" || args[0] == "-h" || args[0] == "--version")),
                "anything else is a usage error");
        require(!command.problem.empty() && command.problem.find('\n') == std::string::npos,
                "a usage error says what is wrong on one line");
        break;
    }

    // The entry runs the role chosen; a helper whose parent is not this executable (the fuzzer's
    // parent is not, unless libFuzzer forks) ends with 77 before its payload is looked at. Help,
    // the version and usage errors print and end without a role.
    int ran = -1;
    Roles roles;
    roles.mirrorCheck = [&](std::uint32_t id, Rung rung) {
        require(command.role == CommandLine::Role::mirrorCheck && id == command.displayID &&
                    rung == command.rung,
                "mirror-check runs with its operands");
        return ran = 10;
    };
    roles.virtualHelper = [&](const std::string& payload) {
        require(command.role == CommandLine::Role::virtualHelper && payload == command.payload,
                "the helper runs with its payload");
        return ran = 12;
    };
    roles.application = [&] { return ran = 11; };
    std::ostringstream out, errors;
    int status = runProcessEntry(args, roles, out, errors);
    switch (command.role) {
    case CommandLine::Role::help:
    case CommandLine::Role::version:
        require(status == 0 && ran == -1 && !out.str().empty() && errors.str().empty(), "help and version");
        break;
    case CommandLine::Role::usageError:
        require(status == kExitUsage && ran == -1 && out.str().empty() && !errors.str().empty(),
                "usage errors");
        break;
    default:
        require(out.str().empty() && errors.str().empty(), "a role prints nothing of the entry's own");
        if (command.role == CommandLine::Role::virtualHelper && !parentRunsSameExecutable())
            require(status == kExitNotOurParent && ran == -1, "a helper of a foreign parent ends at once");
        else
            require(status == ran, "the role's status");
    }
    return 0;
}
