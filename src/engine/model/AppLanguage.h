#pragma once
// The interface language: the user's stored choice or the best match of the system's preferred
// languages, and the one text lookup `L`.

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veluna {

class Defaults;

class AppLanguage {
public:
    // Also the column order of the text table.
    static constexpr std::array<std::string_view, 20> supported = {
        "en-US", "zh-Hans", "zh-Hant", "ja", "ko", "de", "fr", "ru", "es-ES", "pt-BR",
        "it",    "ar",      "id",      "hi", "nl", "tr", "pl", "sv", "th",    "vi"};
    static constexpr std::string_view didChange = "Veluna.languageChanged";
    static constexpr std::string_view storedKey = "appLanguage";

    AppLanguage(Defaults& defaults, std::vector<std::string> preferences);

    // The process's instance (standard user defaults, the system's preferred languages).
    static AppLanguage& shared();

    const std::string& selection() const { return selection_; }
    const std::string& current() const { return current_; }

    static bool isSupported(std::string_view code);
    static std::string resolve(const std::string& selection, const std::vector<std::string>& preferences);

    // The key's text in `language` with its "%@" placeholders filled in order, when their number
    // equals the number of arguments; the key itself when the table lacks it.
    static std::string text(std::string_view key, std::string_view language, const std::vector<std::string>& arguments);

private:
    Defaults& defaults_;
    std::string selection_;
    std::string current_;
};

// The default textual description of a lookup argument.
inline std::string describe(std::string_view s) { return std::string(s); }
inline std::string describe(const std::string& s) { return s; }
inline std::string describe(const char* s) { return s; }
template <std::integral T> std::string describe(T v) {
    if constexpr (std::same_as<T, bool>)
        return v ? "true" : "false";
    else
        return std::to_string(v);
}
std::string describe(double v); // shortest round-trip form, "60.0" for whole numbers

// The one text lookup of the system.
template <class... Args> std::string L(std::string_view key, const Args&... args) {
    return AppLanguage::text(key, AppLanguage::shared().current(), {describe(args)...});
}

} // namespace veluna
