#pragma once
// The typed whole percentage of a level control: its accepted range, what a text reads as, the
// stepper beside the field and the editor's title. Levels are fractions; the editor speaks whole
// percentages.

#include <optional>
#include <string>
#include <string_view>

class QLocale;

namespace veluna {

struct LevelEntry {
    long long lower = 0; // whole percentages, the limits times 100 rounded half away from zero
    long long upper = 100;

    LevelEntry(double lowerLimit, double upperLimit);

    // Trimmed text of an optional sign and one or more decimal digits, fitting 64 bits; else nothing.
    static std::optional<long long> entered(std::string_view text);
    // The field's first text for the level shown: its percentage in plain digits.
    static std::string initialInput(double shown);

    bool valid(std::string_view text) const;
    // The accepted level, as a fraction; nothing while the text is not valid.
    std::optional<double> level(std::string_view text) const;
    // What the stepper stands at: the entered number clamped into the range, else the lower bound.
    long long stepperValue(std::string_view text) const;
    // The field's text after one step (+1 or -1) of the stepper.
    std::string stepped(std::string_view text, int step) const;
    // "Brightness · 5–100%", the bounds in the locale's digits.
    std::string title(const std::string& label, const QLocale& locale) const;
};

} // namespace veluna
