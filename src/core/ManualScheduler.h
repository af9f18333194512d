#pragma once
// Virtual time for tests: nothing runs until the test drives the scheduler, and then everything
// runs on the test's thread, in a fixed order. Posting is safe from any thread (simulated events
// arrive on threads of their own).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "core/TimerQueue.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class ManualScheduler final : public Scheduler {
public:
    ManualScheduler() = default;
    ~ManualScheduler() override;

    void post(Task task) override;
    CancelHandle after(Duration delay, Task task) override;
    std::shared_ptr<SerialQueue> serialQueue(const std::string& label) override;
    TimePoint now() const override;
    TimePoint continuousNow() const override;
    bool isMainThread() const override { return !inQueueTask_; }

    // Runs posted work and serial-queue tasks until none is left; time stands still. Returns the
    // number of tasks run.
    int runUntilIdle();
    // Moves time forward by `d`, running every timer that falls due on the way at its own time,
    // with the work it causes. A serial queue's sleep moves time as well.
    void advance(Duration d);
    // Runs timers and work until nothing is left at all, moving time as far as needed (bounded,
    // so that a task that re-arms itself forever cannot hang a test). Returns false on the bound.
    bool runAll(Duration limit = std::chrono::hours(1));
    // The machine sleeps: the continuous clock moves on, the monotonic clock and timers do not.
    void sleepMachine(Duration d);
    // Waits in real time until another thread posts work (for events delivered by threads).
    bool waitForPosted(std::chrono::milliseconds timeout);
    // Runs one task (posted work first, then a due timer, then a serial-queue task); false when
    // there is none. Lets a test look between two tasks, wherever another thread's post lands.
    bool runOne();

private:
    class Queue;

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> main_;
    TimerQueue timers_;
    TimePoint now_{};
    Duration slept_{};
    std::map<std::string, std::shared_ptr<Queue>> queues_;
    bool inQueueTask_ = false;
};

} // namespace veluna
