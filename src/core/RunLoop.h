#pragma once
// The main queue of a process without Qt event handling (the helper child and the self-test):
// run() serves posted and delayed work on the calling thread until quit().

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "core/TimerQueue.h"
#include "core/WorkerQueue.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class RunLoop final : public Scheduler {
public:
    RunLoop();
    ~RunLoop() override;

    void post(Task task) override;
    CancelHandle after(Duration delay, Task task) override;
    std::shared_ptr<SerialQueue> serialQueue(const std::string& label) override;
    TimePoint now() const override;
    TimePoint continuousNow() const override;
    bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

    // Serves the main queue until quit() is called; returns the code given to quit().
    int run();
    // Safe from any thread.
    void quit(int code);

private:
    std::thread::id mainThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    TimerQueue timers_;
    std::optional<int> quit_;
    WorkerQueues queues_;
};

} // namespace veluna
