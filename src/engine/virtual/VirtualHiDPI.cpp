/*
 * Looks after monitors that are mirrored onto virtual displays: it switches their sizes, carries
 * colour settings across and takes the mirrors down again. Sessions sit in one map keyed by
 * monitor ID, and the size and colour operations act only while the monitor is online and still
 * mirrors its session's virtual display. Display changes are gathered in a configuration that is
 * completed as a whole or cancelled. When a session ends, the mirror goes first, then the virtual
 * display, then the monitor's old mode is put back. The IDs of ended virtual displays are kept
 * until they are seen to be offline.
 */
#include "engine/virtual/VirtualHiDPI.h"

#include <cmath>

#include "core/Log.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/ModeSelection.h"
#include "engine/model/Scaling.h"
#include "engine/virtual/DisplayColorProfile.h"

namespace veluna {

using platform::ConfigureOption;
using platform::kErrorSuccess;
using platform::kNullDisplay;

std::optional<std::pair<std::int32_t, std::int32_t>> displayCoordinates(Point p) {
    auto fit = [](double v) -> std::optional<std::int32_t> {
        double t = std::trunc(v);
        // The range is tested after truncation, so 2147483647.9 still fits as 2147483647 while
        // 2147483648.0 gives none. Casting a double outside the range would be undefined
        // behaviour.
        if (!(t >= double(INT32_MIN) && t <= double(INT32_MAX))) return std::nullopt; // NaN fails too
        return static_cast<std::int32_t>(t);
    };
    auto x = fit(p.x), y = fit(p.y);
    // One coordinate that does not fit voids the whole point; it is not clamped.
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

std::string VirtualHiDPI::Error::localizedDescription() const {
    switch (kind) {
    case Kind::mirrorFailed:
        return L("无法连接外屏镜像（CGError %@）", code);
    case Kind::creationFailed:
        return L("macOS 无法创建虚拟显示器");
    case Kind::modeNotFound:
        return L("macOS 没有提供可用的 2× Veluna 档位");
    case Kind::refreshUnavailable:
        return L("macOS 未能应用所选刷新率。");
    case Kind::colorProfileUnavailable:
        return L("macOS 未能将此显示器的颜色描述文件应用到虚拟 Veluna，已保留原显示模式。");
    case Kind::hdrRequiresNativeMode:
        return L("此显示器当前使用 HDR，已保留 macOS 原生显示输出。");
    }
    // Reached only by a value outside the enumeration. With no default label, the compiler can
    // warn when a new kind has no case above.
    return {};
}

// These strings do not pass through L, so reports read the same in every interface language.
std::string VirtualHiDPI::Error::caseName() const {
    switch (kind) {
    case Kind::mirrorFailed:
        return "VirtualHiDPI.Error.mirrorFailed(" + std::to_string(code) + ")";
    case Kind::creationFailed:
        return "VirtualHiDPI.Error.creationFailed";
    case Kind::modeNotFound:
        return "VirtualHiDPI.Error.modeNotFound";
    case Kind::refreshUnavailable:
        return "VirtualHiDPI.Error.refreshUnavailable";
    case Kind::colorProfileUnavailable:
        return "VirtualHiDPI.Error.colorProfileUnavailable";
    case Kind::hdrRequiresNativeMode:
        return "VirtualHiDPI.Error.hdrRequiresNativeMode";
    }
    return {};
}

std::shared_ptr<VirtualHiDPI> VirtualHiDPI::make(const platform::Platform& system, Scheduler& scheduler,
                                                 VirtualDisplayLauncher& launcher,
                                                 std::filesystem::path profileFolder) {
    // The constructor is private, which rules out std::make_shared. The engine has to be owned by
    // a shared_ptr, because enable calls shared_from_this.
    return std::shared_ptr<VirtualHiDPI>(
        new VirtualHiDPI(system, scheduler, launcher, std::move(profileFolder)));
}

// The platform is held by value, but the scheduler and the launcher are references and must
// outlive the engine, including the time a pending enable keeps it alive.
VirtualHiDPI::VirtualHiDPI(const platform::Platform& system, Scheduler& scheduler,
                           VirtualDisplayLauncher& launcher, std::filesystem::path profileFolder)
    : system_(system), scheduler_(scheduler), launcher_(launcher), profileFolder_(std::move(profileFolder)) {}

// ---------------------------------------------------------------- queries

bool VirtualHiDPI::isOnline(const PhysicalDisplay& physical) const {
    auto online = Displays::onlineIDs(system_);
    if (std::find(online.begin(), online.end(), physical.id) == online.end()) return false;
    // The ID alone is not enough: if another monitor now answers to it, the UUID differs and the
    // recorded monitor counts as offline.
    auto uuid = Displays::uuidString(system_, physical.id);
    return uuid && *uuid == physical.uuid;
}

// The guard for work on a running session. It turns false when the mirror was ended or redirected
// elsewhere, so a session in the map does not prove that its mirror still stands.
bool VirtualHiDPI::mirrorsItsVirtual(const Session& session) const {
    return isOnline(session.physical) &&
           system_.displays->mirrorsDisplay(session.physical.id) == session.virtualID;
}

// Joins the IDs of displays that are starting, in a session, or retired; an ID in two of these
// appears once. This const call also prunes the retired set, and it reads the online list only
// when there is something to prune.
std::set<DisplayID> VirtualHiDPI::virtualIDs() const {
    // An unreadable list forgets none of them.
    if (auto online = retiredIDs_.empty() ? std::nullopt : Displays::readOnlineIDs(system_))
        std::erase_if(retiredIDs_, [&](DisplayID id) {
            return std::find(online->begin(), online->end(), id) == online->end();
        });
    std::set<DisplayID> out(startingIDs_.begin(), startingIDs_.end());
    out.insert(retiredIDs_.begin(), retiredIDs_.end());
    for (const auto& [id, session] : sessions_)
        out.insert(session.virtualID);
    return out;
}

std::vector<Rung> VirtualHiDPI::rungs(const platform::Platform& system, const PhysicalDisplay& physical,
                                      const std::optional<platform::DisplayMode>& currentMode,
                                      const std::vector<ModeInfo>& nativeModes,
                                      const std::optional<Rung>& builtinRung) {
    auto panel = Displays::orientedPixels(system, physical);
    std::set<std::pair<std::int64_t, std::int64_t>> velunaSizes;
    // This pass must end before the next begins, since a 1x mode may be listed ahead of its 2x
    // twin. With 1920x1080 offered at both 1920 and 3840 pixels wide, that size is left out of the
    // standard list; 1600x900 offered only at 1600 pixels goes in.
    for (const auto& m : nativeModes)
        if (m.isDesktopUsable && m.width < m.pixelWidth) velunaSizes.insert({m.width, m.height});
    std::vector<Rung> standard;
    for (const auto& m : nativeModes)
        if (m.isDesktopUsable && !velunaSizes.contains({m.width, m.height}))
            standard.push_back({m.width, m.height});
    std::optional<Rung> current;
    if (currentMode) current = Rung{currentMode->width, currentMode->height};
    return Scaling::virtualLadder(panel.width, panel.height, current, builtinRung, standard);
}

std::vector<ModeInfo> VirtualHiDPI::panelModes(const std::vector<ModeInfo>& modes,
                                               const PhysicalDisplay& physical,
                                               const std::optional<platform::DisplayMode>& currentMode) {
    std::optional<ModeInfo> fallback;
    // Index -1 marks a timing that comes from the current mode and not from the list, so it must
    // not be used to index the mode references; enable tests for it.
    if (currentMode) fallback = Displays::modeInfo(*currentMode, -1);
    return ModeSelection::panelTimings(physical.pixelWidth, physical.pixelHeight, modes, fallback);
}

std::vector<double> VirtualHiDPI::refreshRates(const PhysicalDisplay& physical,
                                               const std::vector<ModeInfo>& modes,
                                               const std::optional<platform::DisplayMode>& currentMode) {
    // Uses the same panelModes as enable, so the rates offered come from the timings an enable
    // will search.
    return ModeSelection::fixedRates(panelModes(modes, physical, currentMode));
}

// ---------------------------------------------------------------- configurations

std::expected<void, VirtualHiDPI::Error> VirtualHiDPI::mirror(DisplayID physical, DisplayID onto,
                                                              Point virtualOrigin) {
    // The mirror and the virtual display's position share one configuration, so they take effect
    // together on completion.
    auto& displays = *system_.displays;
    auto config = displays.beginConfiguration();
    if (!config) return std::unexpected(Error::mirrorFailed(platform::kErrorFailure));
    if (auto e = displays.configureDisplayMirrorOfDisplay(*config, physical, onto); e != kErrorSuccess) {
        displays.cancelConfiguration(*config);
        return std::unexpected(Error::mirrorFailed(e));
    }
    // Placing the virtual display is best effort: an error of this step is ignored.
    if (auto xy = displayCoordinates(virtualOrigin))
        displays.configureDisplayOrigin(*config, onto, xy->first, xy->second);
    if (auto e = displays.completeConfiguration(*config, ConfigureOption::forSession); e != kErrorSuccess)
        return std::unexpected(Error::mirrorFailed(e));
    return {};
}

void VirtualHiDPI::putBack(DisplayID physical, const platform::DisplayMode& mode, Point origin,
                           const std::optional<DisplayOutputColor::Format>& format) {
    auto& displays = *system_.displays;
    auto xy = displayCoordinates(origin);
    auto config = displays.beginConfiguration();
    if (!config) return;
    // All or nothing: if the origin does not fit or either step is refused, the configuration is
    // cancelled and the monitor stays as it is.
    if (!xy || displays.configureDisplayWithDisplayMode(*config, physical, mode) != kErrorSuccess ||
        displays.configureDisplayOrigin(*config, physical, xy->first, xy->second) != kErrorSuccess) {
        displays.cancelConfiguration(*config);
        return;
    }
    if (displays.completeConfiguration(*config, ConfigureOption::forSession) == kErrorSuccess)
        DisplayOutputColor::restore(system_, format, physical);
}

// ---------------------------------------------------------------- running sessions

bool VirtualHiDPI::setRung(const Rung& rung, DisplayID physicalID) {
    // Switches the virtual display, not the monitor, and then reads the state back. The session is
    // updated only when that agrees, so after false it still records the earlier rung even if the
    // display has already switched.
    auto it = sessions_.find(physicalID);
    if (it == sessions_.end()) return false;
    Session& session = it->second;
    if (!mirrorsItsVirtual(session)) return false;

    auto modes = Displays::modeInfosWithRefs(system_, session.virtualID);
    auto mode = ModeSelection::hiDPIMode(rung, modes.infos);
    if (!mode) {
        qCWarning(lcVirtual, "no Veluna mode %s among %ld modes", rung.label().c_str(),
                  long(modes.infos.size()));
        return false;
    }
    // The index is valid only for the references fetched in the same call as the infos, so both
    // come from the one read above.
    if (!DisplayOutputColor::setMode(system_, modes.refs[std::size_t(mode->index)], session.virtualID,
                                     physicalID)) {
        qCWarning(lcVirtual, "could not switch to %s", rung.label().c_str());
        return false;
    }
    auto outputColor = DisplayOutputColor::preferFullRangeRGB(system_, physicalID);

    auto now = system_.displays->currentMode(session.virtualID);
    // A switch that reported success is still checked: 1920x1080 must read back as 1920x1080
    // points on 3840x2160 pixels, and the mirror must have survived the change.
    if (!now || now->width != rung.width || now->height != rung.height || now->pixelWidth != 2 * rung.width ||
        now->pixelHeight != 2 * rung.height ||
        system_.displays->mirrorsDisplay(physicalID) != session.virtualID)
        return false;

    session.currentRung = rung;
    session.outputColor = outputColor;
    // The outcome does not affect the return value; an enable checks the profile itself in
    // finishSelection.
    synchronizeColorProfile(physicalID);
    if (auto panel = system_.displays->currentMode(physicalID))
        qCInfo(lcVirtual, "rung %s set; panel at %ldx%ld @%fHz", rung.label().c_str(),
               long(panel->pixelWidth), long(panel->pixelHeight), panel->refreshRate);
    return true;
}

void VirtualHiDPI::disable(DisplayID physicalID) {
    auto it = sessions_.find(physicalID);
    if (it == sessions_.end()) return;
    auto& displays = *system_.displays;

    // Only the session's own mirror is undone. If the monitor mirrors something else by now, that
    // arrangement is left alone.
    if (mirrorsItsVirtual(it->second))
        if (auto config = displays.beginConfiguration()) {
            if (displays.configureDisplayMirrorOfDisplay(*config, physicalID, kNullDisplay) !=
                kErrorSuccess) {
                displays.cancelConfiguration(*config);
            } else {
                auto e = displays.completeConfiguration(*config, ConfigureOption::forSession);
                qCInfo(lcVirtual, "unmirrored panel %u: CGError %d", physicalID, e);
            }
        }

    // The session leaves the map before its host stops, so a lookup from then on finds none. The
    // local copy keeps the host and the original mode usable after the erase.
    Session session = std::move(it->second);
    sessions_.erase(it);
    // Retired before the stop, so virtualIDs still reports the display while it is going away.
    retiredIDs_.insert(session.virtualID);
    session.display->stop();

    // The old mode is put back only for the same monitor, outside any mirror set, and only if its
    // mode could be read at the start.
    if (isOnline(session.physical) && !displays.isInMirrorSet(physicalID) && session.originalMode)
        putBack(physicalID, *session.originalMode, session.originalOrigin, session.originalOutputColor);
}

void VirtualHiDPI::abandon() {
    // Attempts compare their own world with this counter at each step, so raising it makes those
    // in flight fail.
    ++world_;
    // Their displays went with the system that held them: nothing is given back in the new one.
    auto ended = std::move(sessions_);
    // A moved-from map is only guaranteed to be valid, not empty.
    sessions_.clear();
    for (auto& [id, session] : ended)
        session.display->stop();
    // The pending set is left alone: an attempt in flight removes its own entry when it fails.
    startingIDs_.clear();
    retiredIDs_.clear();
}

void VirtualHiDPI::disableAll() {
    // The IDs are copied first because disable erases from the map, which would invalidate the
    // loop's iterator.
    std::vector<DisplayID> ids;
    for (const auto& [id, session] : sessions_)
        ids.push_back(id);
    for (DisplayID id : ids)
        disable(id);
}

// ---------------------------------------------------------------- colour

bool VirtualHiDPI::synchronizeColorProfile(DisplayID physicalID) {
    auto it = sessions_.find(physicalID);
    if (it == sessions_.end() || !mirrorsItsVirtual(it->second)) return false;
    auto profile = MirrorColorProfile::make(system_, it->second.physical, profileFolder_);
    return profile && profile->apply(system_, it->second.virtualID);
}

void VirtualHiDPI::restoreOutputColor(DisplayID physicalID) {
    auto it = sessions_.find(physicalID);
    if (it == sessions_.end() || !mirrorsItsVirtual(it->second)) return;
    it->second.outputColor = DisplayOutputColor::preferFullRangeRGB(system_, physicalID);
}

bool VirtualHiDPI::setColorProfile(const std::optional<std::string>& url, DisplayID physicalID) {
    auto it = sessions_.find(physicalID);
    if (it == sessions_.end() || !mirrorsItsVirtual(it->second)) return false;
    // Read before any change: the factory profile may be needed for the virtual display, and the
    // custom one for the rollback.
    auto before = DisplayColorProfile::registeredProfiles(system_, physicalID);
    if (!before) return false;
    if (!DisplayColorProfile::set(system_, url, physicalID)) return false;
    // With no url, the virtual display is given the monitor's factory profile, because the
    // monitor's own default has to be named explicitly there. If this step fails, the monitor gets
    // its earlier custom setting back so that the two do not differ.
    if (DisplayColorProfile::set(system_, url ? *url : before->factory, it->second.virtualID)) return true;
    DisplayColorProfile::set(system_, before->custom, physicalID);
    return false;
}

} // namespace veluna
