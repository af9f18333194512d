/*
 * One thread takes tasks from the front and runs each outside the lock, so a task may itself call
 * async. The destructor joins that thread, so it must not run on it.
 */
#include "core/WorkerQueue.h"

namespace veluna {

// The thread is the last member, so the mutex and deque exist before the loop uses them.
WorkerQueue::WorkerQueue(std::string label) : label_(std::move(label)), thread_([this] { loop(); }) {}

WorkerQueue::~WorkerQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void WorkerQueue::async(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerQueue::sleep(Duration duration) {
    std::this_thread::sleep_for(duration);
}

void WorkerQueue::loop() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (stopping_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace veluna
