// Snapshots behind setters: leases end and level state goes exactly when a snapshot is replaced by
// another ticket or removed.
#include "app/hardware/HardwareState.h"
#include "core/ManualScheduler.h"

#include <gtest/gtest.h>

namespace veluna::test {
namespace {

class State : public ::testing::Test {
public:
    ManualScheduler scheduler;
    HardwareState state{scheduler};
    // One level for each of two monitors, so a test can see that dropping what belongs to A leaves
    // B's alone.
    const LevelKey a{"A", LevelKind::brightness}, b{"B", LevelKind::volume};

    void withLevels() {
        state.levelDrafts = {{a, 0.5}, {b, 0.3}};
        state.levelRequests = {{a, LevelRequest{{}, "t", 50, false}}, {b, LevelRequest{{}, "u", 30, true}}};
    }
};

TEST_F(State, SameTicketKeepsTheLeaseAnotherTicketEndsIt) {
    state.setHardware({{"A", HardwareSnapshot{.id = 1, .ticket = "t", .values = {}}},
                       {"B", HardwareSnapshot{.id = 2, .ticket = "u", .values = {}}}});
    // Taken out of the snapshot, so the lease can still be asked after the snapshot has been
    // replaced.
    auto lease = state.snapshot("A")->lease;
    withLevels();
    state.setValue("A", MonitorControl::brightness, {3, 10});
    auto merged = *state.snapshot("A");
    merged.values[MonitorControl::volume] = {1, 2};
    // The ticket is still "t", so new values alone keep the lease object, the drafts and the
    // requests.
    state.store("A", merged);
    EXPECT_TRUE(lease->isValid());
    EXPECT_EQ(state.levelDrafts.size(), 2u);
    EXPECT_EQ(state.snapshot("A")->lease, lease);

    // The ID is the same; the new ticket is enough to end the lease and drop A's draft and
    // request.
    state.store("A", HardwareSnapshot{.id = 1, .ticket = "new", .values = {}});
    EXPECT_FALSE(lease->isValid());
    EXPECT_FALSE(state.levelDrafts.contains(a));
    EXPECT_FALSE(state.levelRequests.contains(a));
    EXPECT_TRUE(state.levelDrafts.contains(b));

    auto other = state.snapshot("B")->lease;
    state.remove("B");
    EXPECT_FALSE(other->isValid());
    EXPECT_TRUE(state.levelRequests.empty());
}

TEST_F(State, ReconfigurationOfAnIDDropsEverySnapshotOfIt) {
    state.setHardware({{"A", HardwareSnapshot{.id = 7, .ticket = "t", .values = {}}},
                       {"B", HardwareSnapshot{.id = 7, .ticket = "u", .values = {}}},
                       {"C", HardwareSnapshot{.id = 8, .ticket = "v", .values = {}}}});
    state.probing = {{"A", {7, "t"}}, {"C", {8, "v"}}};
    // Goes by display ID, not UUID: A and B both have 7 and go, together with the probe of A,
    // while C with 8 stays.
    state.forget(DisplayID(7));
    EXPECT_EQ(state.hardware().size(), 1u);
    EXPECT_EQ(state.probing.size(), 1u);
}

TEST_F(State, PruningKeepsOnlyWhatTheOnlineExternalsStillAre) {
    state.setHardware({{"A", HardwareSnapshot{.id = 1, .ticket = "t", .values = {}}},
                       {"B", HardwareSnapshot{.id = 2, .ticket = "u", .values = {}}}});
    // A's probe agrees with a display that is still online; B's, under ID 9, agrees with none and
    // goes.
    state.probing = {{"A", {1, "t"}}, {"B", {9, "x"}}};
    withLevels();
    // A's snapshot has ticket "t", so this request no longer belongs to it. A draft carries no
    // ticket and stays with its snapshot, which is why A's is the one draft left at the end.
    state.levelRequests[a].ticket = "old";
    // B's ID now belongs to another UUID.
    state.prune({{1, "A"}, {2, "Z"}});
    EXPECT_EQ(state.hardware().size(), 1u);
    EXPECT_EQ(state.probing.size(), 1u);
    EXPECT_TRUE(state.levelRequests.empty()); // A's was made from another ticket, B's snapshot is gone
    EXPECT_EQ(state.levelDrafts.size(), 1u);
}

} // namespace
} // namespace veluna::test
