// The reconciliation pass: after every display change, brings the system back in line with what
// the user chose.

#include "app/controller/AppDelegate.h"
#include "core/Log.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"
#include "engine/virtual/DisplayOutputColor.h"

namespace veluna {

void AppDelegate::reconcile() {
    if (terminating_) return;
    // With no answer from the display system everything stays as it is; the panels say so.
    if (!displaySystemAnswers()) return updateControls();
    const auto& displays = *system().displays;
    // A running mode preview holds everything back; one that lost its display or ran out ends.
    if (const auto& trial = modeTrial_.modePreview()) {
        const auto& p = trial->display;
        bool valid = displays.isActive(p.id) && displays.uuid(p.id) == p.uuid &&
                     !displays.isInMirrorSet(p.id) && services_.scheduler.continuousNow() < trial->deadline;
        if (valid) {
            updateControls();
            return;
        }
        finishModePreview({.refreshControls = false});
    }
    services_.preview.updateDestination();
    virtualDisplays_.removeOffline();

    // With every physical display off, one remembered display comes back on.
    if (!power_.isChangingPower()) {
        clearReconnectedDisplays();
        if (!power_.disconnected().empty() && physicalDesktops().empty()) {
            for (const auto& [uuid, entry] : power_.disconnected()) {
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
    for (const auto& [id, s] : hidpi_->sessions()) {
        if (hidpi_->pending().contains(id)) continue;
        auto now = current.find(id);
        if (now == current.end() || now->second != s.physical.uuid)
            ending.push_back({id, true});
        else if (displays.mirrorsDisplay(id) != s.virtualID)
            ending.push_back({id, false});
    }
    // What was read holds only when the display system still answers: a monitor it did not
    // describe is not gone.
    if (!displaySystemAnswers()) return updateControls();

    // A display that left or changed UUID since the previous pass is connected anew.
    for (const auto& [id, uuid] : std::map(virtualSessions_.connectedModeDisplays()))
        if (auto now = current.find(id); now == current.end() || now->second != uuid)
            resetModeRestoration(id);
    for (const auto& [id, uuid] : current)
        if (!virtualSessions_.connectedModeDisplays().contains(id)) colorChecks_.recheck(id);
    virtualSessions_.setConnectedModeDisplays(current);
    virtualSessions_.keepEnableRetries(externalUUIDs);
    modeTrial_.keepRestoreRetries(externalUUIDs);

    // The sessions decided above end.
    for (auto [id, gone] : ending) {
        if (gone) qCInfo(lcDisplay, "panel %u gone, tearing down", id);
        hidpi_->disable(id);
        if (!gone) colorChecks_.recheck(id);
    }

    // Virtual Veluna comes back for the displays that want it, one enable at a time.
    for (const auto& d : externals) {
        if (hidpi_->sessions().contains(d.id) || !hidpi_->pending().empty() ||
            modeTrial_.isChangingRefresh() || virtualDisplays_.isCreating() || power_.isChangingPower() ||
            !displays.isActive(d.id) || displays.isInMirrorSet(d.id) || power_.isDisconnected(d.uuid))
            continue;
        auto prefs = store_.prefs(d.uuid);
        bool wanted =
            virtualSessions_.wasEnabledThisLaunch(d.uuid) || (prefs && prefs->shouldRestoreVirtualHiDPI());
        if (!wanted || !virtualSessions_.enableRetries().allows(d.uuid)) continue;
        enableDisplay(d, {.rung = prefs ? prefs->rung : std::nullopt}, nullptr);
    }

    if (!layoutSettled() || modeTrial_.isChangingRefresh() || virtualDisplays_.isCreating() ||
        power_.isChangingPower()) {
        qCInfo(lcDisplay, "layout not settled (enable in flight or mirror missing), waiting");
        lastArrangedSet_.clear();
        updateControls();
        return;
    }

    // Stored native modes and output formats.
    if (colorChecks_.takeWake()) {
        for (const auto& [id, uuid] : current)
            colorChecks_.recheck(id);
    }
    for (const auto& d : externals) {
        if (power_.isDisconnected(d.uuid)) continue;
        restoreNativeModeIfNeeded(d);
        if (!colorChecks_.isDue(d.id)) continue;
        if (hidpi_->sessions().contains(d.id)) {
            hidpi_->restoreOutputColor(d.id);
            colorChecks_.done(d.id);
            continue;
        }
        if (!isDirectExternal(d)) continue;
        colorChecks_.done(d.id);
        auto prefs = store_.prefs(d.uuid);
        bool wantsFullRange = (prefs && !prefs->enabled && prefs->nativeMode) ||
                              (prefs && prefs->shouldRestoreVirtualHiDPI()) ||
                              virtualSessions_.wasEnabledThisLaunch(d.uuid);
        if (!wantsFullRange) continue;
        if (DisplayOutputColor::preferFullRangeRGB(system(), d.id) ==
                DisplayOutputColor::Result::systemDefault &&
            modeTrial_.isApplied(d.id, d.uuid) && !messages_.hasMessage(d.uuid))
            fail(d.uuid, "full-range RGB was not applied; the system's output format stays",
                 L("当前连接未能应用全范围 RGB，使用 macOS 输出格式。"));
    }
    std::vector<DisplayID> sessionIDs;
    for (const auto& [id, s] : hidpi_->sessions())
        sessionIDs.push_back(id);
    for (auto id : sessionIDs)
        hidpi_->synchronizeColorProfile(id);

    // Arrangement: a new set of displays gets its remembered arrangement back; the same set saves.
    std::set<std::string> arranged;
    for (auto id : Displays::onlineIDs(system())) {
        if (Displays::isMirrorSlave(system(), id)) continue;
        if (auto uuid = displays.uuid(id)) arranged.insert(*uuid);
    }
    if (arranged == lastArrangedSet_) {
        persistOrigins();
    } else {
        lastArrangedSet_ = arranged;
        recoverArrangement(std::nullopt);
    }
    updateControls();
}

} // namespace veluna
