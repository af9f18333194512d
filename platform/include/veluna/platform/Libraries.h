#pragma once
// The process's dynamic loader: a library opened by path, a function found in it by name. Both
// belong to the calling process; nothing here reaches the shared system.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veluna::platform {

// A function known only by its address until the caller says what type it has, as with a symbol
// from a loader. `as<F>()` gives the function when it has the C++ type F, else null: the caller
// treats a function of another type as missing, never calls it.
class UntypedFunction {
public:
    UntypedFunction() = default;
    template <class F> static UntypedFunction of(std::function<F> f) {
        UntypedFunction out;
        out.function_ = std::move(f);
        return out;
    }
    template <class F> std::function<F> as() const {
        const auto* f = std::any_cast<std::function<F>>(&function_);
        return f ? *f : std::function<F>();
    }

private:
    std::any function_;
};

struct LibraryHandle {
    std::uint64_t id = 0;
    bool operator==(const LibraryHandle&) const = default;
};

class Libraries {
public:
    virtual ~Libraries() = default;
    // Opens the library with lazy, local binding, once: later calls give the same handle, and a
    // library that could not be opened stays absent for the life of the process.
    virtual std::optional<LibraryHandle> open(const std::string& path) = 0;
    virtual std::optional<UntypedFunction> symbol(LibraryHandle library, const std::string& name) const = 0;
};

} // namespace veluna::platform
