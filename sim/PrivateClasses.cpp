/*
 * Two tables, one of methods and one of plain functions, tie each name to its library and to a
 * factory for its behaviour. standard() turns the tables into library descriptions, the implements
 * functions answer whether a name is in them, and symbol() and method() run the factory found. The
 * functions made hold the Services by reference, so the Services must outlive them. Separately,
 * parseEncoding() splits a method's type encoding into its types.
 */
#include "sim/PrivateClasses.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace veluna::sim::PrivateClasses {

using namespace platform;

namespace {

using Factory = UntypedFunction (*)(Services&);

// An object of another class gives kNullDisplay instead of a failed cast, so the behaviours need
// no check of their receiver.
DisplayID displayOf(const Object& receiver) {
    const auto* o = dynamic_cast<const RuntimeObject*>(&receiver);
    return o ? o->display : kNullDisplay;
}

// A getter of the display panel's state; false or 0 for a display that is gone.
template <auto field> UntypedFunction panelRead(Services& s) {
    using R = std::remove_cvref_t<decltype(PanelState{}.*field)>;
    // The function's return type R is the type of the field itself, so one template serves the
    // Boolean getters and the orientation. The encoding in the method table has to name the same
    // type.
    return UntypedFunction::of(std::function<R(Object&, const Selector&)>([&s](Object& o, const Selector&) {
        auto panel = s.system.displayPanel(displayOf(o));
        return panel ? (*panel).*field : R{};
    }));
}

// The adaptation is fixed at compile time, which lets Night Shift and True Tone share this code in
// two table rows. The caller gets back what setAdaptation reports.
template <Adaptation which> UntypedFunction setEnabled(Services& s) {
    return UntypedFunction::of(std::function<bool(Object&, const Selector&, bool)>(
        [&s](Object&, const Selector&, bool on) { return s.system.setAdaptation(which, on); }));
}
template <auto field> UntypedFunction trueToneRead(Services& s) {
    return UntypedFunction::of(std::function<bool(Object&, const Selector&)>(
        [&s](Object&, const Selector&) { return s.system.adaptation(Adaptation::trueTone).*field; }));
}

// The blue-light status record: Booleans at 0 (active), 1 (enabled), 2 (sun schedule permitted),
// the mode at 4, the schedule's from and to times at 8 and 16, disable flags at 24 and whether
// Night Shift is available at 32.
UntypedFunction blueLightStatus(Services& s) {
    // The caller passes the record as a bare pointer, so nothing here can check its size. By the
    // encoding in the method table it takes 40 bytes: three Booleans, the mode at 4, four 32-bit
    // numbers from 8 to 23, eight bytes of flags at 24, and a Boolean at 32 with padding after it.
    return UntypedFunction::of(
        std::function<bool(Object&, const Selector&, void*)>([&s](Object&, const Selector&, void* record) {
            if (!record) return false;
            auto state = s.system.adaptation(Adaptation::nightShift);
            auto* bytes = static_cast<std::uint8_t*>(record);
            // Hour and minute of the start, then of the end: 22:00 to 7:00. The 16 bytes fill
            // offsets 8 to 23 in one copy.
            std::int32_t schedule[4] = {22, 0, 7, 0};
            bytes[0] = state.enabled;
            bytes[1] = state.enabled;
            std::memcpy(bytes + 8, schedule, sizeof schedule);
            bytes[32] = state.available;
            return true;
        }));
}

// A failed query gives an empty result, while a system with no displays online gives a list with
// nothing in it. The objects come from the runtime's displayObject, since this code does not know
// the runtime's class numbers.
UntypedFunction displays(Services& s) {
    return UntypedFunction::of(
        std::function<PerformResult(Object&, const Selector&)>([&s](Object&, const Selector&) {
            auto ids = s.system.onlineDisplayList();
            if (!ids) return PerformResult{};
            std::vector<ObjectRef> out;
            for (DisplayID d : *ids)
                out.push_back(s.displayObject(d));
            return PerformResult{std::move(out)};
        }));
}
UntypedFunction displayID(Services&) {
    // The cast matches the "i" return type in the method table.
    return UntypedFunction::of(std::function<std::int32_t(Object&, const Selector&)>(
        [](Object& o, const Selector&) { return static_cast<std::int32_t>(displayOf(o)); }));
}
UntypedFunction displayName(Services& s) {
    return UntypedFunction::of(
        std::function<PerformResult(Object&, const Selector&)>([&s](Object& o, const Selector&) {
            // A display that is gone gives an empty result, not an empty name.
            auto panel = s.system.displayPanel(displayOf(o));
            return panel ? PerformResult{panel->name} : PerformResult{};
        }));
}
UntypedFunction setPreferHDRModes(Services& s) {
    return UntypedFunction::of(std::function<void(Object&, const Selector&, bool)>(
        [&s](Object& o, const Selector&, bool on) { s.system.setPreferHDRModes(displayOf(o), on); }));
}
UntypedFunction setOrientation(Services& s) {
    return UntypedFunction::of(std::function<void(Object&, const Selector&, std::int32_t)>(
        [&s](Object& o, const Selector&, std::int32_t degrees) {
            s.system.setPanelOrientation(displayOf(o), degrees);
        }));
}

// The views point at string literals and constants, which live as long as the program. Class and
// selector together are the key for lookups; the library matters only to standard().
struct MethodEntry {
    std::string_view library, cls, selector, types;
    Factory make;
};

// Built on the first call and shared after that. In an encoding such as "v20@0:8B16", v is the
// return type, 20 the size of the arguments, and then come the receiver at 0, the selector at 8
// and a Boolean at 16. A row's encoding and the signature its factory builds must be changed
// together.
const std::vector<MethodEntry>& methods() {
    static const std::vector<MethodEntry> table = {
        {kMonitorPanel, "MPDisplayMgr", "displays", "@16@0:8", &displays},
        {kMonitorPanel, "MPDisplay", "displayID", "i16@0:8", &displayID},
        {kMonitorPanel, "MPDisplay", "displayName", "@16@0:8", &displayName},
        {kMonitorPanel, "MPDisplay", "hasHDRModes", "B16@0:8", &panelRead<&PanelState::hasHDRModes>},
        {kMonitorPanel, "MPDisplay", "preferHDRModes", "B16@0:8", &panelRead<&PanelState::prefersHDR>},
        {kMonitorPanel, "MPDisplay", "setPreferHDRModes:", "v20@0:8B16", &setPreferHDRModes},
        {kMonitorPanel, "MPDisplay", "canChangeOrientation", "B16@0:8",
         &panelRead<&PanelState::canChangeOrientation>},
        {kMonitorPanel, "MPDisplay", "orientation", "i16@0:8", &panelRead<&PanelState::orientation>},
        {kMonitorPanel, "MPDisplay", "setOrientation:", "v20@0:8i16", &setOrientation},
        {kCoreBrightness, "CBBlueLightClient", "getBlueLightStatus:", "B24@0:8^{?=BBBi{?={?=ii}{?=ii}}QB}16",
         &blueLightStatus},
        {kCoreBrightness, "CBBlueLightClient", "setEnabled:", "B20@0:8B16",
         &setEnabled<Adaptation::nightShift>},
        {kCoreBrightness, "CBTrueToneClient", "supported", "B16@0:8",
         &trueToneRead<&AdaptationState::available>},
        {kCoreBrightness, "CBTrueToneClient", "enabled", "B16@0:8", &trueToneRead<&AdaptationState::enabled>},
        {kCoreBrightness, "CBTrueToneClient", "setEnabled:", "B20@0:8B16", &setEnabled<Adaptation::trueTone>},
    };
    return table;
}

// A plain function, so unlike the methods it takes no receiver and no selector. True means the
// dark appearance.
UntypedFunction getTheme(Services& s) {
    return UntypedFunction::of(std::function<bool()>([&s] { return s.system.darkAppearance(); }));
}
UntypedFunction setTheme(Services& s) {
    return UntypedFunction::of(
        std::function<void(bool)>([&s](bool dark) { s.system.setDarkAppearance(dark); }));
}

struct SymbolEntry {
    std::string_view library, name;
    Factory make;
};
const std::vector<SymbolEntry>& symbols() {
    static const std::vector<SymbolEntry> table = {
        {kSkyLight, "SLSGetAppearanceThemeLegacy", &getTheme},
        {kSkyLight, "SLSSetAppearanceThemeLegacy", &setTheme},
    };
    return table;
}

// Moves `at` past one type of an encoding; false when there is none.
bool skipType(std::string_view s, std::size_t& at) {
    // Qualifiers such as const (r) or inout (N) may stand before a type and are taken as part of
    // it.
    while (at < s.size() && std::strchr("rnNoORV", s[at]))
        ++at;
    if (at >= s.size()) return false;
    char c = s[at++];
    // A pointer is "^" and the type it points to, so "^^i" recurses twice and a "^" at the end of
    // the text fails.
    if (c == '^') return skipType(s, at);
    if (c == '{' || c == '(' || c == '[') {
        // The three kinds of bracket share one depth count, and the contents are passed over
        // unread. In "{?={?=ii}B}" the depth goes 1, 2, 1, 0; text that ends before 0 is refused.
        int depth = 1;
        while (at < s.size() && depth > 0) {
            char x = s[at++];
            if (x == '{' || x == '(' || x == '[') ++depth;
            if (x == '}' || x == ')' || x == ']') --depth;
        }
        return depth == 0;
    }
    // An object may be followed by "?" for a block or by a class name in quotes, both of which
    // belong to the same type.
    if (c == '@') {
        if (at < s.size() && s[at] == '?')
            ++at;
        else if (at < s.size() && s[at] == '"') {
            auto end = s.find('"', at + 1);
            if (end == std::string_view::npos) return false;
            at = end + 1;
        }
        return true;
    }
    // A bit field needs its width, as in "b3"; a "b" alone is refused.
    if (c == 'b') {
        std::size_t start = at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
            ++at;
        return at > start;
    }
    return std::strchr("cislqCISLQfdBv*#:?", c) != nullptr;
}

} // namespace

// The digits after a type are sizes and offsets and are dropped, so "v20@0:8B16" gives v, @, : and
// B. A successful skipType() moves at least one character on, which ends the loop. Empty text
// gives an empty list, and text that starts with a digit gives none.
std::optional<std::vector<std::string>> parseEncoding(std::string_view encoding) {
    std::vector<std::string> types;
    std::size_t at = 0;
    while (at < encoding.size()) {
        std::size_t start = at;
        if (!skipType(encoding, at)) return std::nullopt;
        types.emplace_back(encoding.substr(start, at - start));
        while (at < encoding.size() && std::isdigit(static_cast<unsigned char>(encoding[at])))
            ++at;
    }
    return types;
}

// The comparison is with whole types, so a block "@?" in the receiver's place does not pass.
bool readableEncoding(std::string_view encoding) {
    auto types = parseEncoding(encoding);
    return types && types->size() >= 3 && (*types)[1] == "@" && (*types)[2] == ":";
}

std::vector<LibraryDescription> standard() {
    std::vector<LibraryDescription> out;
    // Finds the library or adds it. A later addition may move the vector's elements, so the
    // reference returned is good only until the next call; both loops ask again for each row.
    auto library = [&](std::string_view path) -> LibraryDescription& {
        for (auto& l : out)
            if (l.path == path) return l;
        return out.emplace_back(LibraryDescription{std::string(path), std::nullopt, std::nullopt});
    };
    for (const auto& s : symbols()) {
        auto& l = library(s.library);
        // Symbols and classes are created at their first entry, so a library with none of a kind
        // keeps that member unset.
        if (!l.symbols) l.symbols.emplace();
        l.symbols->emplace_back(s.name);
    }
    for (const auto& m : methods()) {
        auto& l = library(m.library);
        if (!l.classes) l.classes.emplace();
        auto cls = std::find_if(l.classes->begin(), l.classes->end(),
                                [&](const ClassDescription& c) { return c.name == m.cls; });
        if (cls == l.classes->end())
            cls = l.classes->insert(l.classes->end(), ClassDescription{std::string(m.cls), std::nullopt, {}});
        cls->methods.push_back({std::string(m.selector), std::string(m.types)});
    }
    return out;
}

bool implementsSymbol(std::string_view name) {
    return std::any_of(symbols().begin(), symbols().end(),
                       [&](const SymbolEntry& s) { return s.name == name; });
}
bool implementsMethod(std::string_view cls, std::string_view selector) {
    return std::any_of(methods().begin(), methods().end(),
                       [&](const MethodEntry& m) { return m.cls == cls && m.selector == selector; });
}

// An unknown name gives an empty function; method() does the same.
UntypedFunction symbol(std::string_view name, Services& services) {
    for (const auto& s : symbols())
        if (s.name == name) return s.make(services);
    return {};
}
UntypedFunction method(std::string_view cls, std::string_view selector, Services& services) {
    for (const auto& m : methods())
        if (m.cls == cls && m.selector == selector) return m.make(services);
    return {};
}

} // namespace veluna::sim::PrivateClasses
