/*
 * Accepts 36 characters with dashes at the four fixed places and hexadecimal digits everywhere
 * else; letters a to f pass only with anyCase.
 */
#include "core/UUIDText.h"

namespace veluna {

bool isUUIDText(std::string_view text, UUIDLetters letters) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
                   (letters == UUIDLetters::anyCase && c >= 'a' && c <= 'f');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

} // namespace veluna
