#pragma once
// A copy of a monitor's RGB colour profile that a virtual display can wear: the bytes, their
// fingerprint, and the file under the application-data folder where the copy lives.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/model/PhysicalDisplay.h"
#include "veluna/platform/Platform.h"

namespace veluna {

struct MirrorColorProfile {
    using Fingerprint = std::array<std::uint8_t, 32>;

    Bytes data;
    Fingerprint fingerprint{};
    std::string url; // "<folder>/<monitor uuid>-<24 hex digits>.icc"

    // "<application data>/Veluna/Mirror Profiles".
    static std::filesystem::path defaultFolder();

    // The monitor's current RGB profile, with its copy's file in `folder`. None when the monitor
    // has no RGB profile or its UUID is not a well-formed UUID (it becomes part of a file name).
    static std::optional<MirrorColorProfile> make(const platform::Platform& system,
                                                  const PhysicalDisplay& physical,
                                                  const std::filesystem::path& folder = defaultFolder());

    // Makes the copy the display's custom profile: writes the file when it is missing or stale,
    // registers it unless it already is. False on any failure.
    bool apply(const platform::Platform& system, platform::DisplayID to) const;

    // SHA-256 of the bytes with the header's creation date (24..35) and profile ID (84..99) zeroed.
    static Fingerprint fingerprintOf(const Bytes& data);
    // The display's current profile when it describes an RGB colour space: its colour space's ICC
    // data, else its device profile.
    static std::optional<Bytes> rgbProfile(const platform::Platform& system, platform::DisplayID on);
};

} // namespace veluna
