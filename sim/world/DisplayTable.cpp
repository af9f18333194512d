/*
 * Owns the display records and the desktop layout: which display is main, where each one sits and
 * what is derived from that. Lookups hand out pointers into the table, and changes add events to a
 * batch that the caller passes in. Two steps repair the layout: keepTouching puts neighbours back
 * against each other after a size change, and normalise chooses the main display and moves the
 * origin to it. unplug and replug do neither, so their caller has to follow up with normalise.
 */
#include "sim/world/DisplayTable.h"

#include <algorithm>

#include "sim/world/ColorRegistry.h"

namespace veluna::sim::world {

using namespace platform;

namespace {

constexpr double kMenuBarHeight = 24;
constexpr double kDockHeight = 64;

Display fromDescription(const DisplayDescription& s) {
    Display d;
    d.id = s.id;
    d.uuid = s.uuid;
    d.name = s.name;
    d.vendor = s.vendor;
    d.model = s.model;
    d.serial = s.serial;
    d.builtin = s.builtin.value_or(false);
    d.mm = {s.sizeInMillimeters.at(0), s.sizeInMillimeters.at(1)};
    for (const auto& m : s.modes) {
        // Unless the mode says otherwise, modes of external displays can rotate and those of a
        // built-in one cannot.
        if (!m.rotatable.value_or(!d.builtin)) d.fixedOrientation.insert(m.ioDisplayModeID);
        d.modes.push_back({s.id, m.ioDisplayModeID, m.width, m.height, m.pixelWidth, m.pixelHeight,
                           m.refreshRate, m.native.value_or(false) ? kModeNativeFlag : 0u,
                           m.usableForDesktop.value_or(true)});
    }
    d.nightShift = s.nightShift.value_or(true);
    d.colorSpaceICC = s.colorSpaceICC.value_or(true);
    d.trueTone = s.trueTone.value_or(false);
    d.currentMode = s.currentMode;
    d.x = s.origin.x;
    d.y = s.origin.y;
    d.mirrorOf = s.mirrorOf.value_or(0);
    d.connected = s.connected.value_or(true);
    d.enabled = s.enabled.value_or(true);
    d.rotation = s.rotation.value_or(0);
    if (s.outputFormats)
        for (const auto& f : *s.outputFormats)
            d.formats.push_back(f);
    // Defaults to the first format, or to -1 when there are none, so the index never points into
    // an empty list by default.
    d.activeFormat = s.activeOutputFormat.value_or(d.formats.empty() ? -1 : 0);
    if (s.factoryProfile.value_or(true)) {
        d.factoryICC = ColorRegistry::factoryProfile(d.name, s.primaries.value_or(platform::kSRGBPrimaries));
    }
    return d;
}

} // namespace

DisplayTable::DisplayTable(const WorldDescription& spec) {
    for (const auto& s : spec.displays) {
        displays_.push_back(fromDescription(s));
        // Keeps the next ID above the IDs of the description, so a fresh one cannot collide with
        // them.
        nextID_ = std::max(nextID_, s.id + 1);
    }
    // The starting layout is brought into order like a later one, but its events are thrown away.
    EventBatch none;
    normalise(none);
}

Display* DisplayTable::find(DisplayID id) {
    // Disabled displays are found, disconnected ones are not; online narrows this to the enabled
    // ones.
    for (auto& x : displays_)
        if (x.id == id && x.connected) return &x;
    return nullptr;
}
const Display* DisplayTable::find(DisplayID id) const {
    // The other overload modifies nothing, so casting const away here only saves a second copy of
    // the search.
    return const_cast<DisplayTable*>(this)->find(id);
}

// Unlike find, this also returns disconnected displays, which replug depends on.
Display* DisplayTable::findUUID(const std::string& uuid) {
    for (auto& x : displays_)
        if (x.uuid == uuid) return &x;
    return nullptr;
}

const Display* DisplayTable::online(DisplayID id) const {
    const Display* x = find(id);
    return x && x->enabled ? x : nullptr;
}

const DisplayMode* DisplayTable::current(const Display& d) {
    if (!d.currentMode) return nullptr;
    // The result is null as well when the current mode ID is not in the list, so callers have to
    // test it.
    for (const auto& m : d.modes)
        if (m.ioDisplayModeID == *d.currentMode) return &m;
    return nullptr;
}

const DisplayMode* DisplayTable::currentOf(DisplayID id) const {
    const Display* x = online(id);
    return x ? current(*x) : nullptr;
}

Rect DisplayTable::boundsOf(const Display& d) const {
    // A mirror takes its master's origin but keeps its own size. If the master is not online, its
    // own origin counts. Without a current mode the size is 0 by 0.
    const Display* anchor = &d;
    if (d.mirrorOf)
        if (const Display* m = online(d.mirrorOf)) anchor = m;
    const DisplayMode* mode = current(d);
    double w = mode ? static_cast<double>(mode->width) : 0, h = mode ? static_cast<double>(mode->height) : 0;
    // A quarter turn swaps the sides: 1920 by 1080 at 90 degrees takes up 1080 by 1920.
    if (d.rotation == 90 || d.rotation == 270) std::swap(w, h);
    return {static_cast<double>(anchor->x), static_cast<double>(anchor->y), w, h};
}

bool DisplayTable::hasMirrors(DisplayID master) const {
    // Disconnected and disabled mirrors count here, whereas isInMirrorSet looks only at online
    // ones.
    return std::any_of(displays_.begin(), displays_.end(),
                       [&](const Display& m) { return m.mirrorOf == master; });
}

std::vector<DisplayID> DisplayTable::onlineList() const {
    std::vector<DisplayID> out;
    for (const auto& d : displays_)
        if (d.connected && d.enabled) out.push_back(d.id);
    return out;
}

std::vector<DisplayID> DisplayTable::knownList(std::size_t maximum) const {
    std::vector<DisplayID> out;
    for (const auto& d : displays_)
        if (d.connected && out.size() < maximum) out.push_back(d.id);
    return out;
}

bool DisplayTable::isInMirrorSet(DisplayID id) const {
    const Display* x = online(id);
    if (!x) return false;
    if (x->mirrorOf) return true;
    return std::any_of(displays_.begin(), displays_.end(),
                       [&](const Display& o) { return o.connected && o.enabled && o.mirrorOf == id; });
}

std::vector<Screen> DisplayTable::screens() const {
    std::vector<Screen> out;
    for (const auto& d : displays_) {
        if (!d.onDesk()) continue;
        Rect frame = boundsOf(d);
        Rect visible = frame;
        visible.y += kMenuBarHeight;
        visible.height = std::max(0.0, visible.height - kMenuBarHeight);
        // Each screen loses the menu bar, only the main one the dock too. At 1080 high, the main
        // screen keeps 1080 - 24 - 64 = 992 and another keeps 1056. The limit at zero covers very
        // small modes.
        if (d.id == main_) visible.height = std::max(0.0, visible.height - kDockHeight);
        Screen s{d.id, frame, visible, d.name};
        // The main screen goes to the front; the others keep the table's order.
        if (d.id == main_)
            out.insert(out.begin(), std::move(s));
        else
            out.push_back(std::move(s));
    }
    return out;
}

std::int32_t DisplayTable::rightEdge() const {
    // The sum is formed in 64 bits, as an origin near the 32-bit limit plus a width would
    // overflow. Starting from 0 means the result is never negative.
    std::int64_t right = 0;
    for (const auto& o : displays_)
        if (o.onDesk())
            right = std::max<std::int64_t>(right, o.x + static_cast<std::int64_t>(boundsOf(o).width));
    return static_cast<std::int32_t>(std::min<std::int64_t>(right, INT32_MAX));
}

void DisplayTable::unmirrorFrom(DisplayID master, EventBatch& batch) {
    for (auto& o : displays_)
        if (o.mirrorOf == master) {
            o.mirrorOf = kNullDisplay;
            batch.add(o.id, kDisplayUnMirrorFlag);
            // The master is reported once for each mirror it loses.
            batch.add(master, kDisplayUnMirrorFlag);
        }
}

void DisplayTable::normalise(EventBatch& batch, const std::set<DisplayID>& placedAtZero) {
    std::vector<Display*> desk;
    for (auto& d : displays_)
        if (d.onDesk()) desk.push_back(&d);
    if (desk.empty()) {
        main_ = 0;
        return;
    }
    DisplayID before = main_;
    auto isDesk = [&](DisplayID id) {
        return std::any_of(desk.begin(), desk.end(), [&](Display* d) { return d->id == id; });
    };
    // A display deliberately placed at 0,0 takes over as main. If several were, the last in table
    // order wins.
    for (Display* d : desk)
        if (placedAtZero.contains(d->id) && d->id != main_) main_ = d->id;
    if (!isDesk(main_)) {
        // When the main display has left the desktop, one already at 0,0 is preferred, since
        // nothing has to shift then; otherwise the first in the table takes over.
        main_ = desk.front()->id;
        for (Display* d : desk)
            if (d->x == 0 && d->y == 0) {
                main_ = d->id;
                break;
            }
    }
    Display* m = find(main_);
    if (m->x != 0 || m->y != 0) {
        // The offset is copied first because the loop also changes m itself. With the main display
        // at 1920,0 and another at 0,0, they end at 0,0 and -1920,0. The 64-bit difference is
        // clamped, so far-off origins cannot overflow.
        std::int64_t dx = m->x, dy = m->y;
        for (auto& d : displays_) {
            if (!d.connected || (!d.enabled && !d.mirrorOf)) continue;
            d.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(d.x - dx, INT32_MIN, INT32_MAX));
            d.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(d.y - dy, INT32_MIN, INT32_MAX));
            if (d.enabled) batch.add(d.id, kDisplayMovedFlag);
        }
    }
    // A previous value of 0 means there was no main display, so the first choice after
    // construction or an empty desktop is not reported as a change.
    if (main_ != before && before != 0) batch.add(main_, kDisplaySetMainFlag);
}

bool DisplayTable::unplug(const std::string& uuid, EventBatch& batch) {
    Display* d = findUUID(uuid);
    // Virtual displays, the ones with an owner, cannot be unplugged. The record of a real one
    // stays in the table with its origin and modes, ready for replug.
    if (!d || !d->connected || d->owner) return false;
    unmirrorFrom(d->id, batch);
    d->mirrorOf = kNullDisplay;
    d->connected = false;
    if (d->enabled) batch.add(d->id, kDisplayRemoveFlag);
    return true;
}

std::optional<DisplayID> DisplayTable::replug(const std::string& uuid, bool keepID, EventBatch& batch) {
    Display* d = findUUID(uuid);
    if (!d || d->connected) return std::nullopt;
    if (!keepID) d->id = freshID();
    // Each mode carries its display's ID, so the modes must follow when the display gets a fresh
    // one.
    for (auto& m : d->modes)
        m.displayID = d->id;
    d->connected = true;
    if (d->enabled) batch.add(d->id, kDisplayAddFlag);
    return d->id;
}

void DisplayTable::rotate(const std::string& uuid, double degrees, EventBatch& batch) {
    Display* d = findUUID(uuid);
    if (!d || !d->connected || d->rotation == degrees) return;
    // The frames have to be taken before the rotation changes, as they are the old layout that
    // keepTouching compares with.
    auto before = frames();
    d->rotation = degrees;
    batch.add(d->id, kDisplaySetModeFlag | kDisplayDesktopShapeChangedFlag);
    keepTouching(before, {}, batch);
}

std::map<DisplayID, Rect> DisplayTable::frames() const {
    std::map<DisplayID, Rect> out;
    for (const auto& d : displays_)
        if (d.onDesk()) out[d.id] = boundsOf(d);
    return out;
}

namespace {
// The length two spans [a, a + la) and [b, b + lb) share.
double shared(double a, double la, double b, double lb) {
    // Displays that meet only at a corner give 0, and a gap gives a negative number: [0, 1080) and
    // [1080, 1800) share nothing. Callers therefore test for more than 0.
    return std::min(a + la, b + lb) - std::max(a, b);
}
std::int32_t toOrigin(double v) {
    // The clamp must come before the cast, as converting a double outside the integer's range is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}
} // namespace

void DisplayTable::keepTouching(const std::map<DisplayID, Rect>& before, const std::set<DisplayID>& placed,
                                EventBatch& batch) {
    // The displays that keep their neighbours: on the desktop before and after, not moved by hand.
    std::map<DisplayID, Display*> kept;
    bool resized = false;
    for (auto& d : displays_) {
        auto was = before.find(d.id);
        if (!d.onDesk() || was == before.end() || placed.contains(d.id)) continue;
        kept[d.id] = &d;
        Rect now = boundsOf(d);
        resized |= now.width != was->second.width || now.height != was->second.height;
    }
    // Changes that only move displays leave the layout as the user set it. The main display has to
    // be among the kept ones, because the walk starts there and it stays where it is.
    if (!resized || !kept.contains(main_)) return;

    // From the main display outwards, each display is put back against the edge it touched.
    std::vector<DisplayID> queue{main_};
    std::set<DisplayID> done{main_};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const DisplayID from = queue[next];
        // The old frames decide which displays touched, the new ones where they go. If the main
        // display shrinks from 1920 to 1280 wide, a right neighbour at 1920,100 moves to 1280,100:
        // the new edge, with the old offset along it.
        const Rect a = before.at(from);
        // Read afresh from the record, so it includes the move this display may just have made and
        // the shift passes along a chain of neighbours.
        const Rect aNow = boundsOf(*kept.at(from));
        for (auto& [id, display] : kept) {
            if (done.contains(id)) continue;
            const Rect b = before.at(id);
            const Rect bNow = boundsOf(*display);
            const bool rows = shared(a.y, a.height, b.y, b.height) > 0;
            const bool columns = shared(a.x, a.width, b.x, b.width) > 0;
            double x = 0, y = 0;
            if (rows && b.x == a.x + a.width) {
                x = aNow.x + aNow.width, y = aNow.y + (b.y - a.y);
            } else if (rows && b.x + b.width == a.x) {
                // On the left and above, the neighbour's own new size counts, because its far edge
                // is the one that touches.
                x = aNow.x - bNow.width, y = aNow.y + (b.y - a.y);
            } else if (columns && b.y == a.y + a.height) {
                x = aNow.x + (b.x - a.x), y = aNow.y + aNow.height;
            } else if (columns && b.y + b.height == a.y) {
                x = aNow.x + (b.x - a.x), y = aNow.y - bNow.height;
            } else {
                // Not a neighbour of this display, but it may be reached from a later one in the
                // queue. A display that is never reached keeps its origin.
                continue;
            }
            // Each display is placed once, by the first neighbour that reaches it, so a ring of
            // displays cannot loop.
            done.insert(id);
            queue.push_back(id);
            if (display->x != toOrigin(x) || display->y != toOrigin(y)) {
                display->x = toOrigin(x);
                display->y = toOrigin(y);
                batch.add(id, kDisplayMovedFlag);
            }
        }
    }
}

} // namespace veluna::sim::world
