#include "sim/world/Changes.h"

#include <algorithm>

namespace veluna::sim::world {

using namespace platform;

namespace {

bool sameTiming(const DisplayMode& a, const DisplayMode& b) {
    return a.ioDisplayModeID == b.ioDisplayModeID && a.width == b.width && a.height == b.height &&
           a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight && a.refreshRate == b.refreshRate;
}

// ---- checks: every kind but power needs the display online

ErrorCode checkOn(const DisplayTable&, const Display& d, const SetMode& s) {
    for (const auto& m : d.modes)
        if (sameTiming(m, s.mode)) return kErrorSuccess;
    return kErrorIllegalArgument;
}
ErrorCode checkOn(const DisplayTable&, const Display&, const SetOrigin&) {
    return kErrorSuccess;
}
// Mirror sets have one level: a master mirrors nothing itself.
ErrorCode checkOn(const DisplayTable& desk, const Display&, const SetMirror& s) {
    if (s.master == kNullDisplay) return kErrorSuccess;
    const Display* m = desk.online(s.master);
    if (!m || s.master == s.display || m->mirrorOf) return kErrorIllegalArgument;
    return kErrorSuccess;
}
ErrorCode checkOn(const DisplayTable&, const Display& d, const SetFormat& s) {
    if (d.builtin || std::find(d.formats.begin(), d.formats.end(), s.format) == d.formats.end())
        return kErrorIllegalArgument;
    return kErrorSuccess;
}

// Power reaches displays that are known but off, so it is checked against the known list.
ErrorCode checkKind(const DisplayTable& desk, const SetPower& s) {
    return desk.find(s.display) ? kErrorSuccess : kErrorIllegalArgument;
}
template <class Kind> ErrorCode checkKind(const DisplayTable& desk, const Kind& c) {
    const Display* d = desk.online(c.display);
    return d ? checkOn(desk, *d, c) : kErrorIllegalArgument;
}

// ---- effects

void applyTo(Applying& a, Display& d, const SetMode& s) {
    a.ledger.record(a.who, a.appOnly, d.uuid, &UndoLedger::Saved::mode,
                    std::optional<std::int32_t>(d.currentMode));
    d.currentMode = s.mode.ioDisplayModeID;
    a.batch.add(d.id, kDisplaySetModeFlag);
}

void applyTo(Applying& a, Display& d, const SetOrigin& s) {
    a.ledger.record(a.who, a.appOnly, d.uuid, &UndoLedger::Saved::origin, std::pair{d.x, d.y});
    if (d.x != s.x || d.y != s.y) a.batch.add(d.id, kDisplayMovedFlag);
    d.x = s.x;
    d.y = s.y;
    a.placed.insert(d.id);
    if (s.x == 0 && s.y == 0) a.placedAtZero.insert(d.id);
}

void applyTo(Applying& a, Display& d, const SetMirror& s) {
    // An earlier change of this configuration may have made the master a mirror itself: mirror
    // sets have one level, so the display joins that set's master.
    DisplayID master = s.master;
    if (const Display* m = a.desk.find(master); m && m->mirrorOf) master = m->mirrorOf;
    if (master == d.id) master = kNullDisplay;
    if (d.mirrorOf == master) return;
    if (master != kNullDisplay)
        for (auto& o : a.desk.records()) // the display's own mirrors follow it to the new master
            if (o.mirrorOf == d.id) {
                o.mirrorOf = o.id == master ? kNullDisplay : master;
                a.batch.add(o.id, kDisplayMirrorFlag);
            }
    a.batch.add(d.id, master ? kDisplayMirrorFlag : kDisplayUnMirrorFlag);
    if (master) a.batch.add(master, kDisplayMirrorFlag);
    if (d.mirrorOf) a.batch.add(d.mirrorOf, kDisplayUnMirrorFlag);
    d.mirrorOf = master;
    if (const Display* m = a.desk.find(master); m && m->owner)
        a.virtuals.rememberMirror(d.uuid, m->uuid);
    else if (master == kNullDisplay)
        a.virtuals.forgetMirror(d.uuid);
}

void applyTo(Applying& a, Display& d, const SetFormat& s) {
    auto index = static_cast<std::int32_t>(std::find(d.formats.begin(), d.formats.end(), s.format) -
                                           d.formats.begin());
    a.ledger.record(a.who, a.appOnly, d.uuid, &UndoLedger::Saved::format, d.activeFormat);
    d.activeFormat = index;
    a.batch.add(d.id, kDisplaySetModeFlag);
}

// Power lands later (see Power); the display keeps its state until then.
void applyTo(Applying& a, Display& d, const SetPower& s) {
    if (d.enabled == s.on) return;
    a.power.request(d.uuid, s.on, a.powerDue);
    a.powerRequested = true;
}

} // namespace

DisplayID displayOf(const Change& change) {
    return std::visit([](const auto& c) { return c.display; }, change);
}

ErrorCode check(const DisplayTable& desk, const Change& change) {
    return std::visit([&](const auto& c) { return checkKind(desk, c); }, change);
}

void apply(Applying& context, Display& display, const Change& change) {
    std::visit([&](const auto& c) { applyTo(context, display, c); }, change);
}

} // namespace veluna::sim::world
