#pragma once
// Where a live preview's frames go: a one-frame mailbox between the output's queue and the
// preview window. The queue puts a decoded frame (already at the window's size) in; the main
// thread is told once and takes it. While a frame waits untaken the renderer is not ready for
// more, so a slow main thread drops frames instead of piling them up.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QImage>
#include <QSize>

#include "veluna/platform/Scheduler.h"

namespace veluna::preview {

class PreviewRenderer : public std::enable_shared_from_this<PreviewRenderer> {
public:
    explicit PreviewRenderer(Scheduler& scheduler) : scheduler_(scheduler) {}

    // Any thread.
    bool isReadyForMoreMediaData() const;
    void enqueue(QImage frame);
    // The size frames are decoded to (device pixels); empty: as they come.
    QSize target() const;

    // Main thread.
    void setTarget(QSize size);
    // Runs on the main thread for each frame put in; empty: nobody shows them.
    void setFrameArrived(std::function<void()> arrived);
    std::optional<QImage> takeFrame();
    // The preview is over: no frame is put in or posted from here on, so the stream's last frames,
    // which may arrive after the application's scheduler is gone, reach nothing.
    void close();

private:
    Scheduler& scheduler_;
    mutable std::mutex mutex_;
    bool closed_ = false;
    std::optional<QImage> waiting_;
    QSize target_;
    std::function<void()> arrived_; // main thread only
};

} // namespace veluna::preview
