#pragma once
// The desktop's clipboard as the console's pasteboard: plain text in, and read back to tell
// whether it took (another program may own the clipboard, or there may be none).

#include "app/console/Clipboard.h"

namespace veluna {

class SystemClipboard final : public Clipboard {
public:
    bool write(const std::string& text) override;
    // The one clipboard of the process.
    static SystemClipboard& shared();
};

} // namespace veluna
