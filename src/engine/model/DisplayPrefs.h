#pragma once
// The saved choices of one display: virtual Veluna on or off with its size and refresh rate, restore
// at launch, a native mode, an origin and a relative placement.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/Json.h"
#include "engine/model/DisplayOrigin.h"
#include "engine/model/DisplaySide.h"
#include "engine/model/ModeSignature.h"
#include "engine/model/Rung.h"

namespace veluna {

struct DisplayPrefs {
    bool enabled = false;
    std::optional<Rung> rung;
    std::optional<bool> restoreVirtualHiDPIOnLaunch; // absent means yes
    std::optional<ModeSignature> nativeMode;
    std::optional<std::int64_t> originX;
    std::optional<std::int64_t> originY;
    std::optional<DisplaySide> placement;
    std::optional<std::string> placementReference; // UUID text of the reference display
    std::optional<std::int64_t> placementOffset;
    std::optional<double> refreshRate; // Hz

    DisplayPrefs() = default;
    explicit DisplayPrefs(bool enabled, std::optional<Rung> rung = std::nullopt,
                          std::optional<std::int64_t> originX = std::nullopt,
                          std::optional<std::int64_t> originY = std::nullopt)
        : enabled(enabled), rung(rung), originX(originX), originY(originY) {}

    bool shouldRestoreVirtualHiDPI() const { return enabled && restoreVirtualHiDPIOnLaunch != false; }

    // Virtual Veluna at this size and rate replaces a native mode.
    void rememberVirtualMode(const Rung& size, double rate) {
        enabled = true;
        rung = size;
        refreshRate = rate;
        nativeMode.reset();
    }
    // A native mode replaces virtual Veluna.
    void rememberNativeMode(const ModeSignature& mode) {
        enabled = false;
        rung.reset();
        refreshRate.reset();
        nativeMode = mode;
    }

    // The saved origin when both coordinates are stored and lie in the signed 32-bit range of
    // display coordinates; another program may have stored any integer.
    std::optional<DisplayOrigin> origin() const {
        constexpr auto lo = std::numeric_limits<std::int32_t>::min(),
                       hi = std::numeric_limits<std::int32_t>::max();
        if (!originX || !originY) return std::nullopt;
        if (*originX < lo || *originX > hi || *originY < lo || *originY > hi) return std::nullopt;
        return DisplayOrigin{*originX, *originY};
    }

    bool operator==(const DisplayPrefs&) const = default;

    static constexpr auto jsonFields() {
        using T = DisplayPrefs;
        return std::tuple{json::field("enabled", &T::enabled),
                          json::field("rung", &T::rung),
                          json::field("restoreVirtualHiDPIOnLaunch", &T::restoreVirtualHiDPIOnLaunch),
                          json::field("nativeMode", &T::nativeMode),
                          json::field("originX", &T::originX),
                          json::field("originY", &T::originY),
                          json::field("placement", &T::placement),
                          json::field("placementReference", &T::placementReference),
                          json::field("placementOffset", &T::placementOffset),
                          json::field("refreshRate", &T::refreshRate)};
    }
};

} // namespace veluna
