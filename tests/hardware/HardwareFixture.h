/*
 * Builds simulated worlds whose private-library descriptions can be altered, and attaches a
 * process to them. An Edit changes the library list in place; worldWith runs it before the World
 * is constructed, and Process then builds its runtime from that world's libraries, so an edit
 * cannot be added afterwards. The edit factories only capture their arguments and do their work
 * later, inside worldWith.
 */
#pragma once
// One process of the simulated Mac in-process: its world connection and its own object runtime,
// built from the world's description of the private libraries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "sim/SimulatedRuntime.h"
#include "sim/World.h"

namespace veluna::test {

using Libraries = std::vector<sim::LibraryDescription>;
using Edit = std::function<void(Libraries&)>;

struct Process {
    explicit Process(sim::World& world)
        : connection(world.connect()), runtime(world.libraries(), *connection),
          system(runtime.install(connection->platform())) {}
    // Members are initialised in declaration order: the runtime is built on *connection and system
    // comes from runtime.install, so reordering them would use a member before it exists.
    std::unique_ptr<sim::World::Connection> connection;
    sim::SimulatedRuntime runtime;
    platform::Platform system;
};

// The built-in world (or `text`) with its private libraries edited.
inline std::unique_ptr<sim::World> worldWith(const Edit& edit, const std::string& text = {}) {
    auto spec = text.empty() ? sim::defaultWorld() : sim::parseWorld(text, "test world").value();
    // A world that lists no libraries gets the standard set, so an edit has something to remove or
    // retype.
    auto libraries = spec.libraries.value_or(sim::PrivateClasses::standard());
    // noEdit() yields an empty function, and calling that would throw std::bad_function_call.
    if (edit) edit(libraries);
    spec.libraries = libraries;
    return std::make_unique<sim::World>(std::move(spec));
}

// A parameterised case's name: the letters and digits of its description.
inline std::string testName(std::string_view what) {
    // GoogleTest needs unique names, so descriptions must differ in more than spaces and
    // punctuation: "no name" becomes "noname".
    std::string name;
    for (char c : what)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

// ---- edits of the private libraries

inline Edit noEdit() {
    return {};
}
inline Edit withoutLibrary(std::string_view path) {
    // The view is captured, not a copy of its text, so path must refer to characters that outlive
    // the Edit.
    return [path](Libraries& l) {
        std::erase_if(l, [&](const sim::LibraryDescription& x) { return x.path == path; });
    };
}
inline Edit withoutSymbol(std::string name) {
    return [name](Libraries& l) {
        for (auto& x : l)
            if (x.symbols) std::erase(*x.symbols, name);
    };
}
// Runs f on each class of that name in whichever library lists it. Without a match nothing happens
// and nothing is reported, so a misspelt name leaves the world unedited.
inline void forClass(Libraries& l, const std::string& name,
                     const std::function<void(sim::ClassDescription&)>& f) {
    for (auto& x : l)
        if (x.classes)
            for (auto& c : *x.classes)
                if (c.name == name) f(c);
}
inline Edit withoutClass(std::string name) {
    return [name](Libraries& l) {
        for (auto& x : l)
            if (x.classes)
                std::erase_if(*x.classes, [&](const sim::ClassDescription& c) { return c.name == name; });
    };
}
inline Edit notFromRoot(std::string name) {
    return [name](Libraries& l) {
        forClass(l, name, [](sim::ClassDescription& c) { c.derivesFromRoot = false; });
    };
}
inline Edit withoutMethod(std::string cls, std::string selector) {
    return [cls, selector](Libraries& l) {
        forClass(l, cls, [&](sim::ClassDescription& c) {
            std::erase_if(c.methods, [&](const sim::MethodDescription& m) { return m.selector == selector; });
        });
    };
}
// Keeps the selector and replaces only its type encoding, so a lookup by name still finds the
// method while a check of its signature sees another shape.
inline Edit retyped(std::string cls, std::string selector, std::string types) {
    return [cls, selector, types](Libraries& l) {
        forClass(l, cls, [&](sim::ClassDescription& c) {
            for (auto& m : c.methods)
                if (m.selector == selector) m.types = types;
        });
    };
}

} // namespace veluna::test
