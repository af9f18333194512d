// Native display modes: a switch on trial for 15 seconds that the user keeps or that goes back on
// its own, the refresh rate, and a kept mode put back whenever its display connects again.

#include <algorithm>
#include <unordered_set>

#include "app/controller/AppDelegate.h"
#include "core/Log.h"
#include "core/RepeatingTimer.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"
#include "engine/model/ModeSelection.h"

namespace veluna {

namespace {

// Puts native modes on trial and ends each trial by keeping or reverting it. previewNativeMode is
// the common entry, used by selectNativeMode and by changeRefresh for displays without a virtual
// session; it hands the former state to modeTrial_ and starts a timer. That timer drives
// updateModeConfirmation, which ends in finishModePreview when time runs out. Displays with a
// session take a detour: the session is disabled, and work goes on after a short delay with the
// display looked up again by UUID. restoreNativeModeIfNeeded applies a remembered mode without a
// trial.
constexpr Duration kNativeModeDelay = seconds(0.5);
constexpr Duration kRefreshDelay = seconds(0.3);

} // namespace

// Finds the present record of a display after a delay, when the ID in an older copy may no longer
// be right. The result is empty if the display is not among the physical externals now.
std::optional<PhysicalDisplay> AppDelegate::externalWithUUID(const std::string& uuid) {
    for (auto& e : physicalExternals())
        if (e.uuid == uuid) return std::move(e);
    return std::nullopt;
}

void AppDelegate::selectNativeMode(const platform::DisplayMode& mode, const PhysicalDisplay& d) {
    auto it = hidpi_->sessions().find(d.id);
    if (it == hidpi_->sessions().end()) {
        previewNativeMode(mode, d, std::nullopt);
        return;
    }
    // Copied before the session is disabled, as it is needed to bring the virtual mode back if the
    // trial cannot start or is reverted.
    VirtualModeRestore previous{it->second.currentRung, it->second.refreshRate};
    // While this is set, changeRefresh ignores requests, so a second switch cannot begin during
    // the delay.
    modeTrial_.beginRefreshChange();
    hidpi_->disable(d.id);
    services_.scheduler.after(kNativeModeDelay, weakly([mode, d, previous](AppDelegate& self) {
                                  self.modeTrial_.endRefreshChange();
                                  auto found = self.externalWithUUID(d.uuid);
                                  if (!found) {
                                      self.reconcile();
                                      return;
                                  }
                                  // Done before the trial starts, because previewNativeMode
                                  // records the arrangement it finds as the one to go back to.
                                  self.applyStoredPlacement(*found);
                                  // On success the virtual mode stays off and travels with the
                                  // trial. On failure it is enabled again, and the message follows
                                  // once that attempt has ended, whatever its result.
                                  if (!self.previewNativeMode(mode, *found, previous)) {
                                      auto uuid = found->uuid;
                                      self.enableDisplay(
                                          *found, {.rung = previous.rung, .refresh = previous.refresh},
                                          [weak = self.weak_from_this(), uuid](bool) {
                                              auto again = weak.lock();
                                              if (!again || again->terminating_) return;
                                              again->fail(uuid, "", L("无法切换到所选原生模式。"));
                                              again->updateControls();
                                          });
                                  }
                                  self.updateControls();
                              }));
}

// Returns true only if a trial was started. Most refusals are silent; a mode that is gone or could
// not be set is reported here too.
bool AppDelegate::previewNativeMode(const platform::DisplayMode& mode, const PhysicalDisplay& d,
                                    std::optional<VirtualModeRestore> previousVirtualMode) {
    const auto requested = ModeSignature::from(mode);
    const auto& displays = *system().displays;
    // One trial at a time, and the ID must still belong to this monitor.
    if (displays.uuid(d.id) != d.uuid || modeTrial_.modePreview()) return false;
    if (!displays.isActive(d.id) || displays.isInMirrorSet(d.id)) return false;
    auto current = displays.currentMode(d.id);
    // Without the current mode there would be nothing to revert to.
    if (!current) return false;

    std::optional<platform::DisplayMode> target;
    if (ModeSignature::from(*current) == requested) {
        // After a virtual session the display may already be in the requested mode. The trial then
        // starts without a mode switch, so that the user can still go back to the virtual mode.
        if (!previousVirtualMode) return false; // already in effect
    } else {
        // The list is read afresh and matched by signature, and the matching entry is what gets
        // set, not the mode passed in.
        auto modes = Displays::modeInfosWithRefs(system(), d.id);
        for (const auto& ref : modes.refs)
            if (ref.usableForDesktop && ModeSignature::from(ref) == requested) {
                target = ref;
                break;
            }
        if (!target) {
            fail(d.uuid, "the chosen mode is no longer offered", L("所选显示模式已不可用。"));
            return false;
        }
    }

    // Origins, main display and output colour are recorded before the switch, since changing the
    // mode can alter them.
    auto origins = arrangedOrigins().origins;
    const bool wasMain = displays.isMain(d.id);
    auto outputColor = DisplayOutputColor::current(system(), d.id);
    if (target && !DisplayOutputColor::setMode(system(), *target, d.id, d.id)) {
        fail(d.uuid, "the mode configuration did not complete", L("macOS 未能应用所选显示模式。"));
        return false;
    }
    // A lost colour preference is reported but does not stop the trial.
    if (DisplayOutputColor::preferFullRangeRGB(system(), d.id) == DisplayOutputColor::Result::systemDefault)
        fail(d.uuid, "full-range RGB was not applied; the system's output format stays",
             L("当前连接未能应用全范围 RGB，使用 macOS 输出格式。"));

    modeTrial_.start(
        ModePreview{
            .display = d,
            .original = *current,
            .originalOutputColor = outputColor,
            .deadline = services_.scheduler.continuousNow() + modeConfirmationTime,
            .wasMain = wasMain,
            .origins = std::move(origins),
            .requested = requested,
            .previousVirtualMode = previousVirtualMode,
        },
        RepeatingTimer::start(services_.scheduler, modeTimerInterval,
                              weakly([](AppDelegate& self) { self.updateModeConfirmation(); })));
    controls().revealModeConfirmation();
    return true;
}

// Runs on each tick of the trial timer. Without a trial it just clears a confirmation that is
// still showing.
void AppDelegate::updateModeConfirmation() {
    const auto& trial = modeTrial_.modePreview();
    if (!trial) {
        if (controls().confirmation()) controls().setModeConfirmation(std::nullopt);
        return;
    }
    const auto remaining = trial->deadline - services_.scheduler.continuousNow();
    if (remaining <= Duration::zero()) {
        finishModePreview({}); // the time ran out: a revert
        return;
    }
    const auto second = std::chrono::duration_cast<Duration>(std::chrono::seconds(1));
    // With 14.2 seconds left this gives 15, and with exactly 14 it gives 14. As the remaining time
    // is above zero here, the countdown does not show 0.
    const std::int64_t seconds = (remaining + second - Duration(1)) / second; // rounded up
    controls().setModeConfirmation(DisplayWindow::ModeConfirmation{trial->display.name, seconds});
}

// Tries twice: first mode and origins in one configuration, then the mode alone. The second
// attempt also follows when a step of the first fails or its completion is refused. False means
// that the old mode could not be set either way.
bool AppDelegate::revertModePreview(const ModePreview& preview) {
    auto& displays = *system().displays;
    const DisplayID id = preview.display.id;
    auto arranged = arrangedOrigins();
    std::set<std::string> before, now;
    for (const auto& [uuid, o] : preview.origins)
        before.insert(uuid);
    for (const auto& [uuid, o] : arranged.origins)
        now.insert(uuid);

    // Mode and origins together, while the same displays are arranged and the main one is the same.
    if (before == now && displays.isMain(id) == preview.wasMain) {
        if (auto config = displays.beginConfiguration()) {
            bool ok = displays.configureDisplayWithDisplayMode(*config, id, preview.original) ==
                      platform::kErrorSuccess;
            for (const auto& [uuid, origin] : preview.origins) {
                if (!ok) break;
                auto at = displayCoordinates(Point{double(origin.x), double(origin.y)});
                // The lookup with at() relies on the check above that the same UUIDs are arranged
                // now as before the trial; it would throw for a missing one.
                ok = at && displays.configureDisplayOrigin(*config, arranged.ids.at(uuid), at->first,
                                                           at->second) == platform::kErrorSuccess;
            }
            if (!ok)
                displays.cancelConfiguration(*config);
            else if (displays.completeConfiguration(*config, platform::ConfigureOption::forAppOnly) ==
                     platform::kErrorSuccess)
                return true;
        }
    }
    auto config = displays.beginConfiguration();
    if (!config) return false;
    if (displays.configureDisplayWithDisplayMode(*config, id, preview.original) != platform::kErrorSuccess) {
        displays.cancelConfiguration(*config);
        return false;
    }
    return displays.completeConfiguration(*config, platform::ConfigureOption::forAppOnly) ==
           platform::kErrorSuccess;
}

void AppDelegate::finishModePreview(TrialEnd end) {
    const bool keep = end.keep;
    // Takes the trial out of modeTrial_ first. If the timer and the user end it almost together,
    // the second call finds nothing and returns.
    auto finished = modeTrial_.finish();
    if (!finished) return;
    auto preview = std::move(*finished);

    const auto& displays = *system().displays;
    const auto& d = preview.display;
    // If the display is gone, mirrored or now a different monitor, its mode is left alone: nothing
    // is remembered or reverted, and at most the reconcile below runs.
    const bool valid =
        displays.isActive(d.id) && displays.uuid(d.id) == d.uuid && !displays.isInMirrorSet(d.id);
    if (valid) {
        const auto inTime = [&] { return services_.scheduler.continuousNow() < preview.deadline; };
        auto current = displays.currentMode(d.id);
        // Keeping needs more than the user's word: the deadline must not have passed, and the
        // display must really be in the requested mode. Otherwise the trial is reverted like a
        // refused one.
        if (keep && inTime() && current && ModeSignature::from(*current) == preview.requested) {
            rememberNativeOutput(d, current);
        } else {
            if (revertModePreview(preview)) {
                DisplayOutputColor::restore(system(), preview.originalOutputColor, d.id);
            } else {
                fail(d.uuid, "the mode on trial could not be reverted",
                     L("无法恢复显示模式，请在 macOS 显示器设置中检查。"));
            }
            // The virtual mode is brought back even if the native mode could not be reverted.
            if (end.restoreVirtual && preview.previousVirtualMode)
                enableDisplay(d,
                              {.rung = preview.previousVirtualMode->rung,
                               .refresh = preview.previousVirtualMode->refresh},
                              nullptr);
            // A keep that came too late ends as a plain revert without this message, which is
            // meant for a mode that did not hold.
            if (keep && inTime())
                fail(d.uuid, "the kept mode was not in effect and was reverted",
                     L("所选模式未生效，已尝试恢复之前的显示模式。"));
        }
    }
    if (end.refreshControls) reconcile();
}

// With a virtual session, the session is ended and started anew at the new rate; otherwise the
// matching native mode goes on trial. A missing rung means the current one stays.
void AppDelegate::changeRefresh(double rate, const PhysicalDisplay& d, std::optional<Rung> rung) {
    // Requests are ignored while a virtual display is pending or another change is running.
    if (!hidpi_->pending().empty() || modeTrial_.isChangingRefresh()) return;
    messages_.clearMessage(d.uuid);
    if (auto it = hidpi_->sessions().find(d.id); it != hidpi_->sessions().end()) {
        // What to go back to when the new rate fails (the session itself ends with `disable`).
        struct Previous {
            Rung currentRung;
            double refreshRate;
        };
        const Previous old{it->second.currentRung, it->second.refreshRate};
        if (ModeSelection::sameRefresh(old.refreshRate, rate)) return;
        // Must be matched by endRefreshChange, or later requests would be ignored. That happens
        // when the display is gone, when the new rate works, and after the attempt to return to
        // the old rate.
        modeTrial_.beginRefreshChange();
        const Rung target = rung.value_or(old.currentRung);
        hidpi_->disable(d.id);
        services_.scheduler.after(
            kRefreshDelay, weakly([d, rate, target, old](AppDelegate& self) {
                auto found = self.externalWithUUID(d.uuid);
                if (!found) {
                    self.modeTrial_.endRefreshChange();
                    self.updateControls();
                    return;
                }
                auto monitor = *found;
                // The choice is saved with the new rate only; the fallback below leaves saveChoice
                // out.
                self.enableDisplay(
                    monitor, {.rung = target, .refresh = rate, .saveChoice = true},
                    [weak = self.weak_from_this(), monitor, old](bool ok) {
                        auto self = weak.lock();
                        if (!self || self->terminating_) return;
                        if (ok) {
                            self->modeTrial_.endRefreshChange();
                            return;
                        }
                        self->enableDisplay(
                            monitor, {.rung = old.currentRung, .refresh = old.refreshRate},
                            [weak, uuid = monitor.uuid](bool) {
                                auto again = weak.lock();
                                if (!again || again->terminating_) return;
                                again->modeTrial_.endRefreshChange();
                                again->fail(uuid,
                                            "the refresh rate did not take; virtual Veluna was brought back",
                                            L("所选刷新率不可用，已尝试恢复之前的模式。"));
                                again->updateControls();
                            });
                    });
            }));
        return;
    }
    auto modes = Displays::modeInfosWithRefs(system(), d.id);
    auto candidates = nativeRefreshModes(system().displays->currentMode(d.id), modes.infos, modes.refs);
    for (const auto& info : candidates)
        if (ModeSelection::sameRefresh(info.refreshRate, rate)) {
            // The index can be used directly, because nativeRefreshModes has dropped entries whose
            // index does not fit refs.
            previewNativeMode(modes.refs[static_cast<std::size_t>(info.index)], d, std::nullopt);
            return;
        }
    fail(d.uuid, "the chosen refresh rate is no longer offered", L("所选刷新率已不可用。"));
}

void AppDelegate::restoreNativeModeIfNeeded(const PhysicalDisplay& d) {
    // Stops at once if the mode has already been applied to this display under this ID, so
    // repeated calls do not undo a later change.
    if (modeTrial_.isApplied(d.id, d.uuid)) return;
    if (!modeTrial_.nativeModeRetries().allows(d.uuid) || !isDirectExternal(d)) return;
    auto prefs = store_.prefs(d.uuid);
    // A remembered native mode counts only while the virtual mode is switched off in the
    // preferences.
    if (!prefs || prefs->enabled || !prefs->nativeMode) return;
    const auto wanted = *prefs->nativeMode;
    const auto& displays = *system().displays;
    auto inEffect = [&] {
        auto now = displays.currentMode(d.id);
        return now && ModeSignature::from(*now) == wanted;
    };
    bool ok = inEffect();
    if (!ok) {
        auto modes = Displays::modeInfosWithRefs(system(), d.id);
        auto match = std::ranges::find_if(modes.refs, [&](const platform::DisplayMode& m) {
            return m.usableForDesktop && ModeSignature::from(m) == wanted;
        });
        // A failure at the first match is not tried again with a later one.
        ok = match != modes.refs.end() && DisplayOutputColor::setMode(system(), *match, d.id, d.id) &&
             inEffect();
    }
    if (ok) {
        modeTrial_.markApplied(d.id, d.uuid);
        modeTrial_.resetRestoreRetries(d.uuid);
        messages_.clearMessage(d.uuid);
        colorChecks_.recheck(d.id);
        return;
    }
    modeTrial_.recordRestoreFailure(d.uuid);
    // The failure is recorded first, so this asks whether another attempt is left. The message
    // appears when the last one is used up; later calls return at the check near the top, and the
    // preference itself is not changed.
    if (modeTrial_.nativeModeRetries().allows(d.uuid))
        scheduleReconcile();
    else
        fail(d.uuid, "the remembered mode could not be restored within its retries",
             L("当前连接暂时无法恢复上次的显示模式，已保留原设置供下次重连。"));
}

std::vector<platform::DisplayMode>
AppDelegate::resolutionModes(const std::vector<platform::DisplayMode>& modes,
                             const std::optional<platform::DisplayMode>& current) {
    std::vector<platform::DisplayMode> list;
    std::unordered_set<ModeSignature> seen;
    auto add = [&](const platform::DisplayMode& m) {
        if (seen.insert(ModeSignature::from(m)).second) list.push_back(m);
    };
    // Added first, so the current mode is listed even if it is not usable for the desktop, and a
    // later mode with the same signature is dropped as a duplicate.
    if (current) add(*current);
    for (const auto& m : modes)
        if (m.usableForDesktop) add(m);
    // Largest first: at equal width and height the mode with more pixels leads, so 2560 by 1440
    // drawn with 5120 pixels across comes before the one with 2560, and then 144 Hz before 60 Hz.
    std::ranges::stable_sort(list, [](const platform::DisplayMode& a, const platform::DisplayMode& b) {
        return std::tuple(a.width, a.height, a.pixelWidth, a.refreshRate) >
               std::tuple(b.width, b.height, b.pixelWidth, b.refreshRate);
    });
    return list;
}

std::vector<ModeInfo> AppDelegate::nativeRefreshModes(const std::optional<platform::DisplayMode>& current,
                                                      const std::vector<ModeInfo>& modes,
                                                      const std::vector<platform::DisplayMode>& refs) {
    std::vector<ModeInfo> out;
    if (!current) return out;
    for (const auto& m : modes) {
        // Both the size in points and the size in pixels must agree, so a change of rate does not
        // alter the scaling: 1920 by 1080 drawn with 3840 by 2160 pixels does not match the same
        // size drawn with 1920 by 1080.
        if (m.width != current->width || m.height != current->height || m.pixelWidth != current->pixelWidth ||
            m.pixelHeight != current->pixelHeight)
            continue;
        auto i = static_cast<std::size_t>(m.index);
        // The sign is tested before refs is touched, since a negative index becomes a huge number
        // in the cast above.
        if (m.index >= 0 && i < refs.size() && refs[i].usableForDesktop) out.push_back(m);
    }
    return out;
}

} // namespace veluna
