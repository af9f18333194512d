#pragma once
// The diagnostics card's copy button: it writes the text to the pasteboard and reads "Copied" for
// two seconds when the write took. The wait runs on the scheduler and belongs to the value shown:
// it starts when "Copied" comes on and ends when it goes (so a second copy does not restart it),
// and stops while the page is off the screen. A new diagnostics text drops "Copied" at once.

#include <functional>
#include <optional>
#include <string>

#include "app/console/Clipboard.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class DiagnosticsCopy {
public:
    static constexpr Duration kShown = seconds(2);

    // `changed` runs after `copied` took a new value. Without a clipboard nothing is copied; without
    // a scheduler "Copied" stays until the text changes.
    DiagnosticsCopy(Clipboard* clipboard, Scheduler* scheduler, std::function<void()> changed);
    ~DiagnosticsCopy();
    DiagnosticsCopy(const DiagnosticsCopy&) = delete;
    DiagnosticsCopy& operator=(const DiagnosticsCopy&) = delete;

    bool canCopy() const { return clipboard_ != nullptr; }
    bool copied() const { return copied_; }
    void copy(const std::string& text);
    // The text the page shows now; a change after the first drops "Copied".
    void show(const std::string& diagnostics);
    // The page came onto or left the screen.
    void setOnScreen(bool onScreen);

private:
    void set(bool copied);
    void restartWait();

    Clipboard* clipboard_;
    Scheduler* scheduler_;
    std::function<void()> changed_;
    bool copied_ = false;
    bool onScreen_ = true;
    std::optional<std::string> shown_;
    CancelHandle wait_;
};

} // namespace veluna
