#pragma once
// Whether a text typed by the user matches a row of the mode catalogue or the quick-actions palette.
// Texts are UTF-8; case, "×" against "x" and white space are compared leniently.

#include <string_view>

namespace veluna::ModeSearch {

// Every word of the query occurs in the text (its white space removed); word order does not matter.
bool matches(std::string_view text, std::string_view query);

// Like `matches`, but numbers, refresh rates ("60hz") and sizes ("1920x1080", "1920*1080") in the
// query are compared as values with the numbers and sizes of a mode description.
bool matchesMode(std::string_view text, std::string_view query);

} // namespace veluna::ModeSearch
