#pragma once
// The process's object runtime for the private classes of the system: classes found by name,
// objects made and released, instance methods found by selector with their type encodings, and
// their implementations called. Everything here belongs to the calling process.
//
// A method's implementation is an UntypedFunction of the receiver, the selector and the method's
// arguments, of the C++ type its type encoding describes: "B" bool, "i" std::int32_t, "v" void,
// "^..." void* (a record the caller owns), in the order of the encoding. Only a caller that
// checked the encoding knows the type to ask for.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "veluna/platform/Libraries.h"

namespace veluna::platform {

// An object of the runtime; it is released when its last reference goes.
class Object {
public:
    virtual ~Object() = default;
};
using ObjectRef = std::shared_ptr<Object>;
using Selector = std::string;

struct ClassRef {
    std::uint64_t id = 0;
    bool operator==(const ClassRef&) const = default;
};
struct MethodRef {
    std::uint64_t id = 0;
    bool operator==(const MethodRef&) const = default;
};

// What performing a selector gives: nothing, a text, a list of objects or some other object.
using PerformResult = std::variant<std::monostate, std::string, std::vector<ObjectRef>, ObjectRef>;

class ObjectRuntime {
public:
    virtual ~ObjectRuntime() = default;
    // A class of a library this process has opened.
    virtual std::optional<ClassRef> classNamed(const std::string& name) const = 0;
    virtual bool isSubclassOfRoot(ClassRef cls) const = 0;
    // A new instance made with the plain allocate-and-initialise pair; null when refused.
    virtual ObjectRef allocInit(ClassRef cls) = 0;
    virtual ClassRef classOf(const Object& object) const = 0;

    virtual std::optional<MethodRef> instanceMethod(ClassRef cls, const Selector& selector) const = 0;
    // The full type encoding, e.g. "B16@0:8".
    virtual std::string typeEncoding(MethodRef method) const = 0;
    // Receiver and selector included.
    virtual unsigned numberOfArguments(MethodRef method) const = 0;
    virtual std::string returnType(MethodRef method) const = 0;
    // The encoding of argument `index` (0 the receiver, 1 the selector); empty when there is none.
    virtual std::string argumentType(MethodRef method, unsigned index) const = 0;
    virtual UntypedFunction implementation(MethodRef method) const = 0;

    virtual bool respondsTo(const Object& object, const Selector& selector) const = 0;
    // Performs a selector that takes no arguments and returns an object.
    virtual PerformResult perform(Object& object, const Selector& selector) = 0;
};

} // namespace veluna::platform
