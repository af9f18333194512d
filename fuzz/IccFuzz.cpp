// Feeds arbitrary bytes to the ICC parser: it must never read outside them, whatever they claim.
#include <cstddef>
#include <cstdint>

#include "engine/virtual/ICC.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto p = veluna::ICC::primaries(std::span(data, size));
    if (p && !(p->white.x >= 0 && p->white.x <= 1)) __builtin_trap();
    return 0;
}
