/*
 * Defines the JSON form of what a client and the world's server exchange, by specialising two
 * templates. Codec turns a single value into JSON and checks it on the way back; Fields names a
 * record's members, and one list serves both directions, so encoding and decoding agree on names.
 * Errors are returned rather than thrown by the checks here, and they carry a path to the bad
 * value. The wire namespace at the end forwards to the json functions, so that the call table
 * needs only encode and decode.
 */
#pragma once
// JSON forms of the platform's values as they travel between a client and the world's server: the
// platform records' field lists (the std-only platform headers cannot carry `jsonFields()`) and the
// configure option, and bytes (base64 text: a colour profile of 16 MiB is about 22 MB on the wire,
// not the 60 MB of a list of numbers). Lists, maps, optionals and results use core/Json.h's own
// codecs.

#include <string>
#include <tuple>

#include "core/Base64.h"
#include "core/Json.h"
#include "veluna/platform/Platform.h"

namespace veluna::json {

// Travels as the enumerator's integer. The range check treats permanently as the highest value, so
// an option added above it would encode but be refused on decoding until the check names the new
// one.
template <> struct Codec<platform::ConfigureOption> {
    using Option = platform::ConfigureOption;
    static Json encode(Option value) { return static_cast<int>(value); }
    static Decoded<Option> decode(const Json& j, const std::string& path, const Options& o) {
        // The int codec judges the JSON type first; its error goes on unchanged, and the path was
        // handed to it for that purpose.
        auto v = Codec<int>::decode(j, path, o);
        if (!v) return std::unexpected(v.error());
        // Checked before the cast, since a cast would accept a number that has no enumerator: -1,
        // or one more than permanently, ends here as an error.
        if (*v < 0 || *v > static_cast<int>(Option::permanently)) return fail(path, "unknown option");
        return static_cast<Option>(*v);
    }
};

// A level of the system's brightness control; what is not a number does not travel.
template <> struct Codec<float> {
    // Widening to double is exact, so a level comes back as the same float: 0.1f becomes roughly
    // 0.100000001490116 and narrows to 0.1f again.
    static Json encode(float value) { return double(value); }
    static Decoded<float> decode(const Json& j, const std::string& path, const Options& o) {
        auto v = Codec<double>::decode(j, path, o);
        if (!v) return std::unexpected(v.error());
        return static_cast<float>(*v);
    }
};

// Bytes travel only between a client and the server; nothing else gives them a JSON form.
template <> struct Codec<Bytes> {
    static Json encode(const Bytes& value) { return base64::encode(value); }
    static Decoded<Bytes> decode(const Json& j, const std::string& path, const Options&) {
        // This test must stay ahead of get_ref, which throws when the value is not a string; bad
        // input has to come back as a decode error.
        if (!j.is_string()) return fail(path, "expected base64 text");
        // Borrows the text held in the message instead of copying it, which counts when a profile
        // is many megabytes long.
        auto bytes = base64::decode(j.get_ref<const std::string&>());
        if (!bytes) return fail(path, "expected base64 text");
        // Moves the decoded buffer into the result; returning it without the move would copy it.
        return std::move(*bytes);
    }
};

// The same scheme as for ConfigureOption: an integer from 0 up to trueTone, which therefore has to
// remain the highest enumerator.
template <> struct Codec<platform::Adaptation> {
    static Json encode(platform::Adaptation value) { return static_cast<int>(value); }
    static Decoded<platform::Adaptation> decode(const Json& j, const std::string& path, const Options& o) {
        auto v = Codec<int>::decode(j, path, o);
        if (!v) return std::unexpected(v.error());
        if (*v < 0 || *v > static_cast<int>(platform::Adaptation::trueTone))
            return fail(path, "unknown adaptation");
        return static_cast<platform::Adaptation>(*v);
    }
};

// ---- the platform records, one field list each

template <class T, class... M> constexpr auto fields(Field<T, M>... f) {
    // T is deduced from every argument and must agree, so a list that mixes members of two records
    // does not compile. The member types M may differ.
    return std::tuple{f...};
}

// A specialisation has to be declared before anything instantiates the template for its record, so
// the lists stand ahead of the code that encodes and decodes.
template <> struct Fields<platform::Rect> {
    using T = platform::Rect;
    static constexpr auto list() {
        return fields(field("x", &T::x), field("y", &T::y), field("width", &T::width),
                      field("height", &T::height));
    }
};
template <> struct Fields<platform::SizeMM> {
    using T = platform::SizeMM;
    static constexpr auto list() { return fields(field("width", &T::width), field("height", &T::height)); }
};
template <> struct Fields<platform::ConfigRef> {
    using T = platform::ConfigRef;
    static constexpr auto list() { return fields(field("token", &T::token)); }
};
// Two sizes travel because on macOS a mode's width and height are in points while the pixel sizes
// count pixels: a HiDPI mode can be 1920 by 1080 over 3840 by 2160.
template <> struct Fields<platform::DisplayMode> {
    using T = platform::DisplayMode;
    static constexpr auto list() {
        return fields(field("displayID", &T::displayID), field("ioDisplayModeID", &T::ioDisplayModeID),
                      field("width", &T::width), field("height", &T::height),
                      field("pixelWidth", &T::pixelWidth), field("pixelHeight", &T::pixelHeight),
                      field("refreshRate", &T::refreshRate), field("ioFlags", &T::ioFlags),
                      field("usableForDesktop", &T::usableForDesktop));
    }
};
template <> struct Fields<platform::Screen> {
    using T = platform::Screen;
    static constexpr auto list() {
        return fields(field("screenNumber", &T::screenNumber), field("frame", &T::frame),
                      field("visibleFrame", &T::visibleFrame), field("localizedName", &T::localizedName));
    }
};
template <> struct Fields<platform::OutputFormat> {
    using T = platform::OutputFormat;
    static constexpr auto list() {
        return fields(field("bitDepth", &T::bitDepth), field("range", &T::range),
                      field("transferFunction", &T::transferFunction),
                      field("pixelEncoding", &T::pixelEncoding));
    }
};
// activeIndex refers to an entry of formats by position, so the order of that list is part of the
// meaning.
template <> struct Fields<platform::OutputModes> {
    using T = platform::OutputModes;
    static constexpr auto list() {
        return fields(field("formats", &T::formats), field("activeIndex", &T::activeIndex));
    }
};
template <> struct Fields<platform::DisplayProfiles> {
    using T = platform::DisplayProfiles;
    static constexpr auto list() {
        return fields(field("factory", &T::factory), field("custom", &T::custom),
                      field("defaultProfileID", &T::defaultProfileID));
    }
};
// A point in a chromaticity diagram; the D65 white, for example, lies near x 0.3127, y 0.3290.
template <> struct Fields<platform::Chromaticity> {
    using T = platform::Chromaticity;
    static constexpr auto list() { return fields(field("x", &T::x), field("y", &T::y)); }
};
template <> struct Fields<platform::Primaries> {
    using T = platform::Primaries;
    static constexpr auto list() {
        return fields(field("red", &T::red), field("green", &T::green), field("blue", &T::blue),
                      field("white", &T::white));
    }
};
// The colour points are four fields of the descriptor itself, with names that differ from those in
// Primaries, so the two lists cannot stand in for each other.
template <> struct Fields<platform::VirtualDisplayDescriptor> {
    using T = platform::VirtualDisplayDescriptor;
    static constexpr auto list() {
        return fields(field("name", &T::name), field("vendorID", &T::vendorID),
                      field("productID", &T::productID), field("serialNumber", &T::serialNumber),
                      field("sizeInMillimeters", &T::sizeInMillimeters),
                      field("maxPixelsWide", &T::maxPixelsWide), field("maxPixelsHigh", &T::maxPixelsHigh),
                      field("redPrimary", &T::redPrimary), field("greenPrimary", &T::greenPrimary),
                      field("bluePrimary", &T::bluePrimary), field("whitePoint", &T::whitePoint));
    }
};
template <> struct Fields<platform::VirtualDisplayMode> {
    using T = platform::VirtualDisplayMode;
    static constexpr auto list() {
        return fields(field("width", &T::width), field("height", &T::height),
                      field("refreshRate", &T::refreshRate));
    }
};
// hiDPI is given once beside the modes, so it belongs to the settings as a whole and not to a
// single mode.
template <> struct Fields<platform::VirtualDisplaySettings> {
    using T = platform::VirtualDisplaySettings;
    static constexpr auto list() { return fields(field("hiDPI", &T::hiDPI), field("modes", &T::modes)); }
};

// The three parts together name one property. In Core Audio selectors and scopes are
// four-character codes held as 32-bit numbers, so 'outp' reads as 1869968496.
template <> struct Fields<platform::AudioPropertyAddress> {
    using T = platform::AudioPropertyAddress;
    static constexpr auto list() {
        return fields(field("selector", &T::selector), field("scope", &T::scope),
                      field("element", &T::element));
    }
};
// Two flags, so that an adaptation which is switched off can be told from one that is not
// available.
template <> struct Fields<platform::AdaptationState> {
    using T = platform::AdaptationState;
    static constexpr auto list() {
        return fields(field("available", &T::available), field("enabled", &T::enabled));
    }
};
// Abilities travel beside the current choices (hasHDRModes with prefersHDR, canChangeOrientation
// with orientation), so a reader need not infer one from the other.
template <> struct Fields<platform::PanelState> {
    using T = platform::PanelState;
    static constexpr auto list() {
        return fields(field("name", &T::name), field("hasHDRModes", &T::hasHDRModes),
                      field("prefersHDR", &T::prefersHDR),
                      field("canChangeOrientation", &T::canChangeOrientation),
                      field("orientation", &T::orientation));
    }
};

template <> struct Fields<platform::ShareableDisplay> {
    using T = platform::ShareableDisplay;
    static constexpr auto list() {
        return fields(field("displayID", &T::displayID), field("width", &T::width),
                      field("height", &T::height));
    }
};
template <> struct Fields<platform::ShareableApplication> {
    using T = platform::ShareableApplication;
    static constexpr auto list() {
        return fields(field("processID", &T::processID), field("applicationName", &T::applicationName));
    }
};
// The owner is given by process number, to be matched with a ShareableApplication's processID, and
// not as a nested record.
template <> struct Fields<platform::ShareableWindow> {
    using T = platform::ShareableWindow;
    static constexpr auto list() {
        return fields(field("windowID", &T::windowID), field("owningProcessID", &T::owningProcessID),
                      field("display", &T::display), field("frame", &T::frame), field("title", &T::title));
    }
};
template <> struct Fields<platform::ShareableContent> {
    using T = platform::ShareableContent;
    static constexpr auto list() {
        return fields(field("displays", &T::displays), field("applications", &T::applications),
                      field("windows", &T::windows));
    }
};
// As in ScreenCaptureKit, the windows are exceptions to the excluded applications, so the two
// lists have to be read together.
template <> struct Fields<platform::ContentFilter> {
    using T = platform::ContentFilter;
    static constexpr auto list() {
        return fields(field("display", &T::display), field("excludedApplications", &T::excludedApplications),
                      field("exceptingWindows", &T::exceptingWindows));
    }
};

} // namespace veluna::json

namespace veluna::sim::wire {

using json::Decoded;
using json::DecodeError;
using json::Json;
template <class T> using Codec = json::Codec<T>;

template <class T> Json encode(const T& value) {
    return json::encode(value);
}
// The path is put in front of error positions: decodeArguments passes "[0]" for the first
// argument, so a failure tells which argument was bad.
template <class T> Decoded<T> decode(const Json& j, const std::string& path = {}) {
    return json::decode<T>(j, {}, path);
}

} // namespace veluna::sim::wire
