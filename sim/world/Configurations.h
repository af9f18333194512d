#pragma once
// Configuration transactions: begun by one identity, which alone adds to, completes or cancels
// it. Each change is checked as it is added and any error cancels the whole configuration;
// completion checks every change again and applies them together, for the application only or
// for the session.

#include <cstdint>
#include <expected>
#include <map>
#include <vector>

#include "sim/world/Changes.h"
#include "sim/world/Faults.h"

namespace veluna::sim::world {

struct State;

class Configurations {
public:
    platform::ConfigRef begin(Identity who);
    platform::ErrorCode add(Identity who, platform::ConfigRef c, Change change, const DisplayTable& desk,
                            Faults& faults);
    // The configuration's changes, which it no longer holds; another identity's is an illegal
    // argument.
    std::expected<std::vector<Change>, platform::ErrorCode> take(Identity who, platform::ConfigRef c);
    void cancel(Identity who, platform::ConfigRef c);
    void endAll(Identity who);

private:
    struct Transaction {
        Identity owner = 0;
        std::vector<Change> changes;
    };
    Transaction* open(Identity who, platform::ConfigRef c);
    std::map<std::uint64_t, Transaction> open_;
    std::uint64_t nextToken_ = 1;
};

struct Completion {
    platform::ErrorCode code = platform::kErrorSuccess;
    EventBatch batch;
    bool powerRequested = false; // a power change waits for `powerDue`
};
Completion complete(State& state, Identity who, platform::ConfigRef c, platform::ConfigureOption option,
                    TimePoint powerDue);

} // namespace veluna::sim::world
