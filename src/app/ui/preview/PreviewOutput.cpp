#include "app/ui/preview/PreviewOutput.h"

#include <cstring>

namespace veluna::preview {

using namespace platform;

std::uint8_t luma709(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The weights in 16-bit fixed point, adding up to exactly 65536 so white stays white (the
    // frame loop below writes them out).
    constexpr std::uint32_t kR = 13933, kG = 46871, kB = 4732;
    static_assert(kR + kG + kB == 65536);
    return std::uint8_t((kR * r + kG * g + kB * b + 32768) >> 16);
}

void grayscale(const PixelBuffer& from, PixelBuffer& into) {
    into.width = from.width;
    into.height = from.height;
    into.pixelFormat = kPixelFormat32BGRA;
    into.bytes.resize(from.bytes.size());
    // A whole pixel at a time (blue in the low byte): a loop the compiler vectorises.
    const std::uint8_t* in = from.bytes.data();
    std::uint8_t* out = into.bytes.data();
    for (std::size_t i = 0, n = from.bytes.size() / 4; i < n; ++i) {
        std::uint32_t p;
        std::memcpy(&p, in + 4 * i, 4);
        const std::uint32_t y =
            (13933u * ((p >> 16) & 0xFF) + 46871u * ((p >> 8) & 0xFF) + 4732u * (p & 0xFF) + 32768u) >> 16;
        const std::uint32_t grey = (p & 0xFF000000u) | (y << 16) | (y << 8) | y;
        std::memcpy(out + 4 * i, &grey, 4);
    }
}

QImage fitted(const PixelBuffer& from, QSize room) {
    const std::int64_t sw = from.width, sh = from.height;
    // The largest size of the picture's proportions that fits the room, at least one pixel.
    std::int64_t w = room.width(), h = sh * room.width() / std::max<std::int64_t>(sw, 1);
    if (h > room.height()) {
        h = room.height();
        w = sw * room.height() / std::max<std::int64_t>(sh, 1);
    }
    w = std::clamp<std::int64_t>(w, 1, std::max<std::int64_t>(sw, 1));
    h = std::clamp<std::int64_t>(h, 1, std::max<std::int64_t>(sh, 1));
    QImage out(int(w), int(h), QImage::Format_RGB32);
    // Each pixel is the average of the source pixels it covers (never enlarged).
    for (std::int64_t y = 0; y < h; ++y) {
        const std::int64_t y0 = y * sh / h, y1 = std::max(y0 + 1, (y + 1) * sh / h);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
        for (std::int64_t x = 0; x < w; ++x) {
            const std::int64_t x0 = x * sw / w, x1 = std::max(x0 + 1, (x + 1) * sw / w);
            std::uint32_t sum[3] = {0, 0, 0};
            for (std::int64_t yy = y0; yy < y1; ++yy) {
                const std::uint8_t* p = from.bytes.data() + (yy * sw + x0) * 4;
                for (std::int64_t xx = x0; xx < x1; ++xx, p += 4) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            const auto n = std::uint32_t((y1 - y0) * (x1 - x0));
            line[x] = qRgb(int((sum[2] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[0] + n / 2) / n));
        }
    }
    return out;
}

PreviewOutput::PreviewOutput(std::shared_ptr<PreviewRenderer> renderer, bool grayscale,
                             std::shared_ptr<SerialQueue> queue)
    : queue(std::move(queue)), renderer(std::move(renderer)) {
    if (grayscale) imageContext.emplace();
}

bool PreviewOutput::showable(const SampleBuffer& buffer, StreamOutputType type) {
    if (type != StreamOutputType::screen || !buffer.valid || !buffer.imageBuffer) return false;
    const auto& picture = *buffer.imageBuffer;
    if (picture.pixelFormat != kPixelFormat32BGRA || picture.width <= 0 || picture.height <= 0 ||
        picture.bytes.size() != std::size_t(picture.width * picture.height * 4))
        return false;
    // Idle, blank, suspended, started and stopped frames are never shown; no status: shown.
    if (!buffer.attachments.empty() && buffer.attachments.front().status &&
        *buffer.attachments.front().status != std::int64_t(FrameStatus::complete))
        return false;
    return true;
}

void PreviewOutput::stream(CaptureStream&, const SampleBuffer& buffer, StreamOutputType type) {
    ++received_;
    if (!showable(buffer, type) || !renderer->isReadyForMoreMediaData()) return;
    const PixelBuffer* picture = buffer.imageBuffer.get();
    if (imageContext) {
        grayscale(*picture, *imageContext);
        picture = &*imageContext;
    }
    const QSize target = renderer->target();
    QImage frame =
        fitted(*picture, target.isEmpty() ? QSize(int(picture->width), int(picture->height)) : target);
    renderer->enqueue(std::move(frame));
    ++shown_;
}

} // namespace veluna::preview
