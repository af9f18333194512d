#pragma once
// The main queue of the application: Qt's event loop on the GUI thread.

#include <map>
#include <memory>
#include <mutex>

#include <QObject>

#include "core/WorkerQueue.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class QtScheduler final : public Scheduler {
public:
    // Work runs in the thread of `context` (the application object when none is given).
    explicit QtScheduler(QObject* context = nullptr);
    ~QtScheduler() override;

    void post(Task task) override;
    CancelHandle after(Duration delay, Task task) override;
    std::shared_ptr<SerialQueue> serialQueue(const std::string& label) override;
    TimePoint now() const override;
    TimePoint continuousNow() const override;
    bool isMainThread() const override;

private:
    QObject* context_;
    WorkerQueues queues_;
};

} // namespace veluna
