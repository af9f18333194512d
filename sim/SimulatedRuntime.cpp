/*
 * Builds tables of libraries, classes and methods from the world's description once, in the
 * constructor, and answers lookups from them. Handles are positions in these tables plus one, so
 * an id of 0 names nothing; a method's handle holds its class's id and its own position. Callers
 * open a library, look up a class by name, then a method, and call its implementation or go
 * through `perform`. After construction only the set of opened libraries changes, and it alone
 * needs the mutex.
 */
#include "sim/SimulatedRuntime.h"

#include <limits>

namespace veluna::sim {

using namespace platform;

namespace {
constexpr std::size_t kNoLibrary = std::numeric_limits<std::size_t>::max();
constexpr std::string_view kDisplayClass = "MPDisplay";
} // namespace

SimulatedRuntime::SimulatedRuntime(const std::vector<LibraryDescription>& libraries, AllServices& system)
    : services_{system, {}} {
    for (const auto& spec : libraries) {
        Library library{spec.path, {}};
        for (const auto& name : spec.symbols.value_or(std::vector<std::string>{}))
            library.symbols.emplace_back(name, PrivateClasses::symbol(name, services_));
        for (const auto& cls : spec.classes.value_or(std::vector<ClassDescription>{})) {
            // The library is pushed only after its classes, so the current size is the index it
            // will get.
            Class c{cls.name, libraries_.size(), cls.derivesFromRoot.value_or(true), {}};
            // An encoding that cannot be parsed leaves the type list empty; such a method then
            // reports no arguments and no return type, and `perform` declines it.
            for (const auto& m : cls.methods)
                c.methods.push_back(
                    {m.selector, m.types,
                     PrivateClasses::parseEncoding(m.types).value_or(std::vector<std::string>{}),
                     PrivateClasses::method(cls.name, m.selector, services_)});
            classes_.push_back(std::move(c));
        }
        libraries_.push_back(std::move(library));
    }
    // The manager's display objects have their class even when a world leaves it out: one without
    // methods, which no lookup by name finds.
    std::size_t displayClass = classes_.size();
    for (std::size_t i = 0; i < classes_.size(); ++i)
        if (classes_[i].name == kDisplayClass) displayClass = i;
    // Still the old size means no class of that name was found; the one pushed here lands at
    // exactly that index. kNoLibrary is never in `opened_`, which keeps the class from classNamed.
    if (displayClass == classes_.size())
        classes_.push_back({std::string(kDisplayClass), kNoLibrary, true, {}});
    services_.displayObject = [displayClass](DisplayID d) {
        return std::make_shared<RuntimeObject>(displayClass, d);
    };
}

std::optional<LibraryHandle> SimulatedRuntime::open(const std::string& path) {
    // Opening a path again gives the same handle, and the set keeps one entry for it.
    for (std::size_t i = 0; i < libraries_.size(); ++i)
        if (libraries_[i].path == path) {
            std::lock_guard lock(mutex_);
            opened_.insert(i);
            return LibraryHandle{i + 1};
        }
    return std::nullopt;
}

std::optional<UntypedFunction> SimulatedRuntime::symbol(LibraryHandle library,
                                                        const std::string& name) const {
    if (library.id == 0 || library.id > libraries_.size()) return std::nullopt;
    for (const auto& [symbol, function] : libraries_[library.id - 1].symbols)
        if (symbol == name) return function;
    return std::nullopt;
}

const SimulatedRuntime::Class* SimulatedRuntime::classAt(ClassRef cls) const {
    return cls.id == 0 || cls.id > classes_.size() ? nullptr : &classes_[cls.id - 1];
}

const SimulatedRuntime::Method* SimulatedRuntime::methodAt(MethodRef method) const {
    // Undoes the packing in instanceMethod: the method at index 2 of class id 3 is 3 << 32 | 2,
    // which gives class id 3 and index 2 here. An id of 0 has class id 0 and so finds nothing.
    const Class* cls = classAt({method.id >> 32});
    auto index = method.id & 0xFFFFFFFFu;
    return cls && index < cls->methods.size() ? &cls->methods[index] : nullptr;
}

std::optional<ClassRef> SimulatedRuntime::classNamed(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < classes_.size(); ++i)
        if (classes_[i].name == name && opened_.contains(classes_[i].library)) return ClassRef{i + 1};
    return std::nullopt;
}

bool SimulatedRuntime::isSubclassOfRoot(ClassRef cls) const {
    const Class* c = classAt(cls);
    return c && c->derivesFromRoot;
}

ObjectRef SimulatedRuntime::allocInit(ClassRef cls) {
    if (!classAt(cls)) return nullptr;
    return std::make_shared<RuntimeObject>(cls.id - 1, kNullDisplay);
}

ClassRef SimulatedRuntime::classOf(const Object& object) const {
    const auto* o = dynamic_cast<const RuntimeObject*>(&object);
    return o ? ClassRef{o->cls + 1} : ClassRef{};
}

std::optional<MethodRef> SimulatedRuntime::instanceMethod(ClassRef cls, const Selector& selector) const {
    const Class* c = classAt(cls);
    if (!c) return std::nullopt;
    // Looks only at the class's own methods; no superclass is searched.
    for (std::size_t i = 0; i < c->methods.size(); ++i)
        if (c->methods[i].selector == selector) return MethodRef{cls.id << 32 | i};
    return std::nullopt;
}

std::string SimulatedRuntime::typeEncoding(MethodRef method) const {
    const Method* m = methodAt(method);
    return m ? m->encoding : std::string();
}
unsigned SimulatedRuntime::numberOfArguments(MethodRef method) const {
    const Method* m = methodAt(method);
    // The first entry is the return type: the list "v", "@", ":" means 2 arguments, where argument
    // 0 is "@" and asking for argument 2 gives an empty string.
    return m && !m->types.empty() ? static_cast<unsigned>(m->types.size() - 1) : 0;
}
std::string SimulatedRuntime::returnType(MethodRef method) const {
    const Method* m = methodAt(method);
    return m && !m->types.empty() ? m->types.front() : std::string();
}
std::string SimulatedRuntime::argumentType(MethodRef method, unsigned index) const {
    const Method* m = methodAt(method);
    return m && std::size_t(index) + 1 < m->types.size() ? m->types[index + 1] : std::string();
}
UntypedFunction SimulatedRuntime::implementation(MethodRef method) const {
    const Method* m = methodAt(method);
    return m ? m->implementation : UntypedFunction();
}

bool SimulatedRuntime::respondsTo(const Object& object, const Selector& selector) const {
    return instanceMethod(classOf(object), selector).has_value();
}

// A method that does not return an object gives nothing here rather than a number read as one.
PerformResult SimulatedRuntime::perform(Object& object, const Selector& selector) {
    auto method = instanceMethod(classOf(object), selector);
    // This check has to come first, as the next line reads the implementation as a function that
    // returns an object.
    if (!method || returnType(*method) != "@") return {};
    auto call = implementation(*method).as<PerformResult(Object&, const Selector&)>();
    return call ? call(object, selector) : PerformResult{};
}

} // namespace veluna::sim
