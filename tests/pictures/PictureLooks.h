#pragma once
// The looks every window is pictured in: three languages (one right to left), light and dark.

#include <string>

#include <QString>

#include <gtest/gtest.h>

namespace veluna::test {

struct Look {
    const char* language;
    bool dark;
};

inline auto everyLook() {
    return ::testing::Values(Look{"en-US", false}, Look{"en-US", true}, Look{"zh-Hans", false},
                             Look{"zh-Hans", true}, Look{"ar", false}, Look{"ar", true});
}

// "enUSDark": a test name for the look.
inline std::string lookName(const ::testing::TestParamInfo<Look>& info) {
    std::string name = info.param.language;
    std::erase(name, '-');
    return name + (info.param.dark ? "Dark" : "Light");
}

// "en-US-console-dashboard-dark": the name of the picture of `what` in the look.
inline QString pictureName(const Look& look, const QString& what) {
    return QString("%1-%2-%3").arg(look.language, what, look.dark ? "dark" : "light");
}

} // namespace veluna::test
