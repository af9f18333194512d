#pragma once
// What each identity's changes "for this application only" replaced, per display UUID: the
// system puts it back when that process ends. A change kept for the session replaces what such a
// change would undo, and a display that is removed leaves nothing behind to undo.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "sim/world/DisplayTable.h"
#include "sim/world/EventBatch.h"

namespace veluna::sim::world {

class UndoLedger {
public:
    struct Saved {
        std::optional<std::optional<std::int32_t>> mode;
        std::optional<std::pair<std::int32_t, std::int32_t>> origin;
        std::optional<std::int32_t> format;
    };

    // Records what a change replaced: an app-only change keeps the first value per field, a
    // session change clears that field for every identity.
    template <class F, class V>
    void record(Identity who, bool appOnly, const std::string& uuid, std::optional<F> Saved::*field,
                V value) {
        if (appOnly) {
            auto& saved = ledger_[who][uuid];
            if (!(saved.*field)) saved.*field = std::move(value);
            return;
        }
        for (auto& [identity, byUUID] : ledger_)
            if (auto e = byUUID.find(uuid); e != byUUID.end()) e->second.*field = std::nullopt;
    }
    void forget(const std::string& uuid) {
        for (auto& [identity, byUUID] : ledger_)
            byUUID.erase(uuid);
    }
    // The identity ended: its displays get back what its app-only changes replaced.
    void undo(Identity who, DisplayTable& desk, EventBatch& batch);

private:
    std::map<Identity, std::map<std::string, Saved>> ledger_;
};

} // namespace veluna::sim::world
