/*
 * Runs main tasks, timers and serial queues one at a time on the calling thread, against a clock
 * that moves only when told to. Work is collected under one mutex, and runOne picks the next
 * piece; advance and runAll alternate between running everything ready and jumping to the next
 * timer.
 */
#include "core/ManualScheduler.h"

namespace veluna {

// Shares the scheduler's mutex and clock through a reference, so the scheduler must outlive any
// use of the queue.
class ManualScheduler::Queue final : public SerialQueue {
public:
    Queue(ManualScheduler& owner, std::string label) : owner_(owner), label_(std::move(label)) {}
    const std::string& label() const override { return label_; }
    void async(Task task) override {
        std::lock_guard lock(owner_.mutex_);
        tasks.push_back(std::move(task));
    }
    // Blocking time on the hardware queue is virtual time passing.
    void sleep(Duration duration) override {
        std::lock_guard lock(owner_.mutex_);
        owner_.now_ += duration;
    }
    std::deque<Task> tasks;

private:
    ManualScheduler& owner_;
    std::string label_;
};

ManualScheduler::~ManualScheduler() = default;

void ManualScheduler::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        main_.push_back(std::move(task));
    }
    posted_.notify_all();
}

CancelHandle ManualScheduler::after(Duration delay, Task task) {
    std::lock_guard lock(mutex_);
    // A negative delay counts as zero; the task still waits for runOne.
    return timers_.add(now_ + std::max(delay, Duration::zero()), std::move(task));
}

std::shared_ptr<SerialQueue> ManualScheduler::serialQueue(const std::string& label) {
    std::lock_guard lock(mutex_);
    auto& q = queues_[label];
    if (!q) q = std::make_shared<Queue>(*this, label);
    return q;
}

TimePoint ManualScheduler::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

TimePoint ManualScheduler::continuousNow() const {
    std::lock_guard lock(mutex_);
    return now_ + slept_;
}

bool ManualScheduler::runOne() {
    Task task;
    bool queueTask = false;
    {
        // Main tasks go first, then due timers, then the first queue with work. The lock ends
        // before the task runs, so the task may post or schedule more.
        std::lock_guard lock(mutex_);
        if (!main_.empty()) {
            task = std::move(main_.front());
            main_.pop_front();
        } else if (auto due = timers_.takeDue(now_)) {
            task = std::move(due->second);
        } else {
            for (auto& [label, q] : queues_) {
                if (q->tasks.empty()) continue;
                task = std::move(q->tasks.front());
                q->tasks.pop_front();
                queueTask = true;
                break;
            }
        }
    }
    if (!task) return false;
    inQueueTask_ = queueTask;
    task();
    inQueueTask_ = false;
    return true;
}

int ManualScheduler::runUntilIdle() {
    int n = 0;
    while (runOne())
        ++n;
    return n;
}

// With timers due at 3 and 7, advancing 10 from 0 stops the clock at 3, 7 and 10, so each task
// sees its own due time.
void ManualScheduler::advance(Duration d) {
    TimePoint end;
    {
        std::lock_guard lock(mutex_);
        end = now_ + d;
    }
    runUntilIdle();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            auto due = timers_.nextDue();
            if (!due || *due > end) break;
            if (*due > now_) now_ = *due;
        }
        runUntilIdle();
    }
    std::lock_guard lock(mutex_);
    // A queue task's sleep may already have carried the clock past the end; it is not turned back.
    if (now_ < end) now_ = end;
}

bool ManualScheduler::runAll(Duration limit) {
    TimePoint end;
    {
        std::lock_guard lock(mutex_);
        end = now_ + limit;
    }
    for (;;) {
        runUntilIdle();
        std::lock_guard lock(mutex_);
        auto due = timers_.nextDue();
        if (!due) return true;
        // The clock stays where it was: with a limit of 5 and timers at 2 and 8, it stops at 2.
        if (*due > end) return false;
        if (*due > now_) now_ = *due;
    }
}

void ManualScheduler::sleepMachine(Duration d) {
    std::lock_guard lock(mutex_);
    // Leaves now_ alone, so timers come no nearer.
    slept_ += d;
}

bool ManualScheduler::waitForPosted(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Waits in real time for another thread's post, and leaves the task for runOne.
    return posted_.wait_for(lock, timeout, [&] { return !main_.empty(); });
}

} // namespace veluna
