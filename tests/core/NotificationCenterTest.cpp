/*
 * Checks that an observer is called for as long as its token holds the registration, including
 * when the token is reset inside the callback, after its centre has gone, or while another thread
 * posts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/NotificationCenter.h"

using namespace veluna;

TEST(NotificationCenter, ObserversRunInOrderUntilTheirTokenGoes) {
    NotificationCenter center;
    std::vector<std::string> calls;
    int object = 0;
    auto first = center.addObserver("a", [&](const void* o) {
        EXPECT_EQ(o, &object);
        calls.push_back("first");
    });
    auto second = center.addObserver("a", [&](const void*) { calls.push_back("second"); });
    auto other = center.addObserver("b", [&](const void*) { calls.push_back("other"); });
    center.post("a", &object);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    first.reset();
    // Moving the token must carry the registration along, so the observer still runs.
    NotificationCenter::Token moved = std::move(second);
    calls.clear();
    center.post("a", &object);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST(NotificationCenter, AnObserverMayRemoveItselfAndPostAgain) {
    NotificationCenter center;
    int runs = 0;
    NotificationCenter::Token self;
    self = center.addObserver("a", [&](const void*) {
        ++runs;
        // The reset comes before the nested post, which then finds no observer. In the other order
        // the callback would call itself without end.
        self.reset();
        center.post("a");
    });
    center.post("a");
    center.post("a");
    EXPECT_EQ(runs, 1);

    // Tokens may outlive their centre.
    NotificationCenter::Token late;
    {
        NotificationCenter shortLived;
        late = shortLived.addObserver("a", [](const void*) {});
    }
    late.reset();
}

TEST(NotificationCenter, ARemovedObserverNeverRunsOnAnotherThread) {
    NotificationCenter center;
    std::atomic<bool> stop = false;
    std::thread poster([&] {
        while (!stop)
            center.post("tick");
    });
    for (int i = 0; i < 2000; ++i) {
        auto alive = std::make_unique<int>(i);
        // The observer reads through a raw pointer. If reset() returned while it was still
        // running, it could read the integer after it was freed.
        auto token = center.addObserver("tick", [p = alive.get(), i](const void*) { EXPECT_EQ(*p, i); });
        token.reset(); // after this the observer cannot be running
        alive.reset();
    }
    // The posting thread loops until it sees this flag, so join() would otherwise never return.
    stop = true;
    poster.join();
}
