#pragma once
// The receiver of a live preview's frames, on its own serial queue "local.veluna.preview": it keeps
// only complete screen frames (a frame whose status says otherwise, one without a picture and one
// the renderer is not ready for are dropped), turns them grey for the grayscale preview, decodes
// them at the window's size and hands them to the renderer. Nothing of it runs on the main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include <QImage>
#include <QSize>

#include "app/ui/preview/PreviewRenderer.h"
#include "veluna/platform/ScreenCapture.h"

namespace veluna::preview {

// The grey of an sRGB colour: its Rec. 709 luma, 0.2126 R + 0.7152 G + 0.0722 B, rounded.
std::uint8_t luma709(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The same picture in grey, in a BGRA buffer of the same size (`into`, reused between frames).
void grayscale(const platform::PixelBuffer& from, platform::PixelBuffer& into);

// The picture at the largest size of its proportions that fits `room` (never larger than it is),
// each pixel the average of those it covers. Done here rather than by Qt's scaling, which hands
// large images to threads of its own.
QImage fitted(const platform::PixelBuffer& from, QSize room);

class PreviewOutput final : public platform::StreamOutput {
public:
    static constexpr const char* kQueueLabel = "local.veluna.preview";

    PreviewOutput(std::shared_ptr<PreviewRenderer> renderer, bool grayscale,
                  std::shared_ptr<SerialQueue> queue);

    // Whether the stream's frame may be shown at all: a screen frame, valid, with a picture, and
    // a status of "complete" when it says one.
    static bool showable(const platform::SampleBuffer& buffer, platform::StreamOutputType type);

    void stream(platform::CaptureStream& stream, const platform::SampleBuffer& buffer,
                platform::StreamOutputType type) override;

    const std::shared_ptr<SerialQueue> queue;
    const std::shared_ptr<PreviewRenderer> renderer;

    // Frames received and handed to the renderer, for the benchmark.
    std::uint64_t received() const { return received_.load(); }
    std::uint64_t shown() const { return shown_.load(); }

private:
    // The grayscale scratch picture; present only for the grayscale preview.
    std::optional<platform::PixelBuffer> imageContext;
    std::atomic<std::uint64_t> received_ = 0, shown_ = 0;
};

} // namespace veluna::preview
