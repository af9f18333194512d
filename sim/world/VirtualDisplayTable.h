#pragma once
// The virtual displays on the desk: each belongs to the identity that created it and goes (its
// mirrors unmirrored) when that identity removes it or ends. A monitor mirrored onto a virtual
// display remembers it: when that display appears again the monitor mirrors it at once, as the
// real system restores a remembered mirror; ending the mirror explicitly forgets it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "sim/world/ColorRegistry.h"
#include "sim/world/DisplayTable.h"
#include "sim/world/UndoLedger.h"
#include "veluna/platform/VirtualDisplays.h"

namespace veluna::sim::world {

class VirtualDisplayTable {
public:
    // A name-based UUID of vendor, model and serial: the same monitor's virtual display gets
    // the same UUID every time it is created.
    static std::string uuidFor(std::uint32_t vendor, std::uint32_t model, std::uint32_t serial);

    // None when a display of the same UUID exists already.
    std::optional<platform::DisplayID> create(Identity who, const platform::VirtualDisplayDescriptor& desc,
                                              DisplayTable& desk, ColorRegistry& colours, EventBatch& batch);
    // With the 2x flag each mode is offered at twice its size in pixels (within the maximum
    // pixels), then at 1x; the first mode becomes current.
    static bool applySettings(Identity who, platform::DisplayID id,
                              const platform::VirtualDisplaySettings& settings, DisplayTable& desk,
                              EventBatch& batch);
    static bool remove(Identity who, platform::DisplayID id, DisplayTable& desk, UndoLedger& ledger,
                       EventBatch& batch);
    static void removeOwnedBy(Identity who, DisplayTable& desk, UndoLedger& ledger, EventBatch& batch);

    void rememberMirror(const std::string& monitorUUID, const std::string& virtualUUID) {
        rememberedMirrors_[monitorUUID] = virtualUUID;
    }
    void forgetMirror(const std::string& monitorUUID) { rememberedMirrors_.erase(monitorUUID); }

private:
    std::map<std::string, std::string> rememberedMirrors_; // monitor UUID -> virtual display UUID
};

} // namespace veluna::sim::world
