// The reconciliation pass: after every display change, brings the system back in line with what
// the user chose.

#include "app/controller/AppDelegate.h"
#include "core/Log.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"
#include "engine/virtual/DisplayOutputColor.h"

namespace veluna {

void AppDelegate::reconcile() {
    if (terminating) return;
    // With no answer from the display system everything stays as it is; the panels say so.
    if (!displaySystemAnswers()) return updateControls();
    const auto& displays = *system().displays;
    // A running mode preview holds everything back; one that lost its display or ran out ends.
    if (modePreview) {
        const auto& p = modePreview->display;
        bool valid = displays.isActive(p.id) && displays.uuid(p.id) == p.uuid &&
                     !displays.isInMirrorSet(p.id) &&
                     services_.scheduler.continuousNow() < modePreview->deadline;
        if (valid) {
            updateControls();
            return;
        }
        finishModePreview({.refreshControls = false});
    }
    services_.preview.updateDestination();
    virtualDisplays.removeOffline();

    // With every physical display off, one remembered display comes back on.
    if (!powerChange) {
        clearReconnectedDisplays();
        if (!disconnected.empty() && physicalDesktops().empty()) {
            for (const auto& [uuid, entry] : disconnected) {
                if (!DisplayPower::id(system(), uuid, entry.hardwareID)) continue;
                setDisplayEnabled(std::string(uuid), {.on = true, .recovering = true});
                return;
            }
        }
    }

    // Connections.
    auto externals = physicalExternals();
    std::map<DisplayID, std::string> current;
    std::set<std::string> externalUUIDs;
    for (const auto& d : externals) {
        current[d.id] = d.uuid;
        externalUUIDs.insert(d.uuid);
    }
    // Sessions whose monitor left, changed UUID or stopped mirroring end, decided on the same reads.
    struct Ending {
        DisplayID id;
        bool gone; // else it stopped mirroring
    };
    std::vector<Ending> ending;
    for (const auto& [id, s] : hidpi->sessions()) {
        if (hidpi->pending().contains(id)) continue;
        auto now = current.find(id);
        if (now == current.end() || now->second != s.physical.uuid)
            ending.push_back({id, true});
        else if (displays.mirrorsDisplay(id) != s.virtualID)
            ending.push_back({id, false});
    }
    // What was read holds only when the display system still answers: a monitor it did not
    // describe is not gone.
    if (!displaySystemAnswers()) return updateControls();

    for (auto it = connectedModeDisplays.begin(); it != connectedModeDisplays.end();) {
        auto now = current.find(it->first);
        if (now != current.end() && now->second == it->second) {
            ++it;
            continue;
        }
        enableRetries.reset(it->second);
        nativeModeRetries.reset(it->second);
        appliedNativeModes.erase(it->first);
        needsOutputColorCheck.erase(it->first);
        it = connectedModeDisplays.erase(it);
    }
    for (const auto& [id, uuid] : current)
        if (!connectedModeDisplays.contains(id)) needsOutputColorCheck.insert(id);
    connectedModeDisplays = current;
    enableRetries.keep(externalUUIDs);
    nativeModeRetries.keep(externalUUIDs);

    // The sessions decided above end.
    for (auto [id, gone] : ending) {
        if (gone) qCInfo(lcDisplay, "panel %u gone, tearing down", id);
        hidpi->disable(id);
        if (!gone) needsOutputColorCheck.insert(id);
    }

    // Virtual Veluna comes back for the displays that want it, one enable at a time.
    for (const auto& d : externals) {
        if (hidpi->sessions().contains(d.id) || !hidpi->pending().empty() || changingRefresh ||
            virtualDisplays.isCreating() || powerChange || !displays.isActive(d.id) ||
            displays.isInMirrorSet(d.id) || disconnected.contains(d.uuid))
            continue;
        auto prefs = store.prefs(d.uuid);
        bool wanted =
            virtualHiDPIDisplaysThisLaunch.contains(d.uuid) || (prefs && prefs->shouldRestoreVirtualHiDPI());
        if (!wanted || !enableRetries.allows(d.uuid)) continue;
        enableDisplay(d, {.rung = prefs ? prefs->rung : std::nullopt}, nullptr);
    }

    if (!layoutSettled() || changingRefresh || virtualDisplays.isCreating() || powerChange) {
        qCInfo(lcDisplay, "layout not settled (enable in flight or mirror missing), waiting");
        lastArrangedSet.clear();
        updateControls();
        return;
    }

    // Stored native modes and output formats.
    if (needsWakeColorRestore) {
        needsWakeColorRestore = false;
        for (const auto& [id, uuid] : current)
            needsOutputColorCheck.insert(id);
    }
    for (const auto& d : externals) {
        if (disconnected.contains(d.uuid)) continue;
        restoreNativeModeIfNeeded(d);
        if (!needsOutputColorCheck.contains(d.id)) continue;
        if (hidpi->sessions().contains(d.id)) {
            hidpi->restoreOutputColor(d.id);
            needsOutputColorCheck.erase(d.id);
            continue;
        }
        if (!isDirectExternal(d)) continue;
        needsOutputColorCheck.erase(d.id);
        auto prefs = store.prefs(d.uuid);
        bool wantsFullRange = (prefs && !prefs->enabled && prefs->nativeMode) ||
                              (prefs && prefs->shouldRestoreVirtualHiDPI()) ||
                              virtualHiDPIDisplaysThisLaunch.contains(d.uuid);
        if (!wantsFullRange) continue;
        if (DisplayOutputColor::preferFullRangeRGB(system(), d.id) ==
                DisplayOutputColor::Result::systemDefault &&
            appliedNativeModes.contains(d.id) && appliedNativeModes.at(d.id) == d.uuid &&
            !lastErrors.contains(d.uuid))
            fail(d.uuid, "full-range RGB was not applied; the system's output format stays",
                 L("当前连接未能应用全范围 RGB，使用 macOS 输出格式。"));
    }
    std::vector<DisplayID> sessionIDs;
    for (const auto& [id, s] : hidpi->sessions())
        sessionIDs.push_back(id);
    for (auto id : sessionIDs)
        hidpi->synchronizeColorProfile(id);

    // Arrangement: a new set of displays gets its remembered arrangement back; the same set saves.
    std::set<std::string> arranged;
    for (auto id : Displays::onlineIDs(system())) {
        if (Displays::isMirrorSlave(system(), id)) continue;
        if (auto uuid = displays.uuid(id)) arranged.insert(*uuid);
    }
    if (arranged == lastArrangedSet) {
        persistOrigins();
    } else {
        lastArrangedSet = arranged;
        recoverArrangement(std::nullopt);
    }
    updateControls();
}

} // namespace veluna
