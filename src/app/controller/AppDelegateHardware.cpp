// The controller's monitor hardware: probes with their retries, level requests with smoothing and
// read-back, and single control writes. The I2C work runs on the hardware queue with value copies;
// results come back to the main queue and are applied only while their ticket is current.
#include <QUuid>
#include <algorithm>
#include <cmath>

#include "app/controller/AppDelegate.h"
#include "app/hardware/MonitorHardware.h"
#include "core/Log.h"
#include "engine/model/Displays.h"

namespace veluna {

namespace {

// Talks to external monitors in round trips of one shape: a main-queue method checks hardware_, a
// queued job does the slow transfer into a shared result, and a completion method checks the
// ticket again before storing it. Probes come first, because the snapshot they store is what the
// DDC path of setLevel and writeMonitor start from. Levels loop: setLevel leaves the newest
// request in levelRequests, sendLatestLevel takes it out and writes one step, and levelWritten
// sends the next step or closes the request.
constexpr Duration kAfterLevelWrite = std::chrono::milliseconds(65);
constexpr Duration kBeforeReadBack = std::chrono::milliseconds(80);
// Seconds to wait before each repeated read. With the first read that makes at most five attempts,
// the waits adding up to 11.25 seconds.
const std::vector<double> kProbeRetries{0.75, 1.5, 3.0, 6.0};

using Values = std::map<MonitorControl, MonitorValue>;

MonitorControl controlOf(LevelKind kind) {
    switch (kind) {
    case LevelKind::brightness:
        return MonitorControl::brightness;
    case LevelKind::volume:
        return MonitorControl::volume;
    case LevelKind::contrast:
        return MonitorControl::contrast;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind is not handled.
    return MonitorControl::brightness;
}

// The returned text is itself the key that levelWritten passes to L() for its failure message, so
// it has to stay in step with the translations.
std::string_view nameKey(LevelKind kind) {
    switch (kind) {
    case LevelKind::brightness:
        return "亮度";
    case LevelKind::volume:
        return "音量";
    case LevelKind::contrast:
        return "对比度";
    }
    return "亮度";
}

std::string newTicket() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// Turns a level from 0 to 1 into the monitor's own scale, rounding to the nearest step: 0.504 of a
// maximum of 100 gives 50. The range must be checked beforehand, as setLevel does.
std::uint16_t raw(double level, std::uint16_t maximum) {
    return static_cast<std::uint16_t>(std::round(level * maximum));
}

// The reverse of raw, for the indicator: 75 of 100 gives 0.75. A maximum of 0 is taken as 1 to
// avoid dividing by zero, and a current value above the maximum is held at 1.
double ratio(MonitorValue v) {
    return std::min(double(v.current) / std::max<double>(v.maximum, 1), 1.0);
}

} // namespace

void AppDelegate::updateHardware(const std::vector<PhysicalDisplay>& externals) {
    if (terminating_) return;
    std::map<DisplayID, std::string> ids;
    for (const auto& d : externals)
        ids[d.id] = d.uuid;
    // Pruning against the present UUID and ID pairs comes before probing, because probe skips a
    // display that still has a snapshot or a running probe.
    hardware_.prune(ids);
    for (const auto& d : externals)
        probe(d);
}

void AppDelegate::probe(const PhysicalDisplay& d) {
    if (power_.isChangingPower(d.uuid)) return;
    // A snapshot under the same display ID ends the matter, even an empty one. When the display
    // comes back under another ID, its old snapshot does not count and it is read again.
    if (const auto* s = hardware_.snapshot(d.uuid); s && s->id == d.id) return;
    if (hardware_.probing.contains(d.uuid)) return;
    auto ticket = newTicket();
    // The ticket must be registered before readHardware runs, which returns at once unless it
    // finds this same ticket under the UUID.
    hardware_.probing[d.uuid] = HardwareProbe{d.id, ticket};
    readHardware(d, ticket, {kMonitorControls.begin(), kMonitorControls.end()}, kProbeRetries);
}

void AppDelegate::readHardware(const PhysicalDisplay& d, const std::string& ticket,
                               const std::vector<MonitorControl>& commands,
                               const std::vector<double>& retryDelays) {
    auto it = hardware_.probing.find(d.uuid);
    // Matters for the retries: while one waited for its delay, the probe may have been removed or
    // replaced, and the old chain then ends here.
    if (it == hardware_.probing.end() || it->second.ticket != ticket) return;
    // Filled by the job and read by probeRead, which runs only after the job has posted done, so
    // the two queues do not touch the map at the same time.
    auto read = std::make_shared<Values>();
    Task done = weakly(
        [d, ticket, read, retryDelays](AppDelegate& self) { self.probeRead(d, ticket, *read, retryDelays); });
    // A job runs on its queue, which joins its thread only after the running job ended, so the job
    // needs no share of it; a share would keep the queue, and the job, running after their owners
    // and the platform are gone (and a job left queued would keep its queue alive).
    hardware_.queue->async([system = hardwareSystem(), queue = hardware_.queue.get(),
                            found = std::weak_ptr(hardware_.found), &scheduler = services_.scheduler, d,
                            commands, read, done = std::move(done)] {
        auto kept = found.lock(); // none: the controller's hardware state is gone
        if (auto service = kept ? kept->find(system, d) : nullptr) {
            for (auto control : commands) {
                if (auto v = MonitorHardware::value(control, *service, *queue))
                    (*read)[control] = *v;
                else
                    read->erase(control);
            }
        }
        // A level with a maximum of 0 has no scale to convert with. Dropping it makes it count as
        // missing, so that a retry asks for it again.
        for (auto level : {MonitorControl::brightness, MonitorControl::volume, MonitorControl::contrast})
            if (auto v = read->find(level); v != read->end() && v->second.maximum == 0) read->erase(v);
        scheduler.post(done);
    });
}

void AppDelegate::probeRead(const PhysicalDisplay& d, const std::string& ticket, const Values& read,
                            const std::vector<double>& retryDelays) {
    auto probe = hardware_.probing.find(d.uuid);
    if (probe == hardware_.probing.end() || probe->second.ticket != ticket) return;
    // The display ID may have gone offline or passed to another monitor during the read. Removing
    // the probe lets a later updateHardware start a new one.
    if (!system().displays->isOnline(d.id) || Displays::uuidString(system(), d.id) != d.uuid) {
        hardware_.probing.erase(probe);
        return;
    }
    HardwareSnapshot snapshot{.id = d.id, .ticket = ticket, .values = {}};
    const auto* stored = hardware_.snapshot(d.uuid);
    // Readings of a retry are added to what earlier attempts found. The stored ticket is kept too,
    // so level requests made between two attempts stay valid.
    if (stored && stored->id == d.id) snapshot = *stored;
    for (const auto& [control, value] : read)
        snapshot.values[control] = value;
    // A retry that read nothing new changes no panel: the panels are rebuilt only for a reading.
    const bool changed = !stored || stored->id != d.id || stored->values != snapshot.values;
    hardware_.store(d.uuid, snapshot);
    if (auto b = read.find(MonitorControl::brightness); b != read.end())
        qCDebug(lcDisplay, "DDC brightness ready on %u: %hu/%hu", d.id, b->second.current, b->second.maximum);

    const bool brightnessMissing = !snapshot.values.contains(MonitorControl::brightness) &&
                                   !MonitorHardware::displayServicesBrightness(system(), d.id);
    // Volume counts as missing only if the monitor answered for some control. A display without
    // any DDC value whose brightness the system can set is therefore complete and causes no
    // retries.
    const bool incomplete =
        brightnessMissing || (!snapshot.values.empty() && !snapshot.values.contains(MonitorControl::volume));
    if (incomplete && !retryDelays.empty()) {
        // The retry asks only for what is still missing, and passes on the delays without the
        // first: after 0.75 the list is 1.5, 3 and 6, and an empty list ends the probe.
        std::vector<MonitorControl> missing;
        for (auto control : kMonitorControls)
            if (!snapshot.values.contains(control)) missing.push_back(control);
        qCDebug(lcDisplay, "DDC probe on %u incomplete, retry in %fs", d.id, retryDelays.front());
        std::vector<double> rest(retryDelays.begin() + 1, retryDelays.end());
        services_.scheduler.after(seconds(retryDelays.front()),
                                  weakly([d, ticket, missing, rest](AppDelegate& self) {
                                      // The probing entry stays in place during the wait, which
                                      // keeps probe from starting a second chain for the same
                                      // display.
                                      self.readHardware(d, ticket, missing, rest);
                                  }));
        if (changed) setNeedsUpdateControls();
        return;
    }
    hardware_.probing.erase(d.uuid);
    if (changed) setNeedsUpdateControls();
}

void AppDelegate::setLevel(LevelKind kind, double value, bool final, const PhysicalDisplay& d,
                           DisplayID target) {
    // Checked before any conversion: a NaN is no level.
    if (!(value >= 0 && value <= 1)) return;
    auto& displays = *system().displays;
    // Shows the indicator on the screen of the target display, which may differ from the display
    // being adjusted. The built-in panel and virtual displays get none.
    auto showIndicator = [&] {
        if (!services_.levelHUD || displays.isBuiltin(d.id) || virtualDisplays_.ids().contains(d.id)) return;
        for (const auto& screen : system().screens->screens())
            if (screen.screenNumber == target) {
                services_.levelHUD->show(kind, value, d.name, d.uuid, screen);
                return;
            }
    };

    // Where the system itself can report the panel brightness, it is set directly on this queue,
    // without snapshot, ticket or smoothing.
    if (kind == LevelKind::brightness && MonitorHardware::displayServicesBrightness(system(), d.id)) {
        auto* brightness = system().brightness;
        if (!brightness || brightness->setBrightness(d.id, static_cast<float>(value)) != 0) {
            fail(d.uuid, "the system refused the panel brightness", L("无法调节硬件亮度。"));
            return; // nothing was set: the indicator does not say otherwise
        }
        showIndicator();
        if (final && services_.levelHUD)
            if (auto now = MonitorHardware::displayServicesBrightness(system(), d.id))
                services_.levelHUD->confirm(LevelKind::brightness, *now, d.uuid);
        return;
    }

    const auto control = controlOf(kind);
    const auto* snapshot = hardware_.snapshot(d.uuid);
    if (!snapshot || snapshot->id != d.id) return;
    auto v = snapshot->values.find(control);
    if (v == snapshot->values.end() || v->second.maximum == 0) return;
    // Only a level that will be written is shown.
    showIndicator();
    const LevelKey key{d.uuid, kind};
    const auto wanted = raw(value, v->second.maximum);
    auto draft = hardware_.levelDrafts.find(key);
    // Compared with the last level asked for, if there is one, since the stored value lags behind
    // during a drag. It has to be computed before the new draft replaces the old one.
    const auto previous =
        draft != hardware_.levelDrafts.end() ? raw(draft->second, v->second.maximum) : v->second.current;
    hardware_.levelDrafts[key] = value;
    // Small movements of a slider often land on the same raw value: with a maximum of 100, 0.502
    // and 0.504 are both 50. A final level goes out regardless, because it also brings the
    // read-back.
    if (!final && previous == wanted) return;
    // Overwrites a request still waiting for this display and kind, so a fast drag skips
    // intermediate levels instead of queueing them.
    hardware_.levelRequests[key] = LevelRequest{d, snapshot->ticket, wanted, final};
    sendLatestLevel(key, LevelStep::gradual);
}

void AppDelegate::sendLatestLevel(const LevelKey& key, LevelStep levelStep) {
    // One write per display and kind is under way at a time. The waiting request is not lost:
    // levelWritten looks for it when the current write ends.
    if (hardware_.activeLevelWrites.contains(key)) return;
    auto it = hardware_.levelRequests.find(key);
    if (it == hardware_.levelRequests.end()) return;
    auto request = std::move(it->second);
    hardware_.levelRequests.erase(it);
    const auto control = controlOf(key.kind);
    const auto* stored = hardware_.snapshot(key.uuid);
    // The request was made for a snapshot that has since been replaced or removed, so it is
    // dropped.
    if (!stored || stored->ticket != request.ticket) return;
    auto found = stored->values.find(control);
    if (found == stored->values.end()) return;
    const auto v = found->second;
    // Brightness moves towards the target in steps reckoned from the stored value; volume and
    // contrast, and brightness with LevelStep::whole, go there in one write.
    const auto step = key.kind == LevelKind::brightness && levelStep == LevelStep::gradual
                          ? MonitorHardware::nextBrightnessStep(v, request.value)
                          : request.value;
    const bool reaches = step == request.value;
    const bool finalStep = reaches && request.final;
    hardware_.activeLevelWrites.insert(key);

    struct Outcome {
        bool sent = false;
        std::optional<MonitorValue> readback;
    };
    auto outcome = std::make_shared<Outcome>();
    Task done = weakly([key, request, step, reaches, v, outcome](AppDelegate& self) {
        self.levelWritten(key, request, step, reaches, v, outcome->sent, outcome->readback);
    });
    // Holds its queue by address, as the probe does.
    hardware_.queue->async([system = hardwareSystem(), queue = hardware_.queue.get(),
                            found = std::weak_ptr(hardware_.found), &scheduler = services_.scheduler,
                            lease = stored->lease, request, control, step, finalStep, outcome,
                            done = std::move(done)] {
        const auto& d = request.display;
        auto kept = found.lock();
        // The lease is tested again after the service lookup and once more before the read-back,
        // because the display can be given up while the job is busy or sleeping.
        if (kept && lease->isValid() && system.displays->isOnline(d.id))
            if (auto service = kept->find(system, d))
                if (lease->isValid() && MonitorHardware::set(control, step, *service, *queue)) {
                    queue->sleep(kAfterLevelWrite);
                    outcome->sent = true;
                    if (finalStep && lease->isValid())
                        outcome->readback = MonitorHardware::value(control, *service, *queue);
                }
        qCDebug(lcDisplay, "level %hhu on %u: %hu, sent=%d, final=%d, readback=%hu", std::uint8_t(control),
                d.id, step, outcome->sent, finalStep,
                outcome->readback ? outcome->readback->current : std::uint16_t(0));
        scheduler.post(done);
    });
}

void AppDelegate::levelWritten(const LevelKey& key, const LevelRequest& request, std::uint16_t step,
                               bool reaches, MonitorValue v, bool sent,
                               std::optional<MonitorValue> readback) {
    // Must come before any call of sendLatestLevel below, which returns without writing while the
    // key is still marked active.
    hardware_.activeLevelWrites.erase(key);
    const auto control = controlOf(key.kind);
    const auto& d = request.display;
    const auto* stored = hardware_.snapshot(key.uuid);
    const bool valid = stored && stored->ticket == request.ticket && system().displays->isOnline(d.id) &&
                       Displays::uuidString(system(), d.id) == key.uuid && !power_.isDisconnected(key.uuid);
    const bool finalStep = reaches && request.final;
    // A final step that could not be read back keeps the last value the monitor confirmed.
    if (valid && key.kind == LevelKind::brightness && sent && (readback || !finalStep))
        hardware_.setValue(key.uuid, control, readback ? *readback : MonitorValue{step, v.maximum});
    // A newer request takes over from here, and the rest of this one is abandoned without a
    // message. Its own ticket is checked in sendLatestLevel.
    if (hardware_.levelRequests.contains(key)) {
        sendLatestLevel(key, LevelStep::gradual);
        return;
    }
    if (!valid) return;
    if (!reaches) {
        hardware_.levelRequests[key] = request;
        // After a failed step the stored value has not moved, so another gradual step would repeat
        // itself. Writing the whole value counts as reaching the target, and the loop ends whether
        // or not it succeeds.
        sendLatestLevel(key, sent ? LevelStep::gradual : LevelStep::whole);
        return;
    }
    if (!request.final) return;
    // The drag is over, so the next setLevel compares with the stored value again.
    hardware_.levelDrafts.erase(key);
    auto* hud = services_.levelHUD;
    if (readback) {
        hardware_.setValue(key.uuid, control, *readback);
        if (hud) hud->confirm(key.kind, ratio(*readback), key.uuid);
        // Success needs the exact value: if 80 was asked for and the monitor reports 75, the 75 is
        // stored and shown, and the failure is reported as well.
        if (readback->current == request.value) {
            updateControls();
            return;
        }
    }
    fail(key.uuid, "the monitor did not confirm the level",
         L("未能确认显示器已应用%@设置。", L(nameKey(key.kind))));
    // Puts the indicator back to the last value known for the monitor, which matters when there
    // was no read-back at all.
    if (const auto* now = hardware_.snapshot(key.uuid); hud && now)
        if (auto value = now->values.find(control); value != now->values.end())
            hud->confirm(key.kind, ratio(value->second), key.uuid);
    updateControls();
}

void AppDelegate::writeMonitor(MonitorControl control, std::uint16_t value, const PhysicalDisplay& d) {
    const auto* stored = hardware_.snapshot(d.uuid);
    // Only a control that the probe could read is written.
    if (!stored || stored->id != d.id || !stored->values.contains(control)) return;
    struct Outcome {
        bool connected = false, ok = false;
        std::optional<MonitorValue> readback;
    };
    auto outcome = std::make_shared<Outcome>();
    Task done = weakly([control, value, d, ticket = stored->ticket, outcome](AppDelegate& self) {
        self.monitorWritten(control, value, d, ticket, outcome->connected, outcome->ok, outcome->readback);
    });
    // Holds its queue by address, as the probe does.
    hardware_.queue->async([system = hardwareSystem(), queue = hardware_.queue.get(),
                            found = std::weak_ptr(hardware_.found), &scheduler = services_.scheduler,
                            lease = stored->lease, control, value, d, outcome, done = std::move(done)] {
        auto kept = found.lock();
        if (kept && lease->isValid())
            if (auto service = kept->find(system, d); service && lease->isValid()) {
                // Separates a monitor that could not be found from one that refused the write, as
                // monitorWritten reports the two differently.
                outcome->connected = true;
                outcome->ok = MonitorHardware::set(control, value, *service, *queue);
                if (outcome->ok) {
                    queue->sleep(kBeforeReadBack);
                    if (lease->isValid())
                        outcome->readback = MonitorHardware::value(control, *service, *queue);
                }
            }
        scheduler.post(done);
    });
}

void AppDelegate::monitorWritten(MonitorControl control, std::uint16_t value, const PhysicalDisplay& d,
                                 const std::string& ticket, bool connected, bool ok,
                                 std::optional<MonitorValue> readback) {
    const auto* stored = hardware_.snapshot(d.uuid);
    if (!stored || stored->ticket != ticket) return;
    if (!connected) {
        fail(d.uuid, "the monitor could not be reached for a control write",
             L("无法连接显示器，请刷新后重试。"));
        updateControls();
        return;
    }
    if (Displays::uuidString(system(), d.id) != d.uuid) return;
    // What the monitor reports is stored even if it differs from the request, so the controls show
    // its real state.
    if (readback) hardware_.setValue(d.uuid, control, *readback);
    // For the input a successful write is enough; a missing or different read-back is not
    // reported. Other controls must read back exactly the value written.
    if (!ok || (control != MonitorControl::input && (!readback || readback->current != value)))
        fail(d.uuid, "the monitor did not confirm the control write",
             L("未能确认显示器已应用硬件设置。请检查 DDC/CI 与连接方式。"));
    updateControls();
}

} // namespace veluna
