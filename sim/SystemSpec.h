#pragma once
// The sections of a world file beyond its displays: the audio devices, the appearance theme,
// Night Shift and True Tone, and the private libraries with their functions and classes.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"

namespace veluna::sim {

struct AudioDeviceSpec {
    std::uint32_t id = 0;
    std::string name;
    std::optional<double> volume; // absent: the device has no volume control

    static constexpr auto jsonFields() {
        using T = AudioDeviceSpec;
        return std::tuple{json::field("id", &T::id), json::field("name", &T::name),
                          json::field("volume", &T::volume)};
    }
};

struct AudioSpec {
    std::vector<AudioDeviceSpec> devices;
    std::optional<std::uint32_t> defaultOutput; // an `id` of `devices`; absent: no output device

    static constexpr auto jsonFields() {
        using T = AudioSpec;
        return std::tuple{json::field("devices", &T::devices),
                          json::field("defaultOutput", &T::defaultOutput)};
    }
};

struct AppearanceSpec {
    std::optional<bool> dark;         // default light
    std::optional<bool> reduceMotion; // default off
    static constexpr auto jsonFields() {
        return std::tuple{json::field("dark", &AppearanceSpec::dark),
                          json::field("reduceMotion", &AppearanceSpec::reduceMotion)};
    }
};

struct ColorAdaptationSpec {
    std::optional<bool> nightShift; // on; default off
    std::optional<bool> trueTone;
    static constexpr auto jsonFields() {
        using T = ColorAdaptationSpec;
        return std::tuple{json::field("nightShift", &T::nightShift), json::field("trueTone", &T::trueTone)};
    }
};

struct MethodSpec {
    std::string selector;
    std::string types; // the type encoding the runtime reports
    bool operator==(const MethodSpec&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{json::field("selector", &MethodSpec::selector),
                          json::field("types", &MethodSpec::types)};
    }
};

struct ClassSpec {
    std::string name;
    std::optional<bool> derivesFromRoot; // default true; false: a class of another root
    std::vector<MethodSpec> methods;
    bool operator==(const ClassSpec&) const = default;
    static constexpr auto jsonFields() {
        using T = ClassSpec;
        return std::tuple{json::field("name", &T::name), json::field("derivesFromRoot", &T::derivesFromRoot),
                          json::field("methods", &T::methods)};
    }
};

struct LibrarySpec {
    std::string path;
    std::optional<std::vector<std::string>> symbols;
    std::optional<std::vector<ClassSpec>> classes;
    bool operator==(const LibrarySpec&) const = default;
    static constexpr auto jsonFields() {
        using T = LibrarySpec;
        return std::tuple{json::field("path", &T::path), json::field("symbols", &T::symbols),
                          json::field("classes", &T::classes)};
    }
};

// The first rule these sections break, with its path.
std::expected<void, json::DecodeError> validateAudio(const AudioSpec& audio);
std::expected<void, json::DecodeError> validateLibraries(const std::vector<LibrarySpec>& libraries);

} // namespace veluna::sim
