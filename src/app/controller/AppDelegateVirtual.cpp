// Virtual Veluna orchestration: when to ask the engine, one enable at a time, and what to do with
// its answer.

#include <cmath>

#include "app/controller/AppDelegate.h"
#include "core/Log.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"

namespace veluna {

namespace {
// Starts, changes and ends the virtual sessions that carry a monitor's desktop, and records each
// outcome in the stored preferences. enableDisplay checks the request and hands it to hidpi_,
// whose answer goes through enableFinished and then on to the panels and a new reconcile pass.
// toggleDisplay and selectRung handle the user's choices, and both refuse to start while an enable
// is pending or a refresh change is running. rememberVirtualOutput and rememberNativeOutput write
// the choice that later passes restore. Sessions are looked up by physical display id, and code
// that runs later must look them up again, since a session may have ended by then.
bool sameRate(double a, double b) {
    // 59.94 and 59.95 count as the same rate, 59.94 and 60 do not.
    return std::abs(a - b) < 0.025;
}
} // namespace

// On a refusal the completion runs with false before this returns; otherwise it runs when the
// engine answers. It is not called if the controller is gone or quitting by then.
void AppDelegate::enableDisplay(const PhysicalDisplay& d, EnableRequest request,
                                EnableCompletion completion) {
    auto done = [&completion](bool ok) {
        if (completion) completion(ok);
    };
    if (!hidpi_->pending().empty() || hidpi_->sessions().contains(d.id)) return done(false);
    messages_.clearMessage(d.uuid);
    auto prefs = store_.prefs(d.uuid);

    // A stored origin is passed on only when another display that is not a mirror slave is online,
    // since a lone display has nothing to be placed against.
    std::optional<Point> origin;
    bool othersArranged = false;
    for (auto id : Displays::onlineIDs(system()))
        if (id != d.id && !Displays::isMirrorSlave(system(), id)) othersArranged = true;
    if (othersArranged && prefs)
        if (auto o = prefs->origin()) origin = Point{double(o->x), double(o->y)};

    if (!sameConnectedDisplay(d)) return done(false);
    if (auto details = nativePanelDetails(d.id); details && details->hdr == true) {
        virtualSessions_.recordEnableFailure(d.uuid);
        fail(d.uuid, "virtual Veluna refused: the display uses HDR",
             L("此显示器当前使用 HDR，已保留 macOS 原生显示输出。"));
        return done(false);
    }
    // A rate in the request wins. The stored rate is used only when restoring; for a new choice by
    // the user without a rate, the engine gets none.
    std::optional<double> rate = request.refresh;
    if (!rate && !request.saveChoice && prefs) rate = prefs->refreshRate;
    auto builtin = builtinRung();

    // Holds the controller weakly, so a late answer does not keep it alive. The completion is
    // captured by value because the done helper above refers to a parameter that is gone by then.
    hidpi_->enable(d, request.rung, origin, builtin, rate,
                   [weak = weak_from_this(), d, request, prefs, completion](VirtualHiDPI::Result result) {
                       auto self = weak.lock();
                       if (!self || self->terminating_) return;
                       // The outcome is stored first, so the completion and the panels see it. The
                       // reconcile pass comes last and can then start the next waiting display, as
                       // only one enable runs at a time.
                       self->enableFinished(d, request, prefs, result);
                       if (completion) completion(result.has_value());
                       self->updateControls();
                       self->scheduleReconcile();
                   });
}

void AppDelegate::enableFinished(const PhysicalDisplay& d, const EnableRequest& request,
                                 const std::optional<DisplayPrefs>& prefs,
                                 const VirtualHiDPI::Result& result) {
    if (!result) {
        auto text = result.error().localizedDescription();
        qCCritical(lcDisplay, "enable failed on %s: %s", d.name.c_str(), text.c_str());
        virtualSessions_.recordEnableFailure(d.uuid);
        // The user's own choice shows the engine's error as it is; a failed restore wraps it in a
        // note that the earlier setting was kept.
        fail(d.uuid, "",
             request.saveChoice ? text : L("未能恢复上次的虚拟 Veluna。%@ 已保留上次设置。", text));
        colorChecks_.recheck(d.id);
        return;
    }
    qCInfo(lcDisplay, "enabled Veluna on %s", d.name.c_str());
    virtualSessions_.resetEnableRetries(d.uuid);
    virtualSessions_.rememberEnabled(d.uuid);
    if (auto it = hidpi_->sessions().find(d.id); it != hidpi_->sessions().end()) {
        colorChecks_.recheck(d.id);
        // A restore normally leaves the preferences alone. It writes them only to fill a gap, for
        // example when a size was stored without a refresh rate.
        if (request.saveChoice || (prefs && prefs->enabled && (!prefs->rung || !prefs->refreshRate)))
            rememberVirtualOutput(it->second);
    }
    if (!restoreRememberedArrangement(ArrangementRetry::oneSecondLater)) restoreArrangement();
    // After a second the session may have ended or the id may belong to another monitor, so both
    // are checked before colour and arrangement are applied again and the origins are saved.
    services_.scheduler.after(seconds(1.0), weakly([d](AppDelegate& self) {
                                  auto it = self.hidpi_->sessions().find(d.id);
                                  if (it == self.hidpi_->sessions().end() ||
                                      it->second.physical.uuid != d.uuid)
                                      return;
                                  self.hidpi_->restoreOutputColor(d.id);
                                  self.recoverArrangement(d);
                                  self.persistOrigins();
                                  self.updateControls();
                              }));
}

// A session whose physical display does not mirror its virtual one yet makes the layout unsettled.
// reconcile then waits, so a half-built layout is not saved as the user's arrangement.
bool AppDelegate::layoutSettled() {
    if (!hidpi_->pending().empty()) return false;
    for (const auto& [id, s] : hidpi_->sessions())
        if (system().displays->mirrorsDisplay(id) != s.virtualID) return false;
    return true;
}

// Falls back to the last stored size when the built-in panel gives no answer. The store is written
// only when the size differs, and not while quitting.
std::optional<Rung> AppDelegate::builtinRung() {
    auto current = Displays::builtinLooksLike(system());
    auto stored = store_.builtinLooksLike();
    if (!current) return stored;
    if (stored != current && !terminating_) store_.setBuiltinLooksLike(current);
    return current;
}

void AppDelegate::toggleDisplay(const PhysicalDisplay& d) {
    if (!hidpi_->pending().empty() || modeTrial_.isChangingRefresh()) return;
    if (auto it = hidpi_->sessions().find(d.id); it != hidpi_->sessions().end()) {
        // Copied before disable ends the session that holds it.
        auto original = it->second.originalMode;
        hidpi_->disable(d.id);
        rememberNativeOutput(d, original);
        applyStoredPlacement(d);
        return;
    }
    // A request by the user clears earlier failures, so an exhausted retry count does not block
    // it.
    virtualSessions_.resetEnableRetries(d.uuid);
    enableDisplay(d, {.saveChoice = true}, nullptr);
}

// Takes one of three paths: no session starts one with this size, a different refresh rate goes to
// changeRefresh, and otherwise the running session only changes its size.
void AppDelegate::selectRung(const Rung& rung, const PhysicalDisplay& d, std::optional<double> refresh) {
    if (!hidpi_->pending().empty() || modeTrial_.isChangingRefresh()) return;
    auto it = hidpi_->sessions().find(d.id);
    if (it == hidpi_->sessions().end()) {
        virtualSessions_.resetEnableRetries(d.uuid);
        enableDisplay(d, {.rung = rung, .refresh = refresh, .saveChoice = true}, nullptr);
        return;
    }
    if (refresh && !sameRate(*refresh, it->second.refreshRate)) {
        changeRefresh(*refresh, d, rung);
        return;
    }

    // The old size, reference and bounds are read before setRung changes them; they serve to go
    // back on failure and to keep the display on the same side on success.
    const auto previous = it->second.currentRung;
    const DisplayID virtualID = it->second.virtualID;
    auto prefs = store_.prefs(d.uuid);
    auto reference = placementReference(virtualID, prefs ? prefs->placementReference : std::nullopt);
    const auto old = system().displays->bounds(virtualID);
    const Rect oldBounds{{old.x, old.y}, {old.width, old.height}};

    auto rateOf = [this](DisplayID id) {
        auto mode = system().displays->currentMode(id);
        return mode ? mode->refreshRate : 0.0;
    };
    bool ok = hidpi_->setRung(rung, d.id);
    if (ok) {
        const auto& s = hidpi_->sessions().at(d.id);
        // Success needs both the physical and the virtual display at the session's rate, and a
        // synchronized colour profile. A display without a current mode reports 0.0, which fails
        // the comparison with a real rate.
        ok = sameRate(rateOf(d.id), s.refreshRate) && sameRate(rateOf(s.virtualID), s.refreshRate) &&
             hidpi_->synchronizeColorProfile(d.id);
    }
    if (!ok) {
        // Its answer needs no check: the engine records a size only once it is on screen, so the
        // session never names a size that failed.
        hidpi_->setRung(previous, d.id);
        fail(d.uuid, "", L("无法切换至 %@，已尝试恢复之前的模式。", rung.label()));
        return;
    }
    messages_.clearMessage(d.uuid);
    rememberVirtualOutput(hidpi_->sessions().at(d.id));
    colorChecks_.recheck(d.id);
    scheduleReconcile();
    if (!reference) return;
    // The side comes from the old bounds, since the new size has already moved the edges. An
    // offset is passed only if the user's preferences hold one.
    DisplaySide side(oldBounds, reference->frame);
    std::optional<std::int64_t> offset;
    if (prefs && prefs->placementOffset) offset = side.offset(oldBounds.origin, reference->frame);
    if (applyPlacement(side, d, reference->key, offset)) persistOrigins();
}

// A display without preferences starts as enabled. The mark for an applied native mode is dropped,
// because the virtual output has replaced it.
void AppDelegate::rememberVirtualOutput(const VirtualHiDPI::Session& session) {
    if (terminating_) return;
    auto prefs = store_.prefs(session.physical.uuid).value_or(DisplayPrefs(true));
    prefs.rememberVirtualMode(session.currentRung, session.refreshRate);
    store_.set(prefs, session.physical.uuid);
    modeTrial_.forgetApplied(session.physical.id);
}

void AppDelegate::rememberNativeOutput(const PhysicalDisplay& d,
                                       const std::optional<platform::DisplayMode>& mode) {
    const auto& displays = *system().displays;
    // The id may have passed to another monitor; its preferences must not be written under this
    // UUID.
    if (displays.isBuiltin(d.id) || displays.uuid(d.id) != d.uuid) return;
    virtualSessions_.forgetEnabled(d.uuid);
    if (terminating_) return;
    auto prefs = store_.prefs(d.uuid).value_or(DisplayPrefs(false));
    if (mode) {
        const auto signature = ModeSignature::from(*mode);
        prefs.rememberNativeMode(signature);
        auto now = displays.currentMode(d.id);
        // Marked as applied only when the monitor really runs this mode now. Otherwise the mark
        // and the retry count are reset, so that a later pass can try to restore it.
        if (isDirectExternal(d) && now && ModeSignature::from(*now) == signature) {
            modeTrial_.markApplied(d.id, d.uuid);
        } else {
            modeTrial_.forgetApplied(d.id);
            modeTrial_.resetRestoreRetries(d.uuid);
        }
        colorChecks_.recheck(d.id);
    } else {
        // Without a known mode only the virtual output is switched off; a native mode stored
        // earlier stays as it was.
        prefs.enabled = false;
    }
    store_.set(prefs, d.uuid);
    scheduleReconcile();
}

// True for an active external monitor that shows its own picture and still has the same UUID. A
// monitor in a session is mirrored, so it does not qualify.
bool AppDelegate::isDirectExternal(const PhysicalDisplay& d) const {
    const auto& displays = *system().displays;
    return displays.isActive(d.id) && !displays.isBuiltin(d.id) && displays.uuid(d.id) == d.uuid &&
           !displays.isInMirrorSet(d.id);
}

} // namespace veluna
