/*
 * Serves posted tasks and timers on one thread, sleeping on a condition variable while nothing is
 * due. The queues and the exit code share one mutex: other threads change them under it, then wake
 * the loop to look again. run() belongs on the thread that constructed the object, because
 * isMainThread() compares against that one.
 */
#include "core/RunLoop.h"

#include "core/Clocks.h"
#include "core/WorkerQueue.h"

namespace veluna {

RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()) {}
RunLoop::~RunLoop() = default;

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

CancelHandle RunLoop::after(Duration delay, Task task) {
    CancelHandle handle;
    {
        std::lock_guard lock(mutex_);
        handle = timers_.add(monotonicNow() + std::max(delay, Duration::zero()), std::move(task));
    }
    wake_.notify_one();
    return handle;
}

std::shared_ptr<SerialQueue> RunLoop::serialQueue(const std::string& label) {
    return queues_.get(label);
}

TimePoint RunLoop::now() const {
    return monotonicNow();
}
TimePoint RunLoop::continuousNow() const {
    return veluna::continuousNow();
}

int RunLoop::run() {
    std::unique_lock lock(mutex_);
    quit_.reset();
    while (!quit_) {
        Task task;
        // Posted work goes first: a timer that is due waits until this queue is empty.
        if (!tasks_.empty()) {
            task = std::move(tasks_.front());
            tasks_.pop_front();
        } else if (auto due = timers_.takeDue(monotonicNow())) {
            task = std::move(due->second);
        } else if (auto next = timers_.nextDue()) {
            // Every wake-up starts the choice afresh, so an earlier timer added meanwhile shortens
            // the wait.
            wake_.wait_for(lock, *next - monotonicNow());
            continue;
        } else {
            wake_.wait(lock);
            continue;
        }
        // Unlocked while the task runs, since it may itself post, arm a timer or quit, and each of
        // these takes the mutex.
        lock.unlock();
        task();
        lock.lock();
    }
    return *quit_;
}

void RunLoop::quit(int code) {
    {
        std::lock_guard lock(mutex_);
        quit_ = code;
    }
    wake_.notify_one();
}

} // namespace veluna
