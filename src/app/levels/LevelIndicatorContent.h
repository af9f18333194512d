#pragma once
// What the level indicator shows for one change: the display, the kind of level and the level,
// and the texts drawn from it in the interface language's locale.

#include <string>

#include "app/hardware/MonitorControl.h"

class QLocale;

namespace veluna {

struct LevelIndicatorContent {
    std::string display; // the display's name
    LevelKind kind = LevelKind::brightness;
    double value = 0; // 0...1

    // `value` clamped into 0...1; a value that is not >= 0 (NaN too) is 0.
    static double clampedLevel(double value);

    // The kind's name ("Brightness"), looked up in the interface language.
    std::string kindName() const;
    const char* symbol() const;
    // The level as a whole percentage in `locale`.
    std::string percentText(const QLocale& locale) const;

    bool operator==(const LevelIndicatorContent&) const = default;
};

} // namespace veluna
