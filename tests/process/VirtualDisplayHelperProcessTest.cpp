/*
 * Runs the virtual display helper as a real child process and checks what it does to the shared
 * displays, how it exits and what its parent is told. Most tests go through start(), which drives
 * a ManualScheduler until the answer callback has run; others spawn the child directly, where the
 * shell around it or its raw reply matters. A child keeps its display until its input ends or it
 * is killed, so a test decides when the display goes. The loss reaches this process separately
 * from the child's exit, so tests first wait for the exit and then poll the displays with
 * waitUntil.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/socket.h>

#include "app/ProcessEntry.h"
#include "core/Base64.h"
#include "core/ChildProcess.h"
#include "core/ManualScheduler.h"
#include "engine/virtual/VirtualDisplayHelper.h"
#include "process/ProcessFixture.h"

using namespace veluna;
using namespace veluna::platform;
using veluna::test::SharedWorldTest;
using veluna::test::zombieChildren;
using namespace std::chrono_literals;

namespace {

// Each spec made here carries the same name and numbers, so two displays alive at once need
// different serials, as LimitsAreInclusive sets.
VirtualDisplaySpec spec(std::vector<Rung> modes = {{1920, 1080}, {1280, 1440}}, double refresh = 60) {
    return {"Corvid QH27 (Veluna)",
            7,
            {597.7, 336.2},
            {0.64, 0.33},
            {0.3, 0.6},
            {0.15, 0.06},
            {0.3127, 0.329},
            std::move(modes),
            refresh};
}

// Gives text a valid base64 wrapping, so that the child gets past the decoding and refuses the
// content itself.
std::string payloadOf(const std::string& text) {
    return base64::encode(toBytes(text));
}

class HelperProcess : public SharedWorldTest {
protected:
    void TearDown() override {
        for (auto& h : helpers)
            if (auto p = h->process()) {
                // The child is held in p from before this call, so it can be waited for whatever
                // the helper does with its own pointer. A helper that a test has already stopped
                // is stopped a second time here.
                h->stop();
                EXPECT_TRUE(p->waitForExit(10s));
            }
        helpers.clear();
        // Counted once the helpers are gone: a child that ended but was not reaped would show up
        // here.
        EXPECT_EQ(zombieChildren(), 0);
        SharedWorldTest::TearDown();
    }

    // Starts a helper child and waits for its answer (the display ID, or none).
    template <class Payload>
    std::optional<std::uint32_t>
    start(const Payload& payload, std::optional<std::string> executable = ChildProcess::ownExecutable()) {
        auto helper = VirtualDisplayHelper::make(scheduler, std::move(executable));
        helpers.push_back(helper);
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a display. An answer of "none" thus ends the loop below, while no answer keeps it going.
        std::optional<std::optional<std::uint32_t>> answer;
        helper->start(payload, [&](std::optional<std::uint32_t> id) { answer = id; });
        // The 10 s bound each wait for posted work, not the loop as a whole.
        while (!answer && scheduler.waitForPosted(10s))
            scheduler.runUntilIdle();
        EXPECT_TRUE(answer) << "the helper never completed";
        return answer.value_or(std::nullopt);
    }
    // Needs at least one earlier start(). It still gives the child after stop(), which is how
    // tests read the exit status.
    std::shared_ptr<ChildProcess> lastChild() { return helpers.back()->process(); }

    // Declared before the helpers made with it, so it is destroyed after them.
    ManualScheduler scheduler;
    std::vector<std::shared_ptr<VirtualDisplayHelper>> helpers;
};

TEST_F(HelperProcess, ChildsDisplayIsSharedAndEndsWithItsInput) {
    auto before = online();
    auto id = start(spec());
    ASSERT_TRUE(id);
    // The display another process created is this process's too, as the system's own virtual one.
    EXPECT_TRUE(isOnline(*id));
    EXPECT_EQ(client->vendorNumber(*id), 0x5645u);
    EXPECT_EQ(client->modelNumber(*id), 0x4C55u);
    auto modes = client->allModes(*id).value_or(std::vector<DisplayMode>{});
    // The rung 1280 × 1440 must be offered with two pixels to the point: 2 × 1280 = 2560 and 2 ×
    // 1440 = 2880.
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [](const DisplayMode& m) {
        return m.width == 1280 && m.height == 1440 && m.pixelWidth == 2560 && m.pixelHeight == 2880;
    }));

    helpers.back()->stop();
    ASSERT_TRUE(lastChild()->waitForExit(10s));
    EXPECT_EQ(lastChild()->exitStatus(), kExitDone);
    EXPECT_TRUE(waitUntil([&] { return online() == before; }));
}

TEST_F(HelperProcess, KilledChildTakesItsDisplayAndItsMirrorWithIt) {
    auto id = start(spec());
    ASSERT_TRUE(id);
    // This process mirrors a monitor onto the child's display.
    DisplayID monitor = 2;
    auto config = client->beginConfiguration();
    ASSERT_TRUE(config);
    ASSERT_EQ(client->configureDisplayMirrorOfDisplay(*config, monitor, *id), kErrorSuccess);
    // The mirror is set by this process for the session, so it does not end merely because the
    // process that configured it did.
    ASSERT_EQ(client->completeConfiguration(*config, ConfigureOption::forSession), kErrorSuccess);
    ASSERT_EQ(client->mirrorsDisplay(monitor), *id);

    lastChild()->kill();
    ASSERT_TRUE(lastChild()->waitForExit(10s));
    // A child ended by a signal reports 128 plus the signal's number, here 128 + 9 = 137. SIGKILL
    // lets it run no cleanup, so its display has to go without its help.
    EXPECT_EQ(lastChild()->exitStatus(), 128 + SIGKILL);
    EXPECT_TRUE(waitUntil([&] { return !isOnline(*id) && client->mirrorsDisplay(monitor) == kNullDisplay; }));
}

TEST_F(HelperProcess, EachRefusalHasItsExitStatusAndLeavesNothingBehind) {
    struct Case {
        std::string what;
        std::string payload;
        int status;
        // Does nothing by default, because calling an empty std::function throws.
        std::function<void()> arrange = [] {};
    };
    auto tooMany = spec(std::vector<Rung>(25, Rung{1280, 720}));
    // The range cases lie just outside the limits that LimitsAreInclusive accepts: 25 modes
    // against 24, a side of 3073 against 3072 or 0 against 1, and 0.5 or 1000.5 Hz against 1 and
    // 1000. Such specs still encode here, so it is the child that refuses them.
    std::vector<Case> cases{
        {"not base64", "not*base64", kExitBadPayload},
        {"trailing newline", *spec().payload() + "\n", kExitBadPayload},
        {"JSON that is no spec", payloadOf(R"({"name":"x"})"), kExitBadPayload},
        {"not JSON", payloadOf("{"), kExitBadPayload},
        {"25 modes", *tooMany.payload(), kExitBadPayload},
        {"a side of 3073", *spec({{3073, 1080}}).payload(), kExitBadPayload},
        {"a side of 0", *spec({{1280, 0}}).payload(), kExitBadPayload},
        {"0.5 Hz", *spec({{1280, 720}}, 0.5).payload(), kExitBadPayload},
        {"1000.5 Hz", *spec({{1280, 720}}, 1000.5).payload(), kExitBadPayload},
        {"creation refused", *spec().payload(), kExitNotCreated,
         [&] { world->refuseVirtualDisplayCreation(true); }},
        {"settings refused", *spec().payload(), kExitSettingsRefused,
         [&] {
             // The world keeps its refusals from case to case. Without this reset the child would
             // fail at creation again and never reach the settings.
             world->refuseVirtualDisplayCreation(false);
             world->refuseVirtualDisplaySettings(true);
         }},
    };
    auto before = online();
    for (const auto& c : cases) {
        c.arrange();
        // start() also expects the callback to have run, so a refusal must arrive as an answer of
        // "none", not as silence.
        EXPECT_FALSE(start(c.payload)) << c.what;
        ASSERT_TRUE(lastChild()->waitForExit(10s)) << c.what;
        EXPECT_EQ(lastChild()->exitStatus(), c.status) << c.what;
    }
    // A display whose settings were refused went with its child.
    EXPECT_TRUE(waitUntil([&] { return online() == before; }));
}

TEST_F(HelperProcess, LimitsAreInclusive) {
    auto edge = spec(std::vector<Rung>(24, Rung{3072, 1}), 1000);
    // With one mode of 1 × 3072 among those of 3072 × 1, both width and height are tried at both
    // ends of their range.
    edge.modes[0] = {1, 3072};
    EXPECT_TRUE(start(edge));
    auto slow = spec({{1280, 720}}, 1);
    slow.serial = 8; // another display: the same numbers would name the one that exists
    EXPECT_TRUE(start(slow));
}

TEST_F(HelperProcess, ChildStartedFromAShellExits77Silently) {
    auto own = ChildProcess::ownExecutable();
    ASSERT_TRUE(own);
    // The command after the helper keeps the shell from replacing itself with it, so the shell
    // stays the helper's parent. $0 is the executable and $1 the payload.
    auto shell = ChildProcess::spawn(
        "/bin/sh", {"-c", "\"$0\" --virtual-helper \"$1\"; exit $?", *own, *spec().payload()});
    ASSERT_TRUE(shell);
    shell->closeInput();
    // An empty read means the output ended without a single byte.
    EXPECT_EQ(shell->readOutput(1), "");
    ASSERT_TRUE(shell->waitForExit(10s));
    EXPECT_EQ(shell->exitStatus(), kExitNotOurParent);
}

TEST_F(HelperProcess, ChildReachedThroughASymbolicLinkRuns) {
    auto own = ChildProcess::ownExecutable();
    ASSERT_TRUE(own);
    auto link = dir + "/veluna-link";
    std::filesystem::create_symlink(*own, link);
    // The child is started under another name than this program's, though both lead to the same
    // file.
    auto id = start(spec(), link);
    ASSERT_TRUE(id);
    EXPECT_TRUE(isOnline(*id));
}

TEST_F(HelperProcess, ARunningProgramKeepsStartingHelpersAfterItsFileIsReplaced) {
    // A copy of this executable replaces its own file, then starts a helper from what it runs.
    auto own = ChildProcess::ownExecutable();
    ASSERT_TRUE(own);
    // The program overwrites the file it was started from, so it gets a copy and the tests' own
    // executable stays intact.
    auto copy = dir + "/veluna-upgraded";
    std::filesystem::copy_file(*own, copy);
    auto parent = ChildProcess::spawn(copy, {"--replace-self-then-start-helper", *spec().payload()});
    ASSERT_TRUE(parent);
    parent->closeInput();
    std::string output;
    // Reads on until an empty chunk marks the end of the output, since a read may bring only part
    // of the line.
    for (std::string chunk; !(chunk = parent->readOutput(64)).empty();)
        output += chunk;
    ASSERT_TRUE(parent->waitForExit(20s));
    EXPECT_EQ(parent->exitStatus(), 0);
    EXPECT_NE(output, "0\n") << "the helper did not answer";
    EXPECT_NE(std::stoul(output), 0u) << output;
}

TEST_F(HelperProcess, ChildWithoutAStandardErrorStillAnswers) {
    // The shell gives way to the helper, whose parent is then this process, with descriptor 2 closed.
    auto own = ChildProcess::ownExecutable();
    ASSERT_TRUE(own);
    // exec keeps the process ID, so the status read below is the helper's own. With descriptor 2
    // closed, the next file or socket the helper opens may be given that number.
    auto child = ChildProcess::spawn(
        "/bin/sh", {"-c", "exec \"$0\" --virtual-helper \"$1\" 2>&-", *own, *spec().payload()});
    ASSERT_TRUE(child);
    EXPECT_EQ(child->readOutput(4).size(), 4u);
    child->closeInput();
    ASSERT_TRUE(child->waitForExit(10s));
    EXPECT_EQ(child->exitStatus(), kExitDone);
}

TEST_F(HelperProcess, TheReplyIsTheDisplayIDInLittleEndianOrder) {
    // The child writes the ID it was given, least significant byte first.
    auto child = ChildProcess::spawn(ChildProcess::runningExecutable(),
                                     {std::string(VirtualDisplayHelper::helperArgument), *spec().payload()});
    ASSERT_TRUE(child);
    auto reply = child->readOutput(4);
    ASSERT_EQ(reply.size(), 4u);
    auto before = online();
    std::vector<DisplayID> ours;
    // The ID is looked up by vendor number, independently of the reply being tested; a second
    // match would make the comparison ambiguous.
    std::ranges::copy_if(before, std::back_inserter(ours),
                         [&](DisplayID d) { return client->vendorNumber(d) == 0x5645u; });
    ASSERT_EQ(ours.size(), 1u);
    const DisplayID id = ours[0];
    ASSERT_NE(id & 0xFF, id >> 24); // an ID that reads differently in the other order
    // Display 5 would read 05 00 00 00. The list of four characters keeps the zero bytes, at which
    // a C string would end.
    EXPECT_EQ(reply, std::string({char(id), char(id >> 8), char(id >> 16), char(id >> 24)}));
    child->closeInput();
    ASSERT_TRUE(child->waitForExit(10s));

    // The parent reads the bytes 05 00 00 00 as display 5.
    auto fake = dir + "/fake-helper";
    {
        std::ofstream script(fake);
        // cat keeps the script alive until its input ends, like a real helper, and its output is
        // discarded so that nothing follows the four bytes.
        script << "#!/bin/sh\nprintf '\\005\\000\\000\\000'\nexec cat >/dev/null\n";
    }
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    EXPECT_EQ(start(spec(), fake), 5u);
}

TEST_F(HelperProcess, ChildThatNeverAnswersIsEndedAfterFourSeconds) {
    // A server that takes connections but never answers: the child waits on it for good.
    auto muteSocket = dir + "/mute.sock";
    // The system completes connections to a listening socket by itself, so the child connects and
    // then waits for a reply.
    auto mute = sim::listenSocket(muteSocket);
    ASSERT_TRUE(mute) << mute.error();
    ::setenv(sim::kSocketVariable, muteSocket.c_str(), 1);
    auto helper = VirtualDisplayHelper::make(scheduler);
    helpers.push_back(helper);
    std::optional<std::optional<std::uint32_t>> answer;
    // The child takes its environment when it is spawned in this call, so the variable names the
    // mute server only around it.
    helper->start(spec(), [&](std::optional<std::uint32_t> id) { answer = id; });
    ::setenv(sim::kSocketVariable, socket.c_str(), 1);

    // Time is moved by hand: one millisecond short of the limit the child must still be running,
    // and at the limit itself it is ended.
    scheduler.advance(VirtualDisplayHelper::answerTimeout - 1ms);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(lastChild()->exitStatus());
    scheduler.advance(1ms);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    ASSERT_TRUE(lastChild()->waitForExit(10s));
    EXPECT_EQ(lastChild()->exitStatus(), 128 + SIGKILL);
    ::close(*mute);
}

} // namespace
