#pragma once
// The interface language: the user's stored choice or the best match of the system's preferred
// languages, and the one text lookup `L`.

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/NotificationCenter.h"

namespace veluna {

class Defaults;

class AppLanguage {
public:
    // Also the column order of the text table.
    static constexpr std::array<std::string_view, 20> supported = {
        "en-US", "zh-Hans", "zh-Hant", "ja", "ko", "de", "fr", "ru", "es-ES", "pt-BR",
        "it",    "ar",      "id",      "hi", "nl", "tr", "pl", "sv", "th",    "vi"};
    // Posted on the default centre, with the instance as its object, after `current` changed.
    static constexpr std::string_view didChange = "Veluna.languageChanged";
    static constexpr std::string_view storedKey = "appLanguage";

    // The system's preferred languages, asked afresh each time (`select` re-resolves against them).
    using PreferencesSource = std::function<std::vector<std::string>()>;

    // Reads the stored choice and resolves `current` against `preferences`; posts nothing.
    AppLanguage(Defaults& defaults, const std::vector<std::string>& preferences,
                PreferencesSource systemPreferences = systemPreferredLanguages,
                NotificationCenter& center = NotificationCenter::defaultCenter());
    AppLanguage(const AppLanguage&) = delete;
    AppLanguage& operator=(const AppLanguage&) = delete;

    // The process's instance: the application's settings and the system's preferred languages.
    static AppLanguage& shared();
    // The user's ordered list of interface languages as the system gives it.
    static std::vector<std::string> systemPreferredLanguages();

    Defaults& defaults;

    // The user's choice, empty when the system's languages decide; always empty or supported.
    std::string_view selection() const { return code(selection_.load(std::memory_order_acquire)); }
    // The language every lookup uses; always supported. Both reads are safe from any thread.
    std::string_view current() const { return code(current_.load(std::memory_order_acquire)); }

    // Runs `observer` after `selection` or `current` took a new value, for as long as the token lives.
    [[nodiscard]] NotificationCenter::Token observe(std::function<void()> observer);

    // The user's pick (empty: follow the system). An unsupported code is ignored.
    void select(std::string_view code);
    // Re-resolves `current`; posts `didChange` when it changed. `select` and `refresh` run on one
    // thread at a time (the main thread); observers run on it before they return.
    void refresh(const std::vector<std::string>& preferences);

    static bool isSupported(std::string_view code);
    // `selection` when supported, else the best match of `preferences`, else "en-US".
    static std::string_view resolve(std::string_view selection, const std::vector<std::string>& preferences);
    // The first preferred language tag that names a supported language: the tag itself when it is a
    // supported code (any case, "_" or "-"); for Chinese, zh-Hant for the Hant script or, without a
    // script, the regions TW, HK and MO, else zh-Hans; for any other language the supported code
    // of that language whatever the region or script ("en-GB" -> "en-US", "pt-PT" -> "pt-BR",
    // "es-MX" -> "es-ES", "fr-CA" -> "fr"). Nothing when no tag matches.
    static std::optional<std::string_view> bestMatch(const std::vector<std::string>& preferences);
    // The language's name in that language, as the language menus show it; "" is "Follow System"
    // in the current language.
    static std::string name(std::string_view code);

    // The key's text in `language` with its "%@" placeholders filled in order, in one pass, when
    // their number equals the number of arguments; the key itself when the table lacks it.
    static std::string text(std::string_view key, std::string_view language,
                            const std::vector<std::string>& arguments);

private:
    static constexpr int followSystem = -1;
    static int indexOf(std::string_view code); // followSystem when not supported
    static std::string_view code(int index) {
        return index < 0 ? std::string_view{} : supported[std::size_t(index)];
    }
    void changed();

    PreferencesSource systemPreferences_;
    NotificationCenter& center_;
    NotificationCenter observers_;
    std::atomic<int> selection_{followSystem};
    std::atomic<int> current_{0};
};

// The default textual description of a lookup argument.
inline std::string describe(std::string_view s) {
    return std::string(s);
}
inline std::string describe(const std::string& s) {
    return s;
}
inline std::string describe(const char* s) {
    return s;
}
template <std::integral T> std::string describe(T v) {
    if constexpr (std::same_as<T, bool>)
        return v ? "true" : "false";
    else
        return std::to_string(v);
}
std::string describe(double v); // shortest round-trip decimal digits, "60.0" for whole numbers

// The one text lookup of the system: the key's text in the current interface language.
template <class... Args> std::string L(std::string_view key, const Args&... args) {
    return AppLanguage::text(key, AppLanguage::shared().current(), {describe(args)...});
}

} // namespace veluna
