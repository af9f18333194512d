// Feeds arbitrary bytes to the DDC/CI reply parser and the registry-property readers: a reply is
// accepted only when every checked byte fits, and no reader throws or reads outside its input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/hardware/DDCMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veluna;
    std::span bytes(data, size);
    for (auto control : kMonitorControls) {
        auto v = ddc::parseReply(bytes, control);
        if (v && (size < ddc::kReplyLength || data[4] != static_cast<std::uint8_t>(control) || data[3] != 0))
            __builtin_trap();
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ddc::textProperty(text);
    (void)ddc::serialNumberProperty(text);
    if (auto parent = ddc::framebufferParent(text); parent && parent->find('/') != std::string::npos)
        __builtin_trap();
    return 0;
}
