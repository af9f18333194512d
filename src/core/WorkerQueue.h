#pragma once
// A serial queue backed by one thread of its own (used by the Qt and plain-loop schedulers).

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "veluna/platform/Scheduler.h"

namespace veluna {

class WorkerQueue final : public SerialQueue {
public:
    explicit WorkerQueue(std::string label);
    // Lets the running task finish, drops the tasks not started, joins the thread.
    ~WorkerQueue() override;

    const std::string& label() const override { return label_; }
    void async(Task task) override;
    void sleep(Duration duration) override;

private:
    void loop();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

// The serial queues of a scheduler, one per label, each created on first use.
class WorkerQueues {
public:
    std::shared_ptr<SerialQueue> get(const std::string& label) {
        std::lock_guard lock(mutex_);
        auto& q = queues_[label];
        if (!q) q = std::make_shared<WorkerQueue>(label);
        return q;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<WorkerQueue>> queues_;
};

} // namespace veluna
