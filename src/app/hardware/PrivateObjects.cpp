/*
 * Shared lookups for private classes and methods, each turning a missing piece into none or null.
 * Callers open the library first, then create an object, then fetch its methods.
 */
#include "app/hardware/PrivateObjects.h"

namespace veluna::PrivateObjects {

using namespace platform;

std::optional<LibraryHandle> library(const Platform& system, const std::string& path) {
    if (!system.libraries) return std::nullopt;
    return system.libraries->open(path);
}

ObjectRef newInstance(const Platform& system, const std::string& className) {
    if (!system.runtime) return nullptr;
    auto cls = system.runtime->classNamed(className);
    if (!cls || !system.runtime->isSubclassOfRoot(*cls)) return nullptr;
    return system.runtime->allocInit(*cls);
}

std::optional<UntypedFunction> method(const ObjectRuntime& runtime, const Object& object,
                                      const Selector& selector, std::string_view types) {
    auto m = runtime.instanceMethod(runtime.classOf(object), selector);
    // The whole encoding is compared, argument offsets included, because callers cast the result
    // to a fixed function type.
    if (!m || runtime.typeEncoding(*m) != types) return std::nullopt;
    return runtime.implementation(*m);
}

} // namespace veluna::PrivateObjects
