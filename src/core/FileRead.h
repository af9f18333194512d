#pragma once
// Reading a whole file that a user or another process names, capped so that a huge or endless one
// cannot take the memory.

#include <cstddef>
#include <expected>
#include <string>

#include "veluna/platform/Defaults.h"

namespace veluna {

struct FileReadFault {
    enum class Kind { unreadable, notRegularFile, tooLarge };
    Kind kind;
    std::string reason; // the system's text for an unreadable file
};

enum class FileKinds {
    any,         // as an ordinary open would: a pipe waits for its writer
    regularOnly, // opened without waiting, and refused unless a regular file (never a pipe or a device)
};

// The file's bytes, at most `maxBytes` of them.
std::expected<Bytes, FileReadFault> readFile(const std::string& path, std::size_t maxBytes, FileKinds kinds);

} // namespace veluna
