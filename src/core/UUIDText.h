#pragma once
// The text form of a UUID: 8-4-4-4-12 hexadecimal digits with dashes between the groups.

#include <string_view>

namespace veluna {

enum class UUIDLetters {
    anyCase,
    upperCase, // the form the display system writes, and the only one a world file may use
};

bool isUUIDText(std::string_view text, UUIDLetters letters = UUIDLetters::anyCase);

} // namespace veluna
