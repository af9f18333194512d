#pragma once
// Reaching the system's private libraries through the process's loader and object runtime, where
// every step may find nothing: a library or class that is absent, a method of another shape.

#include <optional>
#include <string>
#include <string_view>

#include "veluna/platform/Platform.h"

namespace veluna::PrivateObjects {

// The library opened by path (the loader opens each once); none without a loader or the library.
std::optional<platform::LibraryHandle> library(const platform::Platform& system, const std::string& path);

// A new instance of the named class of an opened library, made with allocate-and-initialise; null
// when the class is absent or is not a subclass of the root object class.
platform::ObjectRef newInstance(const platform::Platform& system, const std::string& className);

// The implementation of the object's instance method, when its type encoding is exactly `types`.
std::optional<platform::UntypedFunction> method(const platform::ObjectRuntime& runtime,
                                                const platform::Object& object,
                                                const platform::Selector& selector, std::string_view types);

} // namespace veluna::PrivateObjects
