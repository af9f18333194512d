#pragma once
// What a process's screen capture asks of the world, one call each: served in-process by a
// world connection or over the socket by a client, so that `SimulatedCapture` is the same in both.

#include <expected>
#include <optional>
#include <string>

#include "sim/world/CaptureTable.h"

namespace veluna::sim {

class CaptureWorld {
public:
    using StreamID = world::CaptureTable::StreamID;
    virtual ~CaptureWorld() = default;
    virtual bool capturePreflight() const = 0;
    virtual bool captureRequest() = 0;
    virtual std::expected<platform::ShareableContent, std::string> captureContent() = 0;
    virtual StreamID createStream(const platform::ContentFilter& filter) = 0;
    virtual std::optional<std::string> attachStreamOutput(StreamID stream) = 0;
    virtual std::optional<std::string> startStream(StreamID stream) = 0;
    virtual std::expected<world::DisplayScene, std::string> streamScene(StreamID stream) = 0;
    virtual bool endStream(StreamID stream) = 0;
    virtual std::optional<world::DisplayScene> displayScene(platform::DisplayID d) const = 0;
};

} // namespace veluna::sim
