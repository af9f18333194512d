#pragma once
// The general pasteboard, which the console writes directly (the diagnostics text). A write says
// whether it took, by reading the pasteboard back, so that "Copied" is never shown for text that
// is not there.

#include <string>

namespace veluna {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts `text` on the pasteboard as plain text, in place of what it held, and nothing else:
    // it never empties the pasteboard first, so a failed write leaves the user's content.
    virtual bool write(const std::string& text) = 0;
};

} // namespace veluna
