// The display arrangement: placing a display beside a reference, the main display, and the stored
// and remembered arrangements put back after a change. A display under virtual Veluna is
// represented in the arrangement by its virtual display (its carrier).

#include <algorithm>
#include <cmath>

#include "app/controller/AppDelegate.h"
#include "core/Log.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Arrangement.h"
#include "engine/model/Displays.h"

namespace veluna {

namespace {

// Works out where displays should stand, moves them in a single configuration transaction, and
// reads their bounds back to see where they landed. User placements enter through place, which
// saves them once they have held. Recovery tries a remembered layout first, then the arrangement
// saved for virtual sessions, then the placements stored per display. Remembered layouts name a
// session's virtual display by its physical uuid, while the session arrangement uses the uuid the
// system reports, so the two kinds of key do not mix. Saving waits until the layout has settled
// and the display system still answers.
Rect rectOf(const platform::Rect& r) {
    return {{r.x, r.y}, {r.width, r.height}};
}

// The comparisons are strict, so displays that share only an edge do not overlap: spans 0 to 1920
// and 1920 to 3360 give 1920 > 1920, which is false. Neighbours placed flush depend on this.
bool overlaps(const Rect& a, const Rect& b) {
    return std::min(a.maxX(), b.maxX()) > std::max(a.minX(), b.minX()) &&
           std::min(a.maxY(), b.maxY()) > std::max(a.minY(), b.minY());
}

// Fractions are dropped toward zero, so 1919.9 becomes 1919 and -0.5 becomes 0. The clamp at
// 9.0e18 stays below the largest 64-bit integer, about 9.22e18, because casting a larger double
// would be undefined.
DisplayOrigin truncated(Point p) {
    return {static_cast<std::int64_t>(std::trunc(std::clamp(p.x, -9.0e18, 9.0e18))),
            static_cast<std::int64_t>(std::trunc(std::clamp(p.y, -9.0e18, 9.0e18)))};
}

} // namespace

// Lists the displays another one can be placed beside, main first, then built-in, then the rest by
// id. A session's virtual display carries its physical display's uuid and name, so preferences
// stored under the physical uuid still find it.
std::vector<DisplayWindow::Reference> AppDelegate::placementReferences(const std::vector<DisplayID>& ids) {
    const auto& displays = *system().displays;
    std::set<DisplayID> sessionVirtuals;
    std::map<DisplayID, const VirtualHiDPI::Session*> byVirtual;
    for (const auto& [id, s] : hidpi_->sessions()) {
        sessionVirtuals.insert(s.virtualID);
        byVirtual[s.virtualID] = &s;
    }
    // Virtual displays that belong to a session stay eligible; the remaining ids reported here are
    // kept out of the list.
    auto excluded = hidpi_->virtualIDs();
    for (auto v : sessionVirtuals)
        excluded.erase(v);

    // Each display's facts are read once, not inside the comparison.
    struct Candidate {
        DisplayID id;
        bool main, builtin;
        // Pairs compare by rank and then by id: a main display 7, a built-in 3 and an external 2
        // sort as 7, 3, 2.
        std::pair<int, DisplayID> order() const { return {main ? 0 : builtin ? 1 : 2, id}; }
    };
    std::vector<Candidate> kept;
    for (auto id : ids)
        if (displays.isActive(id) && !Displays::isMirrorSlave(system(), id) && !excluded.contains(id))
            kept.push_back({id, displays.isMain(id), displays.isBuiltin(id)});
    std::ranges::stable_sort(kept, {}, &Candidate::order);

    std::vector<DisplayWindow::Reference> out;
    for (const auto& [id, main, builtin] : kept) {
        DisplayWindow::Reference r;
        r.id = id;
        if (auto it = byVirtual.find(id); it != byVirtual.end()) {
            r.key = it->second->physical.uuid;
            r.name = it->second->physical.name;
        } else {
            auto uuid = displays.uuid(id);
            // Without a uuid there is no key to store or match a placement by, so the display is
            // left out.
            if (!uuid) continue;
            r.key = *uuid;
            r.name = builtin ? L("内置屏") : Displays::name(system(), id);
        }
        r.frame = rectOf(displays.bounds(id));
        r.main = main;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<DisplayWindow::Reference> AppDelegate::placementReferencesFor(DisplayID display) {
    auto refs = placementReferences(Displays::onlineIDs(system()));
    std::erase_if(refs, [display](const auto& r) { return r.id == display; });
    return refs;
}

// A preferred key that is not present falls back to the first reference, which is the main display
// unless that is the one being placed. A caller that insists on a certain reference must compare
// the returned key itself, as applyPlacement does.
std::optional<DisplayWindow::Reference>
AppDelegate::placementReference(DisplayID display, const std::optional<std::string>& preferred) {
    auto refs = placementReferencesFor(display);
    if (refs.empty()) return std::nullopt;
    if (preferred)
        for (const auto& r : refs)
            if (r.key == *preferred) return r;
    return refs.front();
}

// All origins go into one transaction, and a single failure cancels the whole set, so no display
// is moved halfway through. True means only that the system accepted the configuration; it may
// still settle displays elsewhere, which is why callers read the bounds again.
bool AppDelegate::setOrigins(const std::map<DisplayID, Point>& origins) {
    auto& displays = *system().displays;
    auto config = displays.beginConfiguration();
    if (!config) return false;
    for (const auto& [id, origin] : origins) {
        auto at = displayCoordinates(origin);
        if (!at ||
            displays.configureDisplayOrigin(*config, id, at->first, at->second) != platform::kErrorSuccess) {
            displays.cancelConfiguration(*config);
            return false;
        }
    }
    return displays.completeConfiguration(*config, platform::ConfigureOption::forSession) ==
           platform::kErrorSuccess;
}

// Gives a display an exact origin relative to its peers. It refuses a position that would overlap
// a peer, and if any display ends up off its target it tries to put the former origins back and
// returns false.
bool AppDelegate::applyDisplayOrigin(Point origin, DisplayID display,
                                     const std::vector<DisplayWindow::Reference>& peers) {
    const auto& displays = *system().displays;
    const auto bounds = rectOf(displays.bounds(display));
    if (origin == bounds.origin) return true;
    const Rect moved{origin, bounds.size};
    for (const auto& p : peers)
        if (p.id != display && overlaps(moved, p.frame)) return false;

    std::map<DisplayID, Point> before;
    for (const auto& p : peers)
        before[p.id] = rectOf(displays.bounds(p.id)).origin;
    before[display] = bounds.origin;
    auto target = before;
    // Example: the main display is 1920 wide at x 0 and a peer 1440 wide stands at x 1920. Asking
    // for the main at x 3360 gives dx 3360, so the peer goes to x -1440 and the main display,
    // still at 0, is now on its right.
    if (displays.isMain(display)) {
        // The main display stays at the global origin: everything else moves the other way.
        const double dx = origin.x - bounds.origin.x, dy = origin.y - bounds.origin.y;
        for (auto& [id, p] : target)
            if (id != display) p = {p.x - dx, p.y - dy};
    } else {
        target[display] = origin;
    }
    // Only displays whose target differs from where they stand enter the transaction.
    std::map<DisplayID, Point> changes;
    for (const auto& [id, p] : target)
        if (p != before[id]) changes[id] = p;
    if (!setOrigins(changes)) return false;
    // Each display is checked, not just the moved ones, since the system may shift others to close
    // gaps or resolve overlaps.
    bool stuck = std::all_of(target.begin(), target.end(), [&](const auto& e) {
        return rectOf(displays.bounds(e.first)).origin == e.second;
    });
    if (stuck) return true;
    std::map<DisplayID, Point> back;
    for (const auto& [id, p] : before)
        if (rectOf(displays.bounds(id)).origin != p) back[id] = p;
    setOrigins(back);
    return false;
}

void AppDelegate::applyStoredPlacement(const PhysicalDisplay& d) {
    auto prefs = store_.prefs(d.uuid);
    if (!prefs || !prefs->placement) return;
    // The stored reference counts only together with a stored offset.
    if (prefs->placementOffset)
        applyPlacement(*prefs->placement, d, prefs->placementReference, prefs->placementOffset);
    else
        applyPlacement(*prefs->placement, d, std::nullopt, std::nullopt);
}

// With an offset the display must land on the exact origin; without one it is centred and only the
// resulting side is checked. An explicit reference must be present or the call fails, while one
// taken from the stored preferences is just a preference and may give way to the first available
// display.
bool AppDelegate::applyPlacement(DisplaySide side, const PhysicalDisplay& d,
                                 std::optional<std::string> reference, std::optional<std::int64_t> offset) {
    const auto& displays = *system().displays;
    const DisplayID moving = carrier(d.id);
    std::optional<std::string> preferred = reference;
    if (!preferred)
        if (auto prefs = store_.prefs(d.uuid)) preferred = prefs->placementReference;
    if (!displays.isActive(moving) || Displays::isMirrorSlave(system(), moving)) return false;
    auto ref = placementReference(moving, preferred);
    if (!ref || (reference && ref->key != *reference)) return false;
    const auto bounds = rectOf(displays.bounds(moving));
    if (offset)
        return applyDisplayOrigin(side.origin(bounds.size, ref->frame, offset), moving,
                                  placementReferencesFor(moving));

    // Centred: the main display stays put and the reference goes to the opposite side of it.
    const bool carrierIsMain = displays.isMain(moving);
    // Just one display moves in the centred case. Putting the main display on one side of the
    // reference is the same as putting the reference on the opposite side of the main display, so
    // sizes and frames swap roles.
    const DisplayID mover = carrierIsMain ? ref->id : moving;
    const Point origin = carrierIsMain ? side.opposite().origin(ref->frame.size, bounds, std::nullopt)
                                       : side.origin(bounds.size, ref->frame, std::nullopt);
    if (rectOf(displays.bounds(mover)).origin != origin && !setOrigins({{mover, origin}})) return false;
    return DisplaySide(rectOf(displays.bounds(moving)), rectOf(displays.bounds(ref->id))) == side;
}

// Nothing is stored unless the placement held, so a failed attempt leaves the earlier preferences
// in force.
void AppDelegate::place(DisplaySide side, const PhysicalDisplay& d, const std::string& reference,
                        std::optional<std::int64_t> offset) {
    if (!layoutSettled() || modeTrial_.isChangingRefresh()) return;
    if (!applyPlacement(side, d, reference, offset)) {
        fail(d.uuid, "the placement did not stick", L("macOS 未能应用这个屏幕位置。"));
        return;
    }
    auto prefs = store_.prefs(d.uuid).value_or(DisplayPrefs(false));
    prefs.placement = side;
    prefs.placementReference = reference;
    // An absent offset overwrites any earlier one, which turns the stored placement into a centred
    // one.
    prefs.placementOffset = offset;
    store_.set(prefs, d.uuid);

    const DisplayID moving = carrier(d.id);
    if (offset && system().displays->isMain(moving)) {
        // The reference moved: it keeps the inverse placement beside this display.
        auto refs = placementReferencesFor(moving);
        auto ref = std::find_if(refs.begin(), refs.end(), [&](const auto& r) { return r.key == reference; });
        if (ref != refs.end()) {
            auto inverse = store_.prefs(reference).value_or(DisplayPrefs(false));
            const auto opposite = side.opposite();
            inverse.placement = opposite;
            inverse.placementReference = d.uuid;
            inverse.placementOffset =
                opposite.offset(ref->frame.origin, rectOf(system().displays->bounds(moving)));
            store_.set(inverse, reference);
        }
    }
    // recoverArrangement prefers the remembered layout over stored placements, so it has to take
    // in the new positions, or a later recovery could bring the old ones back.
    if (auto layout = currentRememberedLayout()) store_.rememberArrangement(layout->origins, layout->key);
    persistOrigins();
    messages_.clearMessage(d.uuid);
}

// The display at the global origin is the main one, so every display shifts by the new main's
// origin. With the old main at x 0 and the new one at x 1920, they end at -1920 and 0, and their
// relative positions are kept.
bool AppDelegate::makeMain(DisplayID display) {
    const auto& displays = *system().displays;
    if (displays.isMain(display)) return true;
    const auto shift = rectOf(displays.bounds(display)).origin;
    std::map<DisplayID, Point> moves;
    for (auto id : Displays::onlineIDs(system())) {
        if (Displays::isMirrorSlave(system(), id)) continue;
        auto o = rectOf(displays.bounds(id)).origin;
        moves[id] = {o.x - shift.x, o.y - shift.y};
    }
    return setOrigins(moves) && displays.isMain(display);
}

// Keys are the uuids the system reports, so a virtual display appears under its own and not its
// physical display's. The ids map leads from a saved uuid back to the display that has to move.
AppDelegate::ArrangedOrigins AppDelegate::arrangedOrigins() {
    ArrangedOrigins out;
    for (auto id : Displays::onlineIDs(system())) {
        if (Displays::isMirrorSlave(system(), id)) continue;
        auto uuid = system().displays->uuid(id);
        if (!uuid) continue;
        out.origins[*uuid] = truncated(rectOf(system().displays->bounds(id)).origin);
        out.ids[*uuid] = id;
    }
    return out;
}

void AppDelegate::persistOrigins() {
    if (terminating_ || !layoutSettled() || hidpi_->sessions().empty()) return;
    std::set<std::string> physical;
    for (const auto& [id, s] : hidpi_->sessions())
        physical.insert(s.physical.uuid);
    auto snapshot = Arrangement::snapshot(arrangedOrigins().origins, physical);
    if (!snapshot) return;
    // Changes are collected first and written only after the check that the display system still
    // answers, so a connection lost midway leaves the store untouched.
    std::vector<std::pair<std::string, DisplayPrefs>> changed;
    for (const auto& [id, s] : hidpi_->sessions()) {
        auto origin = truncated(rectOf(system().displays->bounds(s.virtualID)).origin);
        auto prefs = store_.prefs(s.physical.uuid).value_or(DisplayPrefs(true, s.currentRung));
        if (prefs.originX == origin.x && prefs.originY == origin.y) continue;
        prefs.originX = origin.x;
        prefs.originY = origin.y;
        changed.emplace_back(s.physical.uuid, std::move(prefs));
    }
    // Origins read while the display system stopped answering are no origins.
    if (!displaySystemAnswers()) return;
    for (const auto& [uuid, prefs] : changed)
        store_.set(prefs, uuid);
    std::set<std::string> uuids;
    for (const auto& [uuid, o] : *snapshot)
        uuids.insert(uuid);
    auto key = Arrangement::topologyKey(uuids);
    if (store_.arrangement(key) != snapshot) store_.setArrangement(*snapshot, key);
}

// Yields nothing while displays are in flux: an unsettled layout, a virtual display being created,
// a power change or a mode preview. Passing 0, the null display id, leaves no display out.
std::optional<RememberedLayout> AppDelegate::currentRememberedLayout() {
    if (!layoutSettled() || virtualDisplays_.isCreating() || power_.isChangingPower() ||
        modeTrial_.modePreview())
        return std::nullopt;
    RememberedLayout layout;
    layout.displays = placementReferencesFor(0);
    std::map<std::string, Rect> frames;
    for (const auto& r : layout.displays)
        if (!frames.emplace(r.key, r.frame).second) return std::nullopt;
    auto key = Arrangement::rememberedKey(frames);
    if (!key) return std::nullopt;
    layout.key = *key;
    for (const auto& [k, frame] : frames)
        layout.origins[k] = truncated(frame.origin);
    // Frames read while the display system stopped answering are no layout to remember.
    if (!displaySystemAnswers()) return std::nullopt;
    return layout;
}

// True means a remembered arrangement exists for this layout, not that it was restored: a failed
// move also returns true, which keeps recoverArrangement from applying other placements over it.
bool AppDelegate::restoreRememberedArrangement(ArrangementRetry retry) {
    auto layout = currentRememberedLayout();
    if (!layout) return false;
    auto saved = store_.rememberedArrangement(layout->key);
    if (!saved) return false;
    // The second attempt is scheduled before the comparison below, so it also runs when the layout
    // already matches and catches a system that rearranges displays shortly afterwards. It passes
    // none, so it does not schedule another, and it gives up if the layout key has changed.
    if (retry == ArrangementRetry::oneSecondLater)
        services_.scheduler.after(seconds(1), weakly([key = layout->key](AppDelegate& self) {
                                      auto now = self.currentRememberedLayout();
                                      if (!now || now->key != key) return;
                                      self.restoreRememberedArrangement(ArrangementRetry::none);
                                      self.updateControls();
                                  }));
    if (*saved == layout->origins) return true;
    auto moves = Arrangement::restoreMoves(layout->origins, *saved);
    if (moves.empty()) return true;
    std::map<DisplayID, Point> origins;
    for (const auto& r : layout->displays)
        if (auto m = moves.find(r.key); m != moves.end())
            origins[r.id] = {double(m->second.x), double(m->second.y)};
    bool ok = setOrigins(origins);
    if (ok) {
        // The transaction's success is not enough; the layout is read again and must equal the
        // saved one.
        auto after = currentRememberedLayout();
        ok = after && after->origins == *saved;
    }
    // A first failure is not logged as an error, since the scheduled attempt may still succeed.
    if (ok)
        qCInfo(lcDisplay, "restored remembered display arrangement");
    else if (retry == ArrangementRetry::none)
        qCCritical(lcDisplay, "could not restore remembered display arrangement");
    return true;
}

// Returns true only when the origins read back equal the saved ones exactly. Differences that
// yield no moves count as not restored, so the caller goes on to the stored placements.
bool AppDelegate::restoreArrangement() {
    if (!layoutSettled()) return false;
    auto current = arrangedOrigins();
    std::set<std::string> uuids;
    for (const auto& [uuid, o] : current.origins)
        uuids.insert(uuid);
    auto saved = store_.arrangement(Arrangement::topologyKey(uuids));
    if (!saved) return false;
    if (*saved == current.origins) return true;
    std::map<DisplayID, Point> origins;
    for (const auto& [uuid, o] : Arrangement::restoreMoves(current.origins, *saved))
        if (auto id = current.ids.find(uuid); id != current.ids.end())
            origins[id->second] = {double(o.x), double(o.y)};
    if (origins.empty()) return false;
    bool completed = setOrigins(origins);
    qCInfo(lcDisplay, "restore of %ld origin(s): %d", long(origins.size()), int(completed));
    return completed && arrangedOrigins().origins == *saved;
}

void AppDelegate::recoverArrangement(const std::optional<PhysicalDisplay>& display) {
    if (restoreRememberedArrangement(ArrangementRetry::oneSecondLater)) return;
    const bool restored = !hidpi_->sessions().empty() && restoreArrangement();
    if (display) {
        auto prefs = store_.prefs(display->uuid);
        // After a successful restore a placement with an offset is skipped, as the saved origins
        // already settle the position. A centred placement is applied either way.
        if (prefs && prefs->placement && !(restored && prefs->placementOffset))
            applyPlacement(*prefs->placement, *display,
                           prefs->placementOffset ? prefs->placementReference : std::nullopt,
                           prefs->placementOffset);
    }
    auto layout = currentRememberedLayout();
    if (!layout || layout->displays.empty()) return;
    std::set<std::string> keys;
    for (const auto& r : layout->displays)
        keys.insert(r.key);
    bool changed = false;
    std::map<DisplayID, DisplayID> virtualOf;
    for (const auto& [id, s] : hidpi_->sessions())
        virtualOf[s.virtualID] = id;
    for (const auto& entry : layout->displays) {
        auto prefs = store_.prefs(entry.key);
        if (!prefs || !prefs->placement || !prefs->placementReference ||
            !keys.contains(*prefs->placementReference))
            continue;
        // Nothing moves here after a restore; a stored placement whose reference is present is
        // enough reason to remember the restored layout.
        if (restored) {
            changed = true;
            continue;
        }
        if (!prefs->placementOffset) continue;
        const DisplayID id = entry.id;
        if (!virtualOf.contains(id) && !Displays::describe(system(), id)) continue;
        if (!system().displays->isActive(id) || Displays::isMirrorSlave(system(), id)) continue;
        // Each pass may move displays, so the peers and the size are read afresh and not taken
        // from the layout captured before the loop.
        auto peers = placementReferencesFor(id);
        auto ref = std::find_if(peers.begin(), peers.end(),
                                [&](const auto& r) { return r.key == *prefs->placementReference; });
        if (ref == peers.end()) continue;
        auto size = rectOf(system().displays->bounds(id)).size;
        if (applyDisplayOrigin(prefs->placement->origin(size, ref->frame, prefs->placementOffset), id, peers))
            changed = true;
    }
    if (!changed) return;
    // The layout is captured again after the moves, so what is remembered is where the displays
    // really stand, and the next recovery with the same key takes the early return at the top.
    if (auto now = currentRememberedLayout()) store_.rememberArrangement(now->origins, now->key);
}

} // namespace veluna
