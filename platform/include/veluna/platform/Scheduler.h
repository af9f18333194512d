#pragma once
// The one seam for time and threads. The main queue, one-shot delays on it, named serial queues
// (with blocking sleeps on them) and the clocks all go through a Scheduler, so that the application
// runs on Qt's loop, the helper child and the self-test on a plain loop, and tests in virtual time.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace veluna {

using Task = std::function<void()>;
using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::nanoseconds; // since an arbitrary, fixed epoch of its clock

constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
constexpr double toSeconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

// A pending delayed task. Cancelling is idempotent and safe after the task ran; destroying the
// handle does not cancel.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
};
using CancelHandle = std::shared_ptr<Cancellable>;

// A serial queue: tasks run one at a time, in order, off the main thread.
class SerialQueue {
public:
    virtual ~SerialQueue() = default;
    virtual const std::string& label() const = 0;
    virtual void async(Task task) = 0;
    // Blocks the calling queue task for the duration (hardware pacing). Call only from a task of
    // this queue.
    virtual void sleep(Duration duration) = 0;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs the task on the main queue, after what is already queued. Safe from any thread.
    virtual void post(Task task) = 0;
    // Runs the task on the main queue once the delay has passed, unless cancelled first.
    virtual CancelHandle after(Duration delay, Task task) = 0;
    // A serial queue with this label; the same label gives the same queue.
    virtual std::shared_ptr<SerialQueue> serialQueue(const std::string& label) = 0;
    // Monotonic time; does not count while the machine sleeps.
    virtual TimePoint now() const = 0;
    // Monotonic time that also counts while the machine sleeps.
    virtual TimePoint continuousNow() const = 0;
    virtual bool isMainThread() const = 0;
};

} // namespace veluna
