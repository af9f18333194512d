#include "sim/SystemLimits.h"

namespace veluna::sim {

std::string boundedName(std::string name) {
    if (name.size() <= kMaxNameBytes) return name;
    std::size_t end = kMaxNameBytes;
    // Back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
    return name;
}

bool customProfilesFit(const std::map<std::string, std::optional<std::string>>& profiles) {
    for (const auto& [id, path] : profiles)
        if (id.size() > kMaxNameBytes || (path && path->size() >= kMaxPathBytes)) return false;
    return true;
}

} // namespace veluna::sim
