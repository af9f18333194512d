#include "app/ui/preview/PreviewRenderer.h"

namespace veluna::preview {

bool PreviewRenderer::isReadyForMoreMediaData() const {
    std::lock_guard lock(mutex_);
    return !waiting_;
}

void PreviewRenderer::enqueue(QImage frame) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(frame);
    }
    scheduler_.post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            if (self->arrived_) self->arrived_();
    });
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
