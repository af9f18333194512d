#pragma once
// What the system says of itself: the operating system's version text, as the process information
// reports it ("Version 15.3 (Build 24D60)"), shown in the console's diagnostics.

#include <string>

namespace veluna::platform {

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual std::string operatingSystemVersion() const = 0;
};

} // namespace veluna::platform
