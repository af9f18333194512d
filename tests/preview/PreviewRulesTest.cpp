// What the preview decides without a capture: the capture size, the floating window's size, which
// frames are shown, and the grey of a colour.
#include <gtest/gtest.h>

#include "app/ui/preview/PreviewOutput.h"
#include "app/ui/preview/ScreenPreview.h"
#include "core/ManualScheduler.h"

using namespace veluna;
using namespace veluna::platform;
using namespace veluna::preview;

namespace {

TEST(PreviewRules, TheCaptureKeepsTheLongerSideAtMost1920InWholeEvenNumbers) {
    struct Case {
        std::int64_t w, h;
        CaptureSize expected;
    };
    for (const auto& c : std::vector<Case>{
             {3840, 2160, {1920, 1080}},
             {5120, 1440, {1920, 540}},
             {3440, 1440, {1920, 802}}, // 803.7 cut to 803, then to even
             {1366, 768, {1366, 768}},
             {1025, 769, {1024, 768}}, // odd sides floored to even, not scaled
             {1, 1, {2, 2}},
             {2148, 1200, {1920, 1072}}, // the floating-point formula gives 1918 × 1072
             {1440, 2560, {1080, 1920}}, // portrait
         })
        EXPECT_EQ(captureSize(c.w, c.h), c.expected) << c.w << " × " << c.h;
}

TEST(PreviewRules, AFloatingWindowIs400WideAndAsHighAsTheSourcesProportions) {
    struct Case {
        double w, h, height;
    };
    for (const auto& c : std::vector<Case>{{2560, 1440, 225},
                                           {1600, 1200, 300},
                                           {1080, 1920, 460},
                                           // So wide that it would be lower than the window may be.
                                           {7680, 1080, 110}})
        EXPECT_EQ(floatingContent(c.w, c.h), (platform::Rect{0, 0, 400, c.height})) << c.w << " × " << c.h;
}

// The stream frames come from: the output never calls it.
struct NoStream final : CaptureStream {
    std::optional<std::string> addStreamOutput(std::shared_ptr<StreamOutput>, StreamOutputType,
                                               std::shared_ptr<SerialQueue>) override {
        return std::nullopt;
    }
    std::optional<std::string> removeStreamOutput(const StreamOutput&, StreamOutputType) override {
        return std::nullopt;
    }
    void startCapture(CaptureCompletion) override {}
    void stopCapture(CaptureCompletion) override {}
} stream;

SampleBuffer frame(std::vector<SampleAttachments> attachments, bool picture = true) {
    SampleBuffer b;
    if (picture) {
        auto p = std::make_shared<PixelBuffer>();
        p->width = 4;
        p->height = 2;
        p->bytes.assign(4 * 2 * 4, 0x80);
        b.imageBuffer = p;
    }
    b.attachments = std::move(attachments);
    return b;
}

TEST(PreviewRules, OnlyCompleteScreenFramesWithAPictureAreShownOnceTheRendererIsReady) {
    const auto complete = SampleAttachments{std::int64_t(FrameStatus::complete)};
    struct Case {
        const char* what;
        SampleBuffer buffer;
        StreamOutputType type;
        bool shown;
    };
    auto invalid = frame({complete});
    invalid.valid = false;
    std::vector<Case> cases = {
        {"complete", frame({complete}), StreamOutputType::screen, true},
        {"no status", frame({SampleAttachments{}}), StreamOutputType::screen, true},
        {"no attachments", frame({}), StreamOutputType::screen, true},
        {"idle", frame({{std::int64_t(FrameStatus::idle)}}), StreamOutputType::screen, false},
        {"started", frame({{std::int64_t(FrameStatus::started)}}), StreamOutputType::screen, false},
        {"an unknown status", frame({{42}}), StreamOutputType::screen, false},
        {"invalid", invalid, StreamOutputType::screen, false},
        {"no picture", frame({complete}, false), StreamOutputType::screen, false},
        {"audio", frame({complete}), StreamOutputType::audio, false},
    };
    ManualScheduler scheduler;
    for (const auto& c : cases) {
        auto renderer = std::make_shared<PreviewRenderer>(scheduler);
        PreviewOutput output(renderer, false, scheduler.serialQueue(PreviewOutput::kQueueLabel));
        EXPECT_EQ(PreviewOutput::showable(c.buffer, c.type), c.shown) << c.what;
        output.stream(stream, c.buffer, c.type);
        EXPECT_EQ(renderer->takeFrame().has_value(), c.shown) << c.what;
    }
    // A frame that waits untaken makes the renderer not ready: the next is dropped, not queued.
    auto renderer = std::make_shared<PreviewRenderer>(scheduler);
    PreviewOutput output(renderer, false, scheduler.serialQueue(PreviewOutput::kQueueLabel));
    output.stream(stream, frame({complete}), StreamOutputType::screen);
    output.stream(stream, frame({complete}), StreamOutputType::screen);
    EXPECT_EQ(output.received(), 2u);
    EXPECT_EQ(output.shown(), 1u);
    // Once the preview is over, a late frame (the stream stops on its own time) reaches nothing.
    int arrived = 0;
    renderer->setFrameArrived([&] { ++arrived; });
    scheduler.runUntilIdle();
    ASSERT_TRUE(renderer->takeFrame());
    arrived = 0;
    renderer->close();
    output.stream(stream, frame({complete}), StreamOutputType::screen);
    scheduler.runUntilIdle();
    EXPECT_EQ(output.shown(), 1u);
    EXPECT_FALSE(renderer->takeFrame());
    EXPECT_EQ(arrived, 0);
}

TEST(PreviewRules, GreyIsTheRec709LumaOfTheColour) {
    // 0.2126 × 58 + 0.7152 × 95 + 0.0722 × 168 = 92.4: the desk's wallpaper blue.
    EXPECT_EQ(luma709(0x3A, 0x5F, 0xA8), 92);
    EXPECT_EQ(luma709(255, 0, 0), 54);
    EXPECT_EQ(luma709(255, 255, 255), 255);
    PixelBuffer colour;
    colour.width = colour.height = 1;
    colour.bytes = {0xA8, 0x5F, 0x3A, 0xFF}; // blue, green, red, alpha
    PixelBuffer grey;
    grayscale(colour, grey);
    EXPECT_EQ(grey.bytes, (std::vector<std::uint8_t>{92, 92, 92, 0xFF}));
}

} // namespace
