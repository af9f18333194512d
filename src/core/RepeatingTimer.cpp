/*
 * Builds a repeating tick from one-shot delays, each armed when the one before it fires, so a late
 * tick shifts those after it.
 */
#include "core/RepeatingTimer.h"

namespace veluna {

CancelHandle RepeatingTimer::start(Scheduler& scheduler, Duration interval, Task tick) {
    auto timer = std::make_shared<RepeatingTimer>(scheduler, interval, std::move(tick));
    timer->arm();
    return timer;
}

RepeatingTimer::RepeatingTimer(Scheduler& scheduler, Duration interval, Task tick)
    : scheduler_(scheduler), interval_(interval), tick_(std::move(tick)) {}

void RepeatingTimer::cancel() {
    cancelled_ = true;
    if (next_) next_->cancel();
}

void RepeatingTimer::arm() {
    // The pending task holds only a weak reference, so it does not keep the timer alive: dropping
    // the last handle ends the chain, just as cancel() does.
    next_ = scheduler_.after(interval_, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->cancelled_) return;
        self->arm(); // before the tick, which may cancel the timer
        self->tick_();
    });
}

} // namespace veluna
