#pragma once
// The system's appearance theme, light or dark, which every application's windows follow (Veluna
// switches it through the window server's private library; the theme itself is the system's), and
// the accessibility setting Reduce Motion, which animations honour.

namespace veluna::platform {

class Appearance {
public:
    virtual ~Appearance() = default;
    virtual bool darkAppearance() const = 0;
    // False when the system refused the change (the theme stays as it was).
    virtual bool setDarkAppearance(bool dark) = 0;
    virtual bool reduceMotion() const = 0;
};

} // namespace veluna::platform
