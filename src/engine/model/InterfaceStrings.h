#pragma once
// The built-in text table: key (the zh-Hans text) -> language code -> text.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veluna {

struct InterfaceStrings {
    // Looked up by std::string_view without building a std::string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using LanguageMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
    using Table = std::unordered_map<std::string, LanguageMap, TextHash, std::equal_to<>>;

    // Parsed from the embedded table on first use (thread-safe), read-only afterwards.
    static const Table& values();
    // The embedded table as built into the program.
    static std::string_view embeddedText();
    // Parsing rules of the embedded table: rows split on line feeds (empty rows skipped), cells on
    // tabs, "\n" escapes turned into line breaks, cell 2 is the key, later rows replace earlier ones.
    static Table parse(std::string_view text);
};

} // namespace veluna
