/*
 * Passes one frame at a time from the enqueuing thread to the window, with a mutex over the slot
 * and a posted call that announces it.
 */
#include "app/ui/preview/PreviewRenderer.h"

namespace veluna::preview {

bool PreviewRenderer::isReadyForMoreMediaData() const {
    std::lock_guard lock(mutex_);
    return !closed_ && !waiting_;
}

void PreviewRenderer::enqueue(QImage frame) {
    // Posted under the lock, so that once `close` returns no thread is still posting.
    std::lock_guard lock(mutex_);
    if (closed_) return;
    waiting_ = std::move(frame);
    // The post must not run the call in place: the panel's arrival handler calls takeFrame, which
    // locks this same non-recursive mutex. The weak pointer lets a queued call outlive the
    // renderer.
    scheduler_.post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            if (self->arrived_) self->arrived_();
    });
}

void PreviewRenderer::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting_.reset();
    arrived_ = nullptr;
}

QSize PreviewRenderer::target() const {
    std::lock_guard lock(mutex_);
    return target_;
}

void PreviewRenderer::setTarget(QSize size) {
    std::lock_guard lock(mutex_);
    target_ = size;
}

void PreviewRenderer::setFrameArrived(std::function<void()> arrived) {
    arrived_ = std::move(arrived);
}

std::optional<QImage> PreviewRenderer::takeFrame() {
    std::lock_guard lock(mutex_);
    return std::exchange(waiting_, std::nullopt);
}

} // namespace veluna::preview
