/*
 * Runs tasks through Qt's event loop, in the thread of the context object. Delayed tasks become
 * single-shot timers that share a flag with the handle given to the caller, and the flag is read
 * when the timer fires. That thread has to run its event loop, or neither kind of task starts.
 */
#include "core/QtScheduler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "core/Clocks.h"
#include "core/TimerQueue.h"
#include "core/WorkerQueue.h"

namespace veluna {

QtScheduler::QtScheduler(QObject* context) : context_(context ? context : QCoreApplication::instance()) {}
QtScheduler::~QtScheduler() = default;

void QtScheduler::post(Task task) {
    QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

CancelHandle QtScheduler::after(Duration delay, Task task) {
    auto flag = std::make_shared<TimerQueue::Flag>();
    // Rounds up, so that the conversion cannot make a task early: 1.2 ms becomes 2 ms. A negative
    // delay counts as zero.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero()));
    auto arm = [context = context_, flag, ms, task = std::move(task)]() mutable {
        QTimer::singleShot(ms, Qt::PreciseTimer, context, [flag, task = std::move(task)] {
            if (!flag->cancelled) task();
        });
    };
    // From another thread the arming itself is posted, so the delay counts from when that post
    // runs, not from this call.
    if (isMainThread())
        arm();
    else
        post(std::move(arm));
    return flag;
}

std::shared_ptr<SerialQueue> QtScheduler::serialQueue(const std::string& label) {
    return queues_.get(label);
}

TimePoint QtScheduler::now() const {
    return monotonicNow();
}
TimePoint QtScheduler::continuousNow() const {
    return veluna::continuousNow();
}
bool QtScheduler::isMainThread() const {
    return QThread::currentThread() == context_->thread();
}

} // namespace veluna
