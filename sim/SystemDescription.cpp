/*
 * Checks a decoded world description for rules that its types cannot express, such as ids used
 * twice or names that nothing implements. Each function stops at the first broken rule and names
 * the field by its path with indexes from 0, as in "libraries[0].classes[1].methods[2].types"; a
 * result without an error means all its checks passed.
 */
#include "sim/SystemDescription.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "sim/PrivateClasses.h"

namespace veluna::sim {

std::expected<void, json::DecodeError> validateAudio(const AudioDescription& audio) {
    std::set<std::uint32_t> ids;
    for (std::size_t i = 0; i < audio.devices.size(); ++i) {
        const auto& d = audio.devices[i];
        auto path = "audio.devices[" + std::to_string(i) + "]";
        // 0 is no device and 1 the system object.
        if (d.id < 2) return json::fail(path + ".id", "must be 2 or more");
        if (!ids.insert(d.id).second) return json::fail(path + ".id", "used by another device");
        // A device may leave its volume out; NaN and infinity are refused.
        if (d.volume && !std::isfinite(*d.volume)) return json::fail(path + ".volume", "expected a number");
    }
    // Checked after the loop, when all ids are known, so the order of the devices does not matter.
    // Having no default is fine; with an empty device list any default fails.
    if (audio.defaultOutput && !ids.contains(*audio.defaultOutput))
        return json::fail("audio.defaultOutput", "names no device");
    return {};
}

std::expected<void, json::DecodeError> validateLibraries(const std::vector<LibraryDescription>& libraries) {
    // These span all libraries, so one class cannot be in two of them; selectors below are
    // compared within one class only.
    std::set<std::string> paths, classes;
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        const auto& library = libraries[i];
        auto path = "libraries[" + std::to_string(i) + "]";
        if (!paths.insert(library.path).second) return json::fail(path + ".path", "listed twice");
        const auto symbols = library.symbols.value_or(std::vector<std::string>{});
        for (std::size_t s = 0; s < symbols.size(); ++s)
            if (!PrivateClasses::implementsSymbol(symbols[s]))
                return json::fail(path + ".symbols[" + std::to_string(s) + "]",
                                  "names no function the simulated system implements");
        const auto list = library.classes.value_or(std::vector<ClassDescription>{});
        for (std::size_t c = 0; c < list.size(); ++c) {
            const auto& cls = list[c];
            auto cpath = path + ".classes[" + std::to_string(c) + "]";
            if (!classes.insert(cls.name).second) return json::fail(cpath + ".name", "listed twice");
            std::set<std::string> selectors;
            for (std::size_t m = 0; m < cls.methods.size(); ++m) {
                auto mpath = cpath + ".methods[" + std::to_string(m) + "]";
                const auto& method = cls.methods[m];
                if (!PrivateClasses::implementsMethod(cls.name, method.selector))
                    return json::fail(mpath + ".selector", "names no method the simulated system implements");
                if (!selectors.insert(method.selector).second)
                    return json::fail(mpath + ".selector", "listed twice");
                // SimulatedRuntime keeps no types for an encoding it cannot parse, so a bad one is
                // reported here instead of turning into a method without arguments.
                if (!PrivateClasses::readableEncoding(method.types))
                    return json::fail(mpath + ".types", "not a method type encoding");
            }
        }
    }
    return {};
}

} // namespace veluna::sim
