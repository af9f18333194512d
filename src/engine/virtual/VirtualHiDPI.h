#pragma once
// The virtual Veluna engine: gives a monitor sharp 2x looks-like sizes by mirroring it onto a
// virtual display whose modes are drawn at twice their size, and switches those sizes. One active
// mirror per monitor is a session, keyed by the monitor's display ID.
//
// Main thread only. Every delayed step runs on the scheduler's main queue, so a whole enable can
// be driven in virtual time. A pending enable holds the engine (the engine is shared), so an
// engine lives until its enables have reported.

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/model/Displays.h"
#include "engine/model/Geometry.h"
#include "engine/model/PhysicalDisplay.h"
#include "engine/model/Rung.h"
#include "engine/virtual/DisplayOutputColor.h"
#include "engine/virtual/MirrorColorProfile.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "veluna/platform/Platform.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class VirtualHiDPI : public std::enable_shared_from_this<VirtualHiDPI> {
public:
    struct Session {
        PhysicalDisplay physical; // as it was when the session started
        DisplayID virtualID = 0;
        std::vector<Rung> ladder;
        Displays::ModesWithRefs nativeModes;
        std::optional<Rung> builtinRung;
        Rung currentRung;
        double refreshRate = 0; // the panel timing the monitor runs while mirrored
        std::vector<double> refreshRates;
        DisplayOutputColor::Result outputColor = DisplayOutputColor::Result::unavailable;
        std::unique_ptr<VirtualDisplayHost> display;
        std::optional<platform::DisplayMode> originalMode;
        Point originalOrigin;
        std::optional<DisplayOutputColor::Format> originalOutputColor;
    };

    struct Error {
        enum class Kind {
            mirrorFailed, // with the system's error code
            creationFailed,
            modeNotFound,
            refreshUnavailable,
            colorProfileUnavailable,
            hdrRequiresNativeMode,
        };
        Kind kind = Kind::creationFailed;
        platform::ErrorCode code = 0; // mirrorFailed only

        static Error mirrorFailed(platform::ErrorCode code) { return {Kind::mirrorFailed, code}; }
        static Error of(Kind kind) { return {kind, 0}; }
        bool operator==(const Error&) const = default;

        // In the interface language current now.
        std::string localizedDescription() const;
        // The case as written in reports: "VirtualHiDPI.Error.mirrorFailed(1001)".
        std::string caseName() const;
    };

    using Result = std::expected<void, Error>;
    using Completion = std::function<void(Result)>;

    static std::shared_ptr<VirtualHiDPI>
    make(const platform::Platform& system, Scheduler& scheduler, VirtualDisplayLauncher& launcher,
         std::filesystem::path profileFolder = MirrorColorProfile::defaultFolder());

    // The active mirrors and the monitors whose enable is in flight.
    const std::map<DisplayID, Session>& sessions() const { return sessions_; }
    const std::set<DisplayID>& pending() const { return pending_; }
    // Every virtual display the engine owns or owned that is still online: to be hidden from the
    // lists of physical displays.
    std::set<DisplayID> virtualIDs() const;

    // Turns virtual Veluna on for the monitor (see the enable pipeline). Ignored, with no
    // completion, while the monitor has a session or a pending enable.
    void enable(const PhysicalDisplay& physical, std::optional<Rung> rung, std::optional<Point> origin,
                std::optional<Rung> builtinRung, std::optional<double> refreshRate, Completion completion);

    static std::vector<Rung> rungs(const platform::Platform& system, const PhysicalDisplay& physical,
                                   const std::optional<platform::DisplayMode>& currentMode,
                                   const std::vector<ModeInfo>& nativeModes,
                                   const std::optional<Rung>& builtinRung);
    static std::vector<double> refreshRates(const PhysicalDisplay& physical,
                                            const std::vector<ModeInfo>& modes,
                                            const std::optional<platform::DisplayMode>& currentMode);

    bool setRung(const Rung& rung, DisplayID physicalID);
    void disable(DisplayID physicalID);
    void disableAll();
    // The display system was started again: the sessions' virtual displays and every ID the
    // engine knew belong to the one that is gone. Ends every session without touching the new
    // system (each host stops) and forgets those IDs; an enable in flight fails at its next step.
    void abandon();

    bool synchronizeColorProfile(DisplayID physicalID);
    void restoreOutputColor(DisplayID physicalID);
    bool setColorProfile(const std::optional<std::string>& url, DisplayID physicalID);

private:
    struct Attempt;

    VirtualHiDPI(const platform::Platform& system, Scheduler& scheduler, VirtualDisplayLauncher& launcher,
                 std::filesystem::path profileFolder);

    bool isOnline(const PhysicalDisplay& physical) const;
    bool mirrorsItsVirtual(const Session& session) const;
    static std::vector<ModeInfo> panelModes(const std::vector<ModeInfo>& modes,
                                            const PhysicalDisplay& physical,
                                            const std::optional<platform::DisplayMode>& currentMode);
    std::expected<void, Error> mirror(DisplayID physical, DisplayID onto, Point virtualOrigin);
    // Mode and origin in one configuration, then the output format.
    void putBack(DisplayID physical, const platform::DisplayMode& mode, Point origin,
                 const std::optional<DisplayOutputColor::Format>& format);

    void answered(std::shared_ptr<Attempt> attempt, std::optional<DisplayID> virtualID);
    void beforeMirror(std::shared_ptr<Attempt> attempt);
    void mirrorAndFinish(std::shared_ptr<Attempt> attempt, int attemptsLeft);
    void retryRung(std::shared_ptr<Attempt> attempt);
    void finishSelection(std::shared_ptr<Attempt> attempt, bool retry);
    void finish(const std::shared_ptr<Attempt>& attempt, Result result);

    platform::Platform system_;
    Scheduler& scheduler_;
    VirtualDisplayLauncher& launcher_;
    std::filesystem::path profileFolder_;

    std::map<DisplayID, Session> sessions_;
    std::set<DisplayID> pending_;
    std::set<DisplayID> startingIDs_;
    mutable std::set<DisplayID> retiredIDs_; // pruned as they go offline, when read
    std::uint64_t world_ = 0;                // counts `abandon`: an attempt of an earlier world is stale
};

// A double point as signed 32-bit display coordinates, toward zero; none when it does not fit.
std::optional<std::pair<std::int32_t, std::int32_t>> displayCoordinates(Point p);

} // namespace veluna
