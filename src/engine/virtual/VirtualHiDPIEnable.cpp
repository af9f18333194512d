// The enable pipeline: prepare (synchronous), host the virtual display, mirror the monitor onto it
// 0.6 s after it appears (3 attempts, 0.7 s apart), switch it to the rung at 2x (once more 0.6 s
// later), check rates, HDR and profile (once more 0.4 s later), and report exactly once.

#include <algorithm>

#include "core/Log.h"
#include "engine/model/ModeSelection.h"
#include "engine/model/Scaling.h"
#include "engine/virtual/ICC.h"
#include "engine/virtual/VirtualHiDPI.h"

namespace veluna {

namespace {
constexpr Duration kMirrorDelay = seconds(0.6);
constexpr Duration kMirrorRetryDelay = seconds(0.7);
constexpr Duration kRungRetryDelay = seconds(0.6);
constexpr Duration kRecheckDelay = seconds(0.4);
constexpr int kMirrorRetries = 2;

// A 32-bit FNV-1a hash, in which unsigned overflow is part of the method. The same UUID gives the
// same serial on each run.
std::uint32_t serialFor(const std::string& uuid) {
    std::uint32_t hash = 0x811c9dc5u;
    for (unsigned char byte : uuid) {
        hash ^= byte;
        hash *= 16777619u;
    }
    // Hashes 0 and 1 both become 1, so the serial is never zero.
    return hash <= 1 ? 1 : hash;
}

bool onLadder(const std::vector<Rung>& ladder, const Rung& rung) {
    return std::find(ladder.begin(), ladder.end(), rung) != ladder.end();
}
} // namespace

// What one enable carries between its delayed steps: the caller's request, the monitor's state
// before any change, the choices made from both, and the host. The queued callbacks share it.
struct VirtualHiDPI::Attempt {
    PhysicalDisplay physical;
    std::optional<Rung> requestedRung;
    std::optional<Point> origin;
    std::optional<Rung> builtinRung;
    std::optional<double> requestedRate;
    Completion completion;

    std::optional<platform::DisplayMode> originalMode;
    Point originalOrigin;
    std::optional<DisplayOutputColor::Format> originalOutputColor;
    Displays::ModesWithRefs modes;
    std::vector<Rung> ladder;
    Rung target;
    std::optional<MirrorColorProfile> profile;
    std::vector<double> rates;
    double rate = 0;
    // Stays empty when the chosen timing has no mode reference; beforeMirror then leaves the
    // monitor's timing alone.
    std::optional<platform::DisplayMode> timingMode;

    // Owned here until a session takes it over. Whoever holds it at a failure has to stop it.
    std::unique_ptr<VirtualDisplayHost> host;
    DisplayID virtualID = 0;
    std::uint64_t world = 0; // the engine's world when it began
};

// Everything up to the launch happens within this call, so a failure can run the completion before
// enable returns. The checks that need no virtual display come first, and a refusal there leaves
// the monitor unchanged.
void VirtualHiDPI::enable(const PhysicalDisplay& physical, std::optional<Rung> rung,
                          std::optional<Point> origin, std::optional<Rung> builtinRung,
                          std::optional<double> refreshRate, Completion completion) {
    if (sessions_.contains(physical.id) || pending_.contains(physical.id)) return;
    auto& displays = *system_.displays;

    auto a = std::make_shared<Attempt>();
    a->physical = physical;
    a->requestedRung = rung;
    // An origin that does not fit display coordinates is no origin.
    if (origin && displayCoordinates(*origin)) a->origin = origin;
    a->builtinRung = builtinRung;
    a->requestedRate = refreshRate;
    a->completion = std::move(completion);
    a->world = world_;

    // Position, mode and mode list are read now, because once the monitor is mirrored they would
    // no longer describe its original state.
    auto bounds = displays.bounds(physical.id);
    a->originalOrigin = {bounds.x, bounds.y};
    a->originalMode = displays.currentMode(physical.id);
    a->modes = Displays::modeInfosWithRefs(system_, physical.id);

    auto panel = Displays::orientedPixels(system_, physical);
    auto base = Scaling::ladder(panel.width, panel.height);
    a->ladder = rungs(system_, physical, a->originalMode, a->modes.infos, builtinRung);

    std::optional<Rung> current;
    if (a->originalMode) current = Rung{a->originalMode->width, a->originalMode->height};
    std::optional<Rung> target;
    // A requested rung wins. Without one, the current size is kept if the ladder has it; otherwise
    // a default is picked.
    if (current && onLadder(a->ladder, *current)) {
        target = rung.value_or(*current);
    } else if (rung) {
        target = rung;
    } else {
        // The base ladder's default can lie below the smallest size the monitor's ladder offers
        // (a small panel); then the default is chosen among the ladder's own sizes.
        target = Scaling::defaultRung(base, panel.width);
        if (target && !onLadder(a->ladder, *target)) target = Scaling::defaultRung(a->ladder, panel.width);
    }
    // A requested size that is not on the ladder fails; it is not moved to the nearest one.
    if (!target || !onLadder(a->ladder, *target))
        return a->completion(std::unexpected(Error::of(Error::Kind::modeNotFound)));
    a->target = *target;

    if (a->originalMode)
        if (auto list = DisplayOutputColor::formats(system_, physical.id, *a->originalMode);
            list && list->active) {
            a->originalOutputColor = list->active;
            // Only an active format that is known to be HDR refuses the enable; an unreadable
            // format list does not.
            if (list->active->isHDR())
                return a->completion(std::unexpected(Error::of(Error::Kind::hdrRequiresNativeMode)));
        }

    // Made before the launch because the spec's primaries are taken from it.
    a->profile = MirrorColorProfile::make(system_, physical, profileFolder_);
    if (!a->profile) return a->completion(std::unexpected(Error::of(Error::Kind::colorProfileUnavailable)));

    // From here a second enable for this monitor is ignored, so each way out has to remove the
    // entry. It is set before the launch, which may report from inside the call.
    pending_.insert(physical.id);

    auto timings = panelModes(a->modes.infos, physical, a->originalMode);
    a->rates = ModeSelection::fixedRates(timings);
    double wanted = refreshRate       ? *refreshRate
                    : a->originalMode ? a->originalMode->refreshRate
                                      : physical.refreshRate;
    auto timing = std::find_if(timings.begin(), timings.end(), [&](const ModeInfo& m) {
        return ModeSelection::sameRefresh(m.refreshRate, wanted);
    });
    // Only an enable without a requested rate may settle for another. With timings of 50 and 100
    // Hz, a monitor now at 60 gets 100, while an explicit request for 60 ends in
    // refreshUnavailable.
    if (timing == timings.end() && !refreshRate && !timings.empty())
        timing = std::max_element(timings.begin(), timings.end(), [](const ModeInfo& x, const ModeInfo& y) {
            return x.refreshRate < y.refreshRate; // the first of equal highest rates
        });
    if (timing == timings.end()) {
        pending_.erase(physical.id);
        return a->completion(std::unexpected(Error::of(Error::Kind::refreshUnavailable)));
    }
    a->rate = timing->refreshRate;
    // A negative index means the timing was built from the current mode, so that mode itself is
    // used.
    if (timing->index < 0)
        a->timingMode = a->originalMode;
    else if (std::size_t(timing->index) < a->modes.refs.size())
        a->timingMode = a->modes.refs[std::size_t(timing->index)];

    VirtualDisplaySpec spec;
    spec.name = physical.name + " (Veluna)";
    spec.serial = serialFor(physical.uuid);
    // Both sides must be positive or both are replaced: 600 x 0 becomes 598 x 336, not 600 x 336.
    spec.size = physical.sizeInMillimeters.width > 0 && physical.sizeInMillimeters.height > 0
                    ? physical.sizeInMillimeters
                    : Size{598, 336};
    spec.setPrimaries(ICC::primaries(a->profile->data).value_or(platform::kSRGBPrimaries));
    // The target leads the list, and the loop skips it so that it is not offered twice.
    spec.modes.push_back(a->target);
    for (const auto& r : a->ladder)
        if (r != a->target) spec.modes.push_back(r);
    // Capped at the highest refresh the spec's limits allow.
    spec.refresh = std::min(a->rate, 1000.0);

    auto self = shared_from_this();
    auto host = launcher_.launch(spec, [self, a](std::optional<DisplayID> id) { self->answered(a, id); });
    // A launch that failed at once has reported already; keep the host only for a live attempt.
    if (pending_.contains(physical.id)) a->host = std::move(host);
}

void VirtualHiDPI::answered(std::shared_ptr<Attempt> a, std::optional<DisplayID> virtualID) {
    if (a->world != world_) return finish(a, std::unexpected(Error::of(Error::Kind::creationFailed)));
    // Ends here and not in finish, which would add the attempt's virtualID, still 0, to the
    // retired IDs. If the answer comes from inside launch, a->host is still empty and enable drops
    // the host itself.
    if (!virtualID || *virtualID == 0) {
        pending_.erase(a->physical.id);
        a->host.reset();
        return a->completion(std::unexpected(Error::of(Error::Kind::creationFailed)));
    }
    a->virtualID = *virtualID;
    // No session lists this display yet, so virtualIDs reports it through this set.
    startingIDs_.insert(*virtualID);
    scheduler_.after(kMirrorDelay, [self = shared_from_this(), a] { self->beforeMirror(a); });
}

void VirtualHiDPI::beforeMirror(std::shared_ptr<Attempt> a) {
    if (a->world != world_) return finish(a, std::unexpected(Error::of(Error::Kind::creationFailed)));
    if (!isOnline(a->physical))
        return finish(a, std::unexpected(Error::mirrorFailed(platform::kErrorIllegalArgument)));
    // The profile goes on before the mirror, so a failure here leaves the monitor untouched.
    if (!a->profile->apply(system_, a->virtualID))
        return finish(a, std::unexpected(Error::of(Error::Kind::colorProfileUnavailable)));

    auto& displays = *system_.displays;
    const DisplayID id = a->physical.id;
    // Moves the monitor to the chosen timing while it still stands alone, and only if size or rate
    // differ: a panel at 60 Hz with 120 chosen is switched. The result is not tested here, since
    // finishSelection checks the rate later.
    if (!displays.isInMirrorSet(id) && a->timingMode) {
        auto now = displays.currentMode(id);
        if (!now || now->pixelWidth != a->physical.pixelWidth ||
            now->pixelHeight != a->physical.pixelHeight ||
            !ModeSelection::sameRefresh(now->refreshRate, a->rate))
            DisplayOutputColor::setMode(system_, *a->timingMode, id, id);
    }
    mirrorAndFinish(a, kMirrorRetries);
}

void VirtualHiDPI::mirrorAndFinish(std::shared_ptr<Attempt> a, int attemptsLeft) {
    if (a->world != world_) return finish(a, std::unexpected(Error::of(Error::Kind::creationFailed)));
    auto& displays = *system_.displays;
    const DisplayID id = a->physical.id;
    if (!isOnline(a->physical))
        return finish(a, std::unexpected(Error::mirrorFailed(platform::kErrorIllegalArgument)));

    // A mirror already in place counts as success, including one that an earlier try set up
    // although it reported an error.
    if (displays.mirrorsDisplay(id) == a->virtualID) {
        qCInfo(lcVirtual, "using restored mirror onto %u", a->virtualID);
    } else {
        // A monitor in some other mirror set is not pulled out of it.
        if (displays.isInMirrorSet(id))
            return finish(a, std::unexpected(Error::mirrorFailed(platform::kErrorIllegalArgument)));
        // Without a requested origin, the virtual display takes the monitor's old position on the
        // desktop.
        auto mirrored = mirror(id, a->virtualID, a->origin.value_or(a->originalOrigin));
        if (!mirrored) {
            qCWarning(lcVirtual, "mirror onto %u failed: %s; %ld retries left", a->virtualID,
                      mirrored.error().localizedDescription().c_str(), long(attemptsLeft));
            // The count runs 2, 1, 0: failures at 2 and 1 schedule another try, and a failure at 0
            // falls through to the report.
            if (attemptsLeft >= 1) {
                scheduler_.after(kMirrorRetryDelay, [self = shared_from_this(), a, attemptsLeft] {
                    self->mirrorAndFinish(a, attemptsLeft - 1);
                });
                return;
            }
            // beforeMirror may have changed the timing, so the original mode is put back before
            // reporting.
            if (isOnline(a->physical) && !displays.isInMirrorSet(id) && a->originalMode)
                putBack(id, *a->originalMode, a->originalOrigin, a->originalOutputColor);
            return finish(a, std::unexpected(mirrored.error()));
        }
    }

    Session session;
    session.physical = a->physical;
    session.virtualID = a->virtualID;
    session.ladder = a->ladder;
    session.nativeModes = a->modes;
    session.builtinRung = a->builtinRung;
    session.currentRung = a->target;
    session.refreshRate = a->rate;
    session.refreshRates = a->rates;
    // From here the session owns the host. finish finds a->host empty and does not stop it, so a
    // later failure has to go through disable.
    session.display = std::move(a->host);
    session.originalMode = a->originalMode;
    session.originalOrigin = a->originalOrigin;
    session.originalOutputColor = a->originalOutputColor;
    // Stored before setRung, which looks the session up in this map.
    sessions_[id] = std::move(session);

    if (setRung(a->target, id)) return finishSelection(a, true);
    scheduler_.after(kRungRetryDelay, [self = shared_from_this(), a] { self->retryRung(a); });
}

void VirtualHiDPI::retryRung(std::shared_ptr<Attempt> a) {
    if (a->world != world_) return finish(a, std::unexpected(Error::of(Error::Kind::creationFailed)));
    const DisplayID id = a->physical.id;
    if (setRung(a->target, id)) return finishSelection(a, true);
    // Other sizes are tried only if the caller asked for neither a rung nor a rate. The first one
    // that works becomes the session's current rung.
    if (!a->requestedRung && !a->requestedRate)
        for (const auto& r : a->ladder)
            if (r != a->target && setRung(r, id)) return finishSelection(a, true);
    disable(id);
    finish(a, std::unexpected(Error::of(Error::Kind::modeNotFound)));
}

void VirtualHiDPI::finishSelection(std::shared_ptr<Attempt> a, bool retry) {
    if (a->world != world_) return finish(a, std::unexpected(Error::of(Error::Kind::creationFailed)));
    auto& displays = *system_.displays;
    const DisplayID id = a->physical.id;
    auto rateOf = [&](DisplayID d) {
        auto m = displays.currentMode(d);
        return m ? m->refreshRate : 0.0;
    };
    auto session = sessions_.find(id);
    // If the session was disabled during the wait, the attempt's rate is used, but
    // synchronizeColorProfile then finds no session and the enable cannot succeed.
    double rate = session != sessions_.end() ? session->second.refreshRate : a->rate;
    bool inStep = ModeSelection::sameRefresh(rateOf(id), rate) &&
                  ModeSelection::sameRefresh(rateOf(a->virtualID), rate);
    bool hdr = false;
    if (auto mode = displays.currentMode(id))
        if (auto list = DisplayOutputColor::formats(system_, id, *mode); list && list->active)
            hdr = list->active->isHDR();

    // The profile is applied only once rate and HDR are in order, because the conditions are
    // evaluated left to right.
    if (inStep && !hdr && synchronizeColorProfile(id)) return finish(a, {});
    if (retry) {
        scheduler_.after(kRecheckDelay, [self = shared_from_this(), a] { self->finishSelection(a, false); });
        return;
    }
    disable(id);
    // One cause is reported, with HDR first: a monitor in HDR that also runs at 60 instead of 120
    // Hz gives hdrRequiresNativeMode.
    auto kind = hdr       ? Error::Kind::hdrRequiresNativeMode
                : !inStep ? Error::Kind::refreshUnavailable
                          : Error::Kind::colorProfileUnavailable;
    finish(a, std::unexpected(Error::of(kind)));
}

void VirtualHiDPI::finish(const std::shared_ptr<Attempt>& a, Result result) {
    // After a success the session lists this ID; after a failure the retired set takes it over.
    startingIDs_.erase(a->virtualID);
    if (!result) {
        // An ID of a world that is gone names nothing to hide in this one.
        if (a->world == world_) retiredIDs_.insert(a->virtualID);
        // A host is still here only if no session took it.
        if (a->host) a->host->stop();
    }
    a->host.reset(); // a stored session keeps its own reference
    // Cleared before the completion runs, so after a failure the completion can start a new enable
    // for the same monitor.
    pending_.erase(a->physical.id);
    auto completion = std::move(a->completion);
    completion(std::move(result));
}

} // namespace veluna
