#pragma once
// The controller's views of the system's display panel and of the system-wide controls, read
// through this process's platform: the panel objects of the private display-panel framework, the
// output volume and the colour toggles.

#include "app/controller/ControllerParts.h"
#include "veluna/platform/Platform.h"

namespace veluna {

class SystemPanelControls final : public DisplayPanelBridge, public SystemControls {
public:
    // `system` must outlive this object.
    explicit SystemPanelControls(const platform::Platform& system) : system_(system) {}

    // DisplayPanelBridge
    std::map<DisplayID, NativePanelDetails> details() override;
    bool setHDR(DisplayID display, bool on) override;
    bool setRotation(DisplayID display, std::int32_t degrees) override;

    // SystemControls
    std::optional<double> volume() override;
    bool setVolume(double level) override;
    std::optional<bool> color(SystemColor color) override;
    bool setColor(SystemColor color, bool on) override;

private:
    const platform::Platform& system_;
};

} // namespace veluna
