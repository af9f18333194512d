#pragma once
// Builds the console's snapshot of the displays in its simplest form (what the display system
// says of each online display) and publishes it: to the console model, then to the status item.
// It stands in until the full panel builder (modes, rungs, hardware, references) is wired in.

#include <functional>
#include <set>

#include "app/controller/ControllerParts.h"
#include "veluna/platform/Platform.h"

namespace veluna {

class DisplaySelection;

class InterimPanelBuilder final : public PanelBuilder {
public:
    struct Parts {
        const platform::Platform& system;
        StatusMenu& statusMenu;
        std::function<DisplaySelection*()> model;    // none until the console exists
        std::function<std::set<DisplayID>()> hidden; // virtual Veluna's own displays
        std::function<void()> published;             // after each publish
    };
    explicit InterimPanelBuilder(Parts parts) : parts_(std::move(parts)) {}

    void updateControls() override;
    std::optional<NativePanelDetails> nativePanelDetails(const PhysicalDisplay&) override {
        return std::nullopt;
    }
    void dropNativePanelSnapshot() override {}

    std::vector<DisplayWindow::Panel> build() const;

private:
    Parts parts_;
};

} // namespace veluna
