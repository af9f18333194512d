#pragma once
// The console's window controller. For now it holds the records the controller publishes to the
// console: one immutable snapshot per display (`Panel`), the displays offered as placement
// references and the pending keep-or-revert confirmation.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/console/ModeChoice.h"
#include "app/hardware/MonitorControl.h"
#include "engine/model/DisplayIdentity.h"
#include "engine/model/FavoriteMode.h"
#include "engine/model/Geometry.h"
#include "engine/model/PhysicalDisplay.h"
#include "engine/model/Rung.h"
#include "veluna/platform/DisplayTypes.h"
#include "veluna/platform/Screens.h"

namespace veluna {

class DisplayWindow {
public:
    // A display the user can place another one beside.
    struct Reference {
        std::uint32_t id = 0; // the screen's display (a monitor's virtual display under virtual Veluna)
        std::string key; // the UUID its preferences are stored under (for a virtual display: its monitor's)
        std::string name;
        Rect frame;
        bool main = false;
        bool operator==(const Reference&) const = default;
    };

    struct ModeConfirmation {
        std::string name;         // the display whose mode is on trial
        std::int64_t seconds = 0; // whole seconds left, rounded up
        bool operator==(const ModeConfirmation&) const = default;
    };

    // One display as the console sees it, rebuilt from scratch after every change. A remembered,
    // powered-off display (`connected` false) carries only `display`, `name`, `pending`, `builtIn`,
    // `canTogglePower` and `message`; the rest keep their empty values.
    struct Panel {
        PhysicalDisplay display;
        std::string name;
        std::optional<platform::DisplayMode> mode;
        std::vector<platform::DisplayMode> nativeModes;
        std::vector<double> refreshRates;
        std::optional<Rung> currentRung;
        std::vector<Rung> rungs;
        double virtualRefreshRate = 0;
        bool restoreVirtualHiDPIOnLaunch = false;
        Rect frame;
        std::vector<Reference> references;
        std::optional<std::string> preferredReference;
        bool pending = false;
        bool mirrored = false;
        std::uint32_t mirrorSource = 0;
        bool builtIn = false;
        bool isVirtual = false; // a free-standing virtual display
        bool main = false;
        std::optional<double> brightness;
        std::map<MonitorControl, MonitorValue> hardware;
        bool probingHardware = false;
        std::optional<std::string> profile;
        std::optional<bool> hdr;
        std::optional<std::int32_t> rotation;
        std::unordered_set<FavoriteMode> favorites;
        bool connected = true;
        bool canTogglePower = false;
        std::optional<std::string> message;
        DisplayIdentity identity;
        // What the diagnostics name beside the display: the application's short version (none:
        // unknown) and the operating system's version text, both the same for every panel.
        std::optional<std::string> applicationVersion;
        std::string systemVersion;

        bool operator==(const Panel&) const = default;

        // The screen that shows this display: the one numbered `mirrorSource` when it mirrors
        // another, else its own; none for a panel that is not connected. Read afresh each time.
        std::optional<platform::Screen> screen(const platform::Screens& screens) const;

        // ---- The mode list and the texts of this display (ModeChoice.cpp) ----
        // The current mode as a choice; none without a current mode.
        std::optional<ModeChoice> currentMode() const;
        // The choice has the current mode's identity and a rate within 0.025 Hz of it.
        bool isCurrent(const ModeChoice& choice) const;
        // The modes by looks-like size, the current size first, then largest first. `allRates`
        // keeps every native rate, else the fastest per size; `favoritesOnly` keeps favourites.
        std::vector<ResolutionGroup> resolutionGroups(bool favoritesOnly, bool allRates) const;
        // Pixels per point of the current mode ("2×"), an em dash without one.
        std::string renderScale() const;
        // "External · Main display · Mirroring".
        std::string status() const;
    };
};

} // namespace veluna
