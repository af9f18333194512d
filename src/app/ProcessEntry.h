#pragma once
// The process entry: one executable, three roles, chosen by the command line before anything else
// runs — the mirror-check self-test, the helper child hosting one virtual display, and the application
// (no arguments). "--help" and "--version" print and end; any other command line is a usage error.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/model/Rung.h"

namespace veluna {

struct CommandLine {
    enum class Role { mirrorCheck, virtualHelper, application, help, version, usageError };
    Role role = Role::application;
    std::uint32_t displayID = 0; // mirror-check
    Rung rung;                   // mirror-check
    std::string payload;         // virtual helper
    std::string problem;         // usage error: what is wrong, as one line

    // `args` without the executable path. No arguments is the application; "mirror-check" needs
    // exactly three operands that parse and "--virtual-helper" exactly one; "--help" (or "-h") and
    // "--version" stand alone. Anything else is a usage error.
    static CommandLine parse(const std::vector<std::string>& args);
};

// The usage text that "--help" prints and a usage error follows with.
std::string usageText();
// "veluna 0.1.0".
std::string versionText();

// Decimal integers with an optional sign; the whole text must be the number and it must fit.
std::optional<std::uint32_t> parseUInt32(const std::string& text);
std::optional<std::int64_t> parseInt64(const std::string& text);

// True when the parent process runs this very executable file (compared as files, so a link to it
// counts, and so does a running program whose file was replaced since it started).
bool parentRunsSameExecutable();

// What each role runs; each ends the process or returns its exit status.
struct Roles {
    std::function<int(std::uint32_t displayID, Rung rung)> mirrorCheck;
    std::function<int(const std::string& payload)> virtualHelper;
    std::function<int()> application;
};

inline constexpr int kExitNotOurParent = 77;
// A command line the program does not take (the customary status of a usage error).
inline constexpr int kExitUsage = 64;

// The roles as this program runs them. The helper role connects to the shared simulated Mac and
// serves its payload; it creates no Qt application object.
Roles processRoles();

// Puts the null device where standard input, output or error is closed (a process started with
// "2>&-"), so that no file or socket opened later takes that place and receives stray output.
void keepStandardStreamsOpen();

// Decides the role and runs it (standard streams kept open first). A helper child not started by this
// executable exits 77 at once, before its payload is looked at. Help and the version go to `out`
// (status 0), a usage error with its problem and the usage to `errors` (status 64).
int runProcessEntry(const std::vector<std::string>& args, const Roles& roles);
int runProcessEntry(const std::vector<std::string>& args, const Roles& roles, std::ostream& out,
                    std::ostream& errors);

} // namespace veluna
