#pragma once
// One display object of the system's private display-panel framework: the display's proper name,
// its HDR preference and its rotation. Every method's argument count and type encodings are
// checked before it is called, so a framework of another shape makes a feature unavailable.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "veluna/platform/Platform.h"

namespace veluna {

class NativeDisplayPanel {
public:
    // The framework's display objects by display ID; empty when anything is missing.
    static std::map<platform::DisplayID, NativeDisplayPanel> connected(const platform::Platform& system);

    std::optional<std::string> name() const;
    // HDR modes preferred; none when the display cannot switch HDR.
    std::optional<bool> hdr() const;
    bool setHDR(bool on) const;
    // Degrees; none when the display cannot rotate.
    std::optional<std::int32_t> rotation() const;
    // True when the rotation was requested (it is not read back).
    bool setRotation(std::int32_t degrees) const;

    platform::ObjectRef object;

private:
    struct Implementation {
        platform::Selector selector;
        platform::UntypedFunction function;
    };
    NativeDisplayPanel(platform::ObjectRef object, platform::ObjectRuntime& runtime)
        : object(std::move(object)), runtime_(&runtime) {}
    std::optional<Implementation>
    implementation(const platform::Selector& selector, std::string_view returns,
                   std::optional<std::string_view> argument = std::nullopt) const;
    // Calls a getter checked to return `returns`.
    template <class R>
    std::optional<R> get(const platform::Selector& selector, std::string_view returns) const;
    template <class A> bool put(const platform::Selector& selector, std::string_view argument, A value) const;

    platform::ObjectRuntime* runtime_; // the runtime the object belongs to
};

} // namespace veluna
