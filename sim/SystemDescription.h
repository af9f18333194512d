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

struct AudioDeviceDescription {
    std::uint32_t id = 0;
    std::string name;
    std::optional<double> volume; // absent: the device has no volume control

    static constexpr auto jsonFields() {
        using T = AudioDeviceDescription;
        return std::tuple{json::field("id", &T::id), json::field("name", &T::name),
                          json::field("volume", &T::volume)};
    }
};

struct AudioDescription {
    std::vector<AudioDeviceDescription> devices;
    std::optional<std::uint32_t> defaultOutput; // an `id` of `devices`; absent: no output device

    static constexpr auto jsonFields() {
        using T = AudioDescription;
        return std::tuple{json::field("devices", &T::devices),
                          json::field("defaultOutput", &T::defaultOutput)};
    }
};

struct AppearanceDescription {
    std::optional<bool> dark;         // default light
    std::optional<bool> reduceMotion; // default off
    static constexpr auto jsonFields() {
        return std::tuple{json::field("dark", &AppearanceDescription::dark),
                          json::field("reduceMotion", &AppearanceDescription::reduceMotion)};
    }
};

// The operating system's version text of a world that names none.
inline constexpr const char* kDefaultSystemVersion = "Version 15.3 (Build 24D60)";

struct ColorAdaptationDescription {
    std::optional<bool> nightShift; // on; default off
    std::optional<bool> trueTone;
    static constexpr auto jsonFields() {
        using T = ColorAdaptationDescription;
        return std::tuple{json::field("nightShift", &T::nightShift), json::field("trueTone", &T::trueTone)};
    }
};

struct MethodDescription {
    std::string selector;
    std::string types; // the type encoding the runtime reports
    bool operator==(const MethodDescription&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{json::field("selector", &MethodDescription::selector),
                          json::field("types", &MethodDescription::types)};
    }
};

struct ClassDescription {
    std::string name;
    std::optional<bool> derivesFromRoot; // default true; false: a class of another root
    std::vector<MethodDescription> methods;
    bool operator==(const ClassDescription&) const = default;
    static constexpr auto jsonFields() {
        using T = ClassDescription;
        return std::tuple{json::field("name", &T::name), json::field("derivesFromRoot", &T::derivesFromRoot),
                          json::field("methods", &T::methods)};
    }
};

struct LibraryDescription {
    std::string path;
    std::optional<std::vector<std::string>> symbols;
    std::optional<std::vector<ClassDescription>> classes;
    bool operator==(const LibraryDescription&) const = default;
    static constexpr auto jsonFields() {
        using T = LibraryDescription;
        return std::tuple{json::field("path", &T::path), json::field("symbols", &T::symbols),
                          json::field("classes", &T::classes)};
    }
};

// The first rule these sections break, with its path.
std::expected<void, json::DecodeError> validateAudio(const AudioDescription& audio);
std::expected<void, json::DecodeError> validateLibraries(const std::vector<LibraryDescription>& libraries);

} // namespace veluna::sim
