#pragma once
// A process's dynamic loader and object runtime on the simulated Mac. Which libraries, functions,
// classes and methods exist, with which type encodings, comes from the world's description (its
// `libraries` section); lookups stay in this process, while the implementations reach the shared
// system through the process's platform calls. A class is found by name only once the library
// that holds it was opened.

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/PrivateClasses.h"

namespace veluna::sim {

class SimulatedRuntime final : public platform::Libraries, public platform::ObjectRuntime {
public:
    // `system` must outlive the runtime and every object it made.
    SimulatedRuntime(const std::vector<LibraryDescription>& libraries, platform::AllServices& system);
    SimulatedRuntime(const SimulatedRuntime&) = delete;
    SimulatedRuntime& operator=(const SimulatedRuntime&) = delete;

    // The platform with this process's loader and runtime filled in.
    platform::Platform install(platform::Platform platform) {
        platform.libraries = this;
        platform.runtime = this;
        return platform;
    }

    // Libraries
    std::optional<platform::LibraryHandle> open(const std::string& path) override;
    std::optional<platform::UntypedFunction> symbol(platform::LibraryHandle library,
                                                    const std::string& name) const override;

    // ObjectRuntime
    std::optional<platform::ClassRef> classNamed(const std::string& name) const override;
    bool isSubclassOfRoot(platform::ClassRef cls) const override;
    platform::ObjectRef allocInit(platform::ClassRef cls) override;
    platform::ClassRef classOf(const platform::Object& object) const override;
    std::optional<platform::MethodRef> instanceMethod(platform::ClassRef cls,
                                                      const platform::Selector& selector) const override;
    std::string typeEncoding(platform::MethodRef method) const override;
    unsigned numberOfArguments(platform::MethodRef method) const override;
    std::string returnType(platform::MethodRef method) const override;
    std::string argumentType(platform::MethodRef method, unsigned index) const override;
    platform::UntypedFunction implementation(platform::MethodRef method) const override;
    bool respondsTo(const platform::Object& object, const platform::Selector& selector) const override;
    platform::PerformResult perform(platform::Object& object, const platform::Selector& selector) override;

private:
    struct Method {
        std::string selector, encoding;
        std::vector<std::string> types;
        platform::UntypedFunction implementation;
    };
    struct Class {
        std::string name;
        std::size_t library;
        bool derivesFromRoot;
        std::vector<Method> methods;
    };
    struct Library {
        std::string path;
        std::vector<std::pair<std::string, platform::UntypedFunction>> symbols;
    };
    const Class* classAt(platform::ClassRef cls) const;
    const Method* methodAt(platform::MethodRef method) const;

    PrivateClasses::Services services_;
    std::vector<Library> libraries_;
    std::vector<Class> classes_;
    mutable std::mutex mutex_;
    std::set<std::size_t> opened_; // under mutex_
};

} // namespace veluna::sim
