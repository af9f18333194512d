#pragma once
// Every display the world knows and the desktop's rules over them: which are connected and online,
// the main display at (0, 0), one-level mirror sets, bounds and screens, and fresh IDs.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/WorldFile.h"
#include "sim/world/Display.h"
#include "sim/world/EventBatch.h"
#include "veluna/platform/Screens.h"

namespace veluna::sim::world {

class DisplayTable {
public:
    explicit DisplayTable(const WorldDescription& spec);

    std::vector<Display>& records() { return displays_; }
    const std::vector<Display>& records() const { return displays_; }
    void add(Display display) { displays_.push_back(std::move(display)); }

    // A connected display (powered on or not).
    Display* find(platform::DisplayID id);
    const Display* find(platform::DisplayID id) const;
    // Any known display, connected or not.
    Display* findUUID(const std::string& uuid);
    // A connected, powered-on display.
    const Display* online(platform::DisplayID id) const;
    // The current mode of an online display.
    const platform::DisplayMode* currentOf(platform::DisplayID id) const;
    static const platform::DisplayMode* current(const Display& d);
    // A mirror sits at its master's origin; a rotated display's size turns with it.
    platform::Rect boundsOf(const Display& d) const;
    bool hasMirrors(platform::DisplayID master) const;

    std::vector<platform::DisplayID> onlineList() const;
    std::vector<platform::DisplayID> knownList(std::size_t maximum) const;
    bool isInMirrorSet(platform::DisplayID id) const;
    platform::DisplayID main() const { return main_; }
    // The main display's screen first; mirrors have none.
    std::vector<platform::Screen> screens() const;
    // Where a display added to the right of the desktop goes.
    std::int32_t rightEdge() const;

    platform::DisplayID freshID() { return nextID_++; }
    void unmirrorFrom(platform::DisplayID master, EventBatch& batch);
    // The main display sits at (0, 0): a display placed there becomes main; otherwise the whole
    // arrangement moves so that the main display is back at (0, 0).
    void normalise(EventBatch& batch, const std::set<platform::DisplayID>& placedAtZero = {});

    // Where each display with a place on the desktop is, to compare with after a change.
    std::map<platform::DisplayID, platform::Rect> frames() const;
    // After displays changed size (a mode, a rotation), the ones that touched still touch: a
    // display moves with the edge it touched, the main display's first, so a smaller display
    // leaves no gap and a larger one no overlap. Displays whose origin the change set, and those
    // that were not on the desktop before, keep their place and move no other.
    void keepTouching(const std::map<platform::DisplayID, platform::Rect>& before,
                      const std::set<platform::DisplayID>& placed, EventBatch& batch);

    // A monitor leaves or comes back (under a new ID unless `keepID`); virtual displays cannot.
    bool unplug(const std::string& uuid, EventBatch& batch);
    std::optional<platform::DisplayID> replug(const std::string& uuid, bool keepID, EventBatch& batch);
    void rotate(const std::string& uuid, double degrees, EventBatch& batch);

private:
    std::vector<Display> displays_;
    platform::DisplayID main_ = 0;
    platform::DisplayID nextID_ = 1;
};

} // namespace veluna::sim::world
