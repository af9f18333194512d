/*
 * Creates, configures and removes owned displays in the shared display table, gathering the flags
 * of each change in the caller's batch. create() adds the record and returns the ID that
 * applySettings() needs to give it modes; settings and removal work only for the owner. The one
 * thing stored here is which monitor mirrored which virtual UUID, and create() uses it to restore
 * those mirrors.
 */
#include "sim/world/VirtualDisplayTable.h"

#include <algorithm>

#include <QByteArray>
#include <QUuid>

#include "sim/SystemLimits.h"

namespace veluna::sim::world {

using namespace platform;

namespace {

// The namespace of virtual display UUIDs.
const QUuid kVirtualDisplays{"{5c0ad8b1-4a51-4e6b-9d0f-7e2c61a3b9d4}"};

// The display's primaries when the descriptor gives all four, else the standard ones.
platform::Primaries primariesOf(const VirtualDisplayDescriptor& desc) {
    // A coordinate of zero or less counts as not given, and one such point makes all four fall
    // back to the standard set.
    auto given = [](const Chromaticity& c) { return c.x > 0 && c.y > 0; };
    if (given(desc.redPrimary) && given(desc.greenPrimary) && given(desc.bluePrimary) &&
        given(desc.whitePoint))
        return {desc.redPrimary, desc.greenPrimary, desc.bluePrimary, desc.whitePoint};
    return platform::kSRGBPrimaries;
}

} // namespace

std::string VirtualDisplayTable::uuidFor(std::uint32_t vendor, std::uint32_t model, std::uint32_t serial) {
    // The separators keep different triples apart: without them 1, 23, 4 and 12, 3, 4 would both
    // give "1234".
    auto key = std::to_string(vendor) + ":" + std::to_string(model) + ":" + std::to_string(serial);
    auto uuid = QUuid::createUuidV5(kVirtualDisplays, QByteArray::fromStdString(key));
    return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::optional<DisplayID> VirtualDisplayTable::create(Identity who, const VirtualDisplayDescriptor& desc,
                                                     DisplayTable& desk, ColorRegistry& colours,
                                                     EventBatch& batch) {
    Display d;
    d.id = desk.freshID();
    d.uuid = uuidFor(desc.vendorID, desc.productID, desc.serialNumber);
    // findUUID() also sees disconnected displays, so they block the UUID too. The ID drawn above
    // is used up even when creation ends here.
    if (desk.findUUID(d.uuid)) return std::nullopt;
    d.name = boundedName(desc.name);
    d.vendor = desc.vendorID;
    d.model = desc.productID;
    d.serial = desc.serialNumber;
    d.mm = desc.sizeInMillimeters;
    d.owner = who;
    d.maxPixelsWide = desc.maxPixelsWide;
    d.maxPixelsHigh = desc.maxPixelsHigh;
    // Read before the new display joins the table, so its own bounds cannot count.
    d.x = desk.rightEdge();
    d.factoryICC = ColorRegistry::factoryProfile(d.name, primariesOf(desc));
    colours.enrol(d);
    // The ID and UUID are copied because d is moved from just below.
    const DisplayID id = d.id;
    const std::string uuid = d.uuid;
    desk.add(std::move(d));
    batch.add(id, kDisplayAddFlag | kDisplayEnabledFlag);
    for (auto& o : desk.records()) {
        auto remembered = rememberedMirrors_.find(o.uuid);
        if (remembered == rememberedMirrors_.end() || remembered->second != uuid) continue;
        // Mirror sets have one level, so a monitor that has mirrors of its own cannot become a
        // mirror here.
        if (!o.onDesk() || desk.hasMirrors(o.id) || o.owner) continue;
        o.mirrorOf = id;
        batch.add(o.id, kDisplayMirrorFlag);
        // Flags merge per display, so several returning monitors still give the new display a
        // single event.
        batch.add(id, kDisplayMirrorFlag);
    }
    return id;
}

bool VirtualDisplayTable::applySettings(Identity who, DisplayID id, const VirtualDisplaySettings& settings,
                                        DisplayTable& desk, EventBatch& batch) {
    Display* d = desk.find(id);
    if (!d || d->owner != who || settings.modes.empty()) return false;
    // Collected aside, so a bad mode late in the list returns false with the display unchanged.
    std::vector<DisplayMode> modes;
    std::int32_t next = 1;
    for (const auto& m : settings.modes) {
        // The negated comparison also refuses NaN; a rate of 0 is accepted.
        if (m.width == 0 || m.height == 0 || !(m.refreshRate >= 0)) return false;
        std::int64_t w = m.width, h = m.height;
        // A maximum of 0 means no limit. With a maximum width of 3840, a mode 1920 wide fits at
        // 2x, while one 2560 wide would need 5120 and is offered only at 1x.
        bool fits = (d->maxPixelsWide == 0 || 2 * w <= d->maxPixelsWide) &&
                    (d->maxPixelsHigh == 0 || 2 * h <= d->maxPixelsHigh);
        if (settings.hiDPI && fits) modes.push_back({id, next++, w, h, 2 * w, 2 * h, m.refreshRate, 0, true});
        modes.push_back({id, next++, w, h, w, h, m.refreshRate, 0, true});
    }
    d->modes = std::move(modes);
    // The front mode has ID 1: the 2x form of the first setting if hiDPI is on and it fits, else
    // its 1x form.
    d->currentMode = d->modes.front().ioDisplayModeID;
    batch.add(id, kDisplaySetModeFlag | kDisplayDesktopShapeChangedFlag);
    return true;
}

namespace {
void removeAt(std::vector<Display>::iterator it, DisplayTable& desk, UndoLedger& ledger, EventBatch& batch) {
    DisplayID id = it->id;
    desk.unmirrorFrom(id, batch);
    // Drops the flags gathered so far for this display, so that the batch reports only the removal
    // flags added below.
    batch.erase(id);
    // Needs the record's UUID, so it must run before the erase, which invalidates the iterator.
    ledger.forget(it->uuid);
    desk.records().erase(it);
    batch.add(id, kDisplayRemoveFlag | kDisplayDisabledFlag);
}
} // namespace

// The remembered mirrors are not touched, so monitors can return to this display when it is
// created again.
bool VirtualDisplayTable::remove(Identity who, DisplayID id, DisplayTable& desk, UndoLedger& ledger,
                                 EventBatch& batch) {
    auto& all = desk.records();
    auto it =
        std::find_if(all.begin(), all.end(), [&](const Display& d) { return d.id == id && d.owner == who; });
    if (it == all.end()) return false;
    removeAt(it, desk, ledger, batch);
    return true;
}

void VirtualDisplayTable::removeOwnedBy(Identity who, DisplayTable& desk, UndoLedger& ledger,
                                        EventBatch& batch) {
    auto& all = desk.records();
    for (auto it = all.begin(); it != all.end();)
        if (it->owner == who) {
            // Removal invalidates the iterator, so the position is kept as an index. Afterwards
            // the next record sits at that index: with record 1 of 0, 1, 2 removed, the old record
            // 2 is looked at next, not skipped.
            auto at = it - all.begin();
            removeAt(it, desk, ledger, batch);
            it = all.begin() + at;
        } else {
            ++it;
        }
}

} // namespace veluna::sim::world
