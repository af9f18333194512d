/*
 * Holds open transactions by token and turns a finished one into changes to the world. take moves
 * the changes out and closes the transaction, so complete uses up the token even when it fails
 * afterwards. complete checks the whole list before it applies anything, applies in the order of
 * adding, then repairs the layout and returns the events.
 */
#include "sim/world/Configurations.h"

#include "sim/world/State.h"

namespace veluna::sim::world {

using namespace platform;

// An unknown token and another identity's token both give null, so the caller gets the same error
// for either.
Configurations::Transaction* Configurations::open(Identity who, ConfigRef c) {
    auto it = open_.find(c.token);
    return it != open_.end() && it->second.owner == who ? &it->second : nullptr;
}

ConfigRef Configurations::begin(Identity who) {
    std::uint64_t token = nextToken_++;
    open_[token] = Transaction{who, {}};
    return ConfigRef{token};
}

ErrorCode Configurations::add(Identity who, ConfigRef c, Change change, const DisplayTable& desk,
                              Faults& faults) {
    Transaction* t = open(who, c);
    if (!t) return kErrorIllegalArgument;
    auto fault = faults.take(Step::configure);
    // An injected fault replaces the check. After an error the erase leaves t dangling, so the
    // function has to return at once.
    ErrorCode code = fault ? *fault : check(desk, change);
    if (code != kErrorSuccess) {
        open_.erase(c.token);
        return code;
    }
    t->changes.push_back(std::move(change));
    return kErrorSuccess;
}

std::expected<std::vector<Change>, ErrorCode> Configurations::take(Identity who, ConfigRef c) {
    Transaction* t = open(who, c);
    if (!t) return std::unexpected(kErrorIllegalArgument);
    auto changes = std::move(t->changes);
    open_.erase(c.token);
    return changes;
}

void Configurations::cancel(Identity who, ConfigRef c) {
    if (open(who, c)) open_.erase(c.token);
}

void Configurations::endAll(Identity who) {
    std::erase_if(open_, [&](const auto& entry) { return entry.second.owner == who; });
}

Completion complete(State& state, Identity who, ConfigRef c, ConfigureOption option, TimePoint powerDue) {
    auto changes = state.configurations.take(who, c);
    if (!changes) return {changes.error(), {}, false};
    if (auto fault = state.faults.take(Step::complete)) return {*fault, {}, false};
    // The world may have changed since the changes were added: check them all again first.
    for (const auto& change : *changes)
        if (ErrorCode e = check(state.desk, change); e != kErrorSuccess) return {e, {}, false};
    Applying applying{state.desk,  state.ledger, state.virtuals,
                      state.power, who,          option == ConfigureOption::forAppOnly,
                      powerDue,    {},           {},
                      {},          false};
    // The frames must be taken before the first change is applied: keepTouching needs the old
    // edges to see which displays were neighbours.
    const auto before = state.desk.frames();
    for (const auto& change : *changes) {
        Display* d = state.desk.find(displayOf(change));
        // A change that is not sticking is skipped silently, and the completion still reports
        // success.
        if (!d || state.faults.notSticking(d->uuid)) continue;
        apply(applying, *d, change);
    }
    state.desk.keepTouching(before, applying.placed, applying.batch);
    // This runs last, so that the main display ends at 0,0 whatever the changes and keepTouching
    // did to the origins.
    state.desk.normalise(applying.batch, applying.placedAtZero);
    return {kErrorSuccess, std::move(applying.batch), applying.powerRequested};
}

} // namespace veluna::sim::world
