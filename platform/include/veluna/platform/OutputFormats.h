#pragma once
// Output signal formats per display mode (the private display library). Built-in panels have none.

#include <cstdint>
#include <expected>
#include <vector>

#include "veluna/platform/DisplayServices.h"

namespace veluna::platform {

struct OutputFormat {
    std::uint32_t bitDepth = 0;
    std::uint32_t range = 0;            // 1 = full range
    std::uint32_t transferFunction = 0; // 0 = SDR, anything else HDR
    std::uint32_t pixelEncoding = 0;    // 0 = RGB
    bool operator==(const OutputFormat&) const = default;
};

struct OutputModes {
    std::vector<OutputFormat> formats;
    std::int32_t activeIndex = -1; // -1 = no active format
    bool operator==(const OutputModes&) const = default;
};

class OutputFormats {
public:
    virtual ~OutputFormats() = default;
    virtual std::expected<std::int32_t, ErrorCode> outputModeCount(DisplayID display,
                                                                   std::int32_t ioDisplayModeID) const = 0;
    // At most `capacity` formats.
    virtual std::expected<OutputModes, ErrorCode> outputModes(DisplayID display, std::int32_t ioDisplayModeID,
                                                              std::int32_t capacity) const = 0;
    // Adds a format change to an open configuration (alone or with a mode change).
    virtual ErrorCode configureOutputMode(ConfigRef config, DisplayID display,
                                          const OutputFormat& format) = 0;
};

} // namespace veluna::platform
