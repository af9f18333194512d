#pragma once
// The opening of a benchmark world's display `index` (0 is the built-in panel), up to its mode
// list's bracket: one line of displays side by side, each `width` points wide.
#include <cstdio>
#include <string>

namespace veluna::bench {

inline std::string displayOpening(int index, int width) {
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012d", index + 1);
    return R"({"id": )" + std::to_string(index + 1) + R"(, "uuid": ")" + uuid + R"(", "name": "Display )" +
           std::to_string(index + 1) + R"(", "vendor": )" + std::to_string(4000 + index) +
           R"(, "model": 7, "serial": )" + std::to_string(100 + index) +
           (index == 0 ? R"(, "builtin": true)" : "") +
           R"(, "sizeInMillimeters": [600, 340], "origin": {"x": )" + std::to_string(index * width) +
           R"(, "y": 0}, "currentMode": 1, "modes": [)";
}

} // namespace veluna::bench
