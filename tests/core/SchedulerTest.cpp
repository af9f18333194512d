/*
 * Pins down what both schedulers promise: ManualScheduler, whose virtual clock the tests drive
 * themselves, and RunLoop, which serves the same kinds of work in real time. A test queues timers,
 * posts or queue jobs, lets the scheduler run them and then compares what the callbacks recorded.
 * The callbacks capture the test's locals by reference, so they must run before those locals go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/ManualScheduler.h"
#include "core/RepeatingTimer.h"
#include "core/RunLoop.h"

using namespace veluna;
using namespace std::chrono_literals;

TEST(ManualScheduler, RunsTimersInDueOrderAtTheirOwnTime) {
    ManualScheduler s;
    std::vector<std::pair<std::string, double>> log;
    auto note = [&](std::string what) { log.emplace_back(what, toSeconds(s.now())); };
    s.after(seconds(0.7), [&] { note("b"); });
    s.after(seconds(0.6), [&] {
        note("a");
        // The delay counts from 0.6, when the callback runs, not from the end of the advance:
        // counted from 0.9 it would fall at 1.3, and the last step to 1.0 would miss it.
        s.after(seconds(0.4), [&] { note("c"); }); // due at 1.0
    });
    s.after(seconds(0.7), [&] { note("b2"); }); // same due time: added order
    s.post([&] { note("posted"); });
    s.advance(seconds(0.9));
    EXPECT_EQ(log, (std::vector<std::pair<std::string, double>>{
                       {"posted", 0}, {"a", 0.6}, {"b", 0.7}, {"b2", 0.7}}));
    EXPECT_DOUBLE_EQ(toSeconds(s.now()), 0.9);
    s.advance(seconds(0.1));
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log.back(), (std::pair<std::string, double>{"c", 1.0}));
}

TEST(RepeatingTimer, TicksEveryIntervalUntilCancelledEvenFromItsOwnTick) {
    ManualScheduler s;
    std::vector<double> ticks;
    CancelHandle timer;
    timer = RepeatingTimer::start(s, seconds(0.25), [&] {
        ticks.push_back(toSeconds(s.now()));
        // The handle is declared before start so that the tick can reach it. The advance ends at
        // 2.24, where eight ticks would fit, so three show that a cancel from inside a tick stops
        // the next.
        if (ticks.size() == 3) timer->cancel();
    });
    s.advance(seconds(0.24));
    EXPECT_TRUE(ticks.empty());
    s.advance(seconds(2));
    EXPECT_EQ(ticks, (std::vector<double>{0.25, 0.5, 0.75}));

    int later = 0;
    auto other = RepeatingTimer::start(s, seconds(1), [&] { ++later; });
    s.advance(seconds(1));
    other->cancel();
    s.advance(seconds(5));
    EXPECT_EQ(later, 1);
}

TEST(ManualScheduler, CancelledTimerNeverRunsAndCancelIsIdempotent) {
    ManualScheduler s;
    int ran = 0;
    auto h = s.after(1s, [&] { ++ran; });
    h->cancel();
    h->cancel();
    EXPECT_TRUE(s.runAll());
    EXPECT_EQ(ran, 0);
    auto h2 = s.after(1s, [&] { ++ran; });
    s.runAll();
    h2->cancel(); // after it ran: harmless
    EXPECT_EQ(ran, 1);
}

TEST(ManualScheduler, SerialQueueRunsOffTheMainQueueAndItsSleepsPassVirtualTime) {
    ManualScheduler s;
    auto q = s.serialQueue("local.veluna.hardware");
    EXPECT_EQ(q, s.serialQueue("local.veluna.hardware"));
    bool onMain = true;
    q->async([&] {
        onMain = s.isMainThread();
        // The sleeps of 20 ms and 50 ms add up to the 70 ms checked below, without a call to
        // advance.
        q->sleep(20ms);
        q->sleep(50ms);
        s.post([&] { EXPECT_TRUE(s.isMainThread()); });
    });
    s.runUntilIdle();
    EXPECT_FALSE(onMain);
    EXPECT_EQ(s.now(), TimePoint(70ms));
}

TEST(ManualScheduler, ContinuousClockCountsMachineSleep) {
    ManualScheduler s;
    s.advance(2s);
    s.sleepMachine(10s);
    EXPECT_EQ(s.now(), TimePoint(2s));
    EXPECT_EQ(s.continuousNow(), TimePoint(12s));
}

TEST(ManualScheduler, WorkPostedFromAnotherThreadIsRunByTheDriver) {
    ManualScheduler s;
    int ran = 0;
    std::thread t([&] { s.post([&] { ++ran; }); });
    // Waits for the other thread's post to arrive. The job itself runs later on this thread, so a
    // plain int will do as the counter.
    ASSERT_TRUE(s.waitForPosted(2s));
    t.join();
    s.runUntilIdle();
    EXPECT_EQ(ran, 1);
}

TEST(RunLoop, ServesPostedDelayedAndQueueWorkUntilQuit) {
    RunLoop loop;
    const auto start = loop.now();
    std::vector<int> order;
    auto q = loop.serialQueue("worker");
    // Added first yet recorded last: the post runs at once, the worker's job comes back after
    // about 5 ms, and this is due at 30. Quitting at 60 leaves room for all three.
    loop.after(30ms, [&] { order.push_back(3); });
    auto cancelled = loop.after(10ms, [&] { order.push_back(99); });
    cancelled->cancel();
    loop.post([&] { order.push_back(1); });
    q->async([&] {
        q->sleep(5ms);
        loop.post([&] {
            EXPECT_TRUE(loop.isMainThread());
            order.push_back(2);
        });
    });
    loop.after(60ms, [&] { loop.quit(7); });
    EXPECT_EQ(loop.run(), 7);
    EXPECT_GE(loop.now() - start, Duration(60ms));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}
