#include "app/pages/DiagnosticsCopy.h"

#include <memory>

namespace veluna {

DiagnosticsCopy::DiagnosticsCopy(Clipboard* clipboard, Scheduler* scheduler, std::function<void()> changed)
    : clipboard_(clipboard), scheduler_(scheduler), changed_(std::move(changed)) {}

DiagnosticsCopy::~DiagnosticsCopy() {
    if (wait_) wait_->cancel();
}

void DiagnosticsCopy::copy(const std::string& text) {
    // The text goes in first and nothing is cleared: a write that fails leaves what was there.
    set(clipboard_ && clipboard_->write(text));
}

void DiagnosticsCopy::show(const std::string& diagnostics) {
    const bool first = !shown_;
    const bool changed = shown_ && *shown_ != diagnostics;
    shown_ = diagnostics;
    if (!first && changed) set(false);
}

void DiagnosticsCopy::setOnScreen(bool onScreen) {
    if (onScreen == onScreen_) return;
    onScreen_ = onScreen;
    restartWait();
}

void DiagnosticsCopy::set(bool copied) {
    if (copied == copied_) return;
    copied_ = copied;
    restartWait();
    if (changed_) changed_();
}

void DiagnosticsCopy::restartWait() {
    if (wait_) wait_->cancel();
    wait_.reset();
    if (!copied_ || !onScreen_ || !scheduler_) return;
    // The handle's cancel is what keeps a wait from outliving this object or its value.
    wait_ = scheduler_->after(kShown, [this] {
        wait_.reset();
        set(false);
    });
}

} // namespace veluna
