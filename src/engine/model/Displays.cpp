/*
 * Queries the platform interface and assembles its answers into display records. external walks
 * the online list and describes what is neither built in nor excluded; describe in turn combines
 * the UUID, the panel size, the name and the refresh rate. A display without a UUID or a usable
 * width yields no record.
 */
#include "engine/model/Displays.h"

#include "engine/model/AppLanguage.h"
#include "engine/model/ModeSelection.h"

namespace veluna {

namespace {
// The leading space belongs to the suffix, so "Studio (Veluna)" is cut to "Studio" with nothing
// trailing.
constexpr std::string_view kVelunaSuffix = " (Veluna)";

std::optional<std::string> screenName(const std::vector<platform::Screen>& screens, DisplayID display) {
    for (const auto& s : screens) // when two screens share a number the first wins
        if (s.screenNumber && *s.screenNumber == display) return s.localizedName;
    return std::nullopt;
}
} // namespace

namespace Displays {

ModeInfo modeInfo(const platform::DisplayMode& mode, std::int64_t index) {
    return {index,
            mode.width,
            mode.height,
            mode.pixelWidth,
            mode.pixelHeight,
            mode.refreshRate,
            (mode.ioFlags & platform::kModeNativeFlag) != 0,
            mode.usableForDesktop};
}

// A failed read becomes an empty list here; a caller that must tell the two apart needs
// readOnlineIDs.
std::vector<DisplayID> onlineIDs(const platform::Platform& system) {
    return readOnlineIDs(system).value_or(std::vector<DisplayID>{});
}

std::optional<std::vector<DisplayID>> readOnlineIDs(const platform::Platform& system) {
    auto ids = system.displays->onlineDisplayList();
    if (!ids) return std::nullopt;
    return std::move(*ids);
}

bool isMirrorSlave(const platform::Platform& system, DisplayID display) {
    return system.displays->mirrorsDisplay(display) != platform::kNullDisplay;
}

// Each info's index is its position in the system's list, which is also its position in refs. When
// the modes cannot be read, both vectors stay empty.
ModesWithRefs modeInfosWithRefs(const platform::Platform& system, DisplayID display) {
    ModesWithRefs out;
    auto modes = system.displays->allModes(display);
    if (!modes) return out;
    out.infos.reserve(modes->size());
    for (std::size_t i = 0; i < modes->size(); ++i)
        out.infos.push_back(modeInfo((*modes)[i], static_cast<std::int64_t>(i)));
    // The modes may be moved only after the loop has read them.
    out.refs = std::move(*modes);
    return out;
}

Pixels panelPixels(const platform::Platform& system, DisplayID display,
                   const std::optional<platform::DisplayMode>& currentMode,
                   const std::vector<ModeInfo>& modes) {
    // Without a panel resolution among the modes, the size the system reports for the display
    // stands in.
    auto panel = ModeSelection::panelResolution(modes);
    if (!panel) return {system.displays->pixelsWide(display), system.displays->pixelsHigh(display)};
    Pixels chosen{panel->pixelWidth, panel->pixelHeight};
    // A mirroring display can run a mode larger than its own panel mode.
    // Areas in 128 bits: the sides come from the system unchecked.
    __extension__ using Area = __int128;
    // The cast sits on the first factor so that the multiplication itself runs in 128 bits. For a
    // mirroring display, a chosen 2560x1440 (3,686,400 pixels) gives way to a current mode of
    // 3840x2160 (8,294,400).
    if (currentMode && isMirrorSlave(system, display) &&
        Area(currentMode->pixelWidth) * currentMode->pixelHeight > Area(chosen.width) * chosen.height)
        return {currentMode->pixelWidth, currentMode->pixelHeight};
    return chosen;
}

// Takes the current mode and the mode list from the caller, so one reading of them can serve
// several uses; the shorter overload fetches both itself.
std::optional<PhysicalDisplay> describe(const platform::Platform& system, DisplayID display,
                                        const std::optional<platform::DisplayMode>& currentMode,
                                        const std::vector<ModeInfo>& modes) {
    auto uuid = uuidString(system, display);
    if (!uuid) return std::nullopt;
    auto pixels = panelPixels(system, display, currentMode, modes);
    if (pixels.width < 1) return std::nullopt;
    // No current mode, or one with a rate of zero or less, counts as 60.
    double refresh = currentMode && currentMode->refreshRate > 0 ? currentMode->refreshRate : 60;
    auto mm = system.displays->screenSize(display);
    return PhysicalDisplay{display,
                           std::move(*uuid),
                           name(system, display),
                           pixels.width,
                           pixels.height,
                           refresh,
                           system.displays->vendorNumber(display),
                           system.displays->modelNumber(display),
                           Size{mm.width, mm.height}};
}

std::optional<PhysicalDisplay> describe(const platform::Platform& system, DisplayID display) {
    return describe(system, display, system.displays->currentMode(display),
                    modeInfosWithRefs(system, display).infos);
}

// The result keeps the order of the online list. A display that cannot be described is left out
// without an error, and an unreadable list gives an empty result.
std::vector<PhysicalDisplay> external(const platform::Platform& system,
                                      const std::set<DisplayID>& excluding) {
    std::vector<PhysicalDisplay> out;
    for (DisplayID id : onlineIDs(system)) {
        if (system.displays->isBuiltin(id) || excluding.contains(id)) continue;
        if (auto d = describe(system, id)) out.push_back(std::move(*d));
    }
    return out;
}

std::optional<std::string> uuidString(const platform::Platform& system, DisplayID display) {
    return system.displays->uuid(display);
}

// Tries three sources in turn: the display's own screen, the virtual display it mirrors, then a
// generic label with its number. The screens interface may be null, which counts as having no
// screens.
std::string name(const platform::Platform& system, DisplayID display) {
    auto screens = system.screens ? system.screens->screens() : std::vector<platform::Screen>{};
    if (auto own = screenName(screens, display)) return *own;
    // A monitor under virtual Veluna has no screen of its own: it takes its virtual display's
    // name without the suffix.
    DisplayID source = system.displays->mirrorsDisplay(display);
    // Vendor and model must both match; a display mirroring anything else goes on to the generic
    // label, as does one whose source name lacks the suffix.
    if (source != platform::kNullDisplay && system.displays->vendorNumber(source) == kVirtualVendor &&
        system.displays->modelNumber(source) == kVirtualModel) {
        auto sourceName = screenName(screens, source);
        if (sourceName && sourceName->ends_with(kVelunaSuffix))
            return sourceName->substr(0, sourceName->size() - kVelunaSuffix.size());
    }
    return L("显示器 %@", display);
}

std::optional<Rung> builtinLooksLike(const platform::Platform& system) {
    for (DisplayID id : onlineIDs(system)) {
        if (!system.displays->isBuiltin(id)) continue;
        auto mode = system.displays->currentMode(id);
        if (!mode) continue;
        // Fewer points than pixels across marks a scaled mode: 1512x982 points on 3024x1964 pixels
        // gives the rung 1512x982. A mode with one pixel per point is passed over and the search
        // continues.
        if (mode->width > 0 && mode->height > 0 && mode->width < mode->pixelWidth)
            return Rung{mode->width, mode->height};
    }
    return std::nullopt;
}

// Swaps the panel's sides when its orientation differs from that of the display's bounds: a
// 3840x2160 panel with bounds of 1080x1920 gives 2160x3840. Equal sides count as not upright.
Pixels orientedPixels(const platform::Platform& system, const PhysicalDisplay& display) {
    auto bounds = system.displays->bounds(display.id);
    bool displayUpright = bounds.width < bounds.height;
    bool panelUpright = display.pixelWidth < display.pixelHeight;
    if (displayUpright != panelUpright) return {display.pixelHeight, display.pixelWidth};
    return {display.pixelWidth, display.pixelHeight};
}

} // namespace Displays

} // namespace veluna
