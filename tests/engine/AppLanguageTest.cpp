/*
 * Checks how AppLanguage turns a stored choice and the system's preferences into one supported
 * language, and whom it tells when that changes. Tests of the live object build a Fixture, which
 * owns the store, preference list and notification centre and counts two signals: posts of
 * didChange and calls to the observer. The stored choice must be in place before the AppLanguage
 * is built, since construction reads it.
 */
#include <gtest/gtest.h>

#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"

using namespace veluna;

namespace {
// An instance over its own defaults, preferences and notification centre, counting what it tells.
struct Fixture {
    MemoryDefaults defaults;
    std::vector<std::string> system{"de-DE", "en"};
    NotificationCenter center;
    // Declared after the store and centre it was built over and before the tokens, so destruction
    // runs tokens first, then the language, then what it refers to.
    std::unique_ptr<AppLanguage> language;
    int posts = 0, changes = 0;
    NotificationCenter::Token posted, observed;

    explicit Fixture(std::optional<std::string> stored = std::nullopt) {
        if (stored) defaults.set("appLanguage", *stored);
        language = std::make_unique<AppLanguage>(
            defaults, system, [this] { return system; }, center);
        posted = center.addObserver(AppLanguage::didChange, [this](const void* object) {
            EXPECT_EQ(object, language.get());
            ++posts;
        });
        observed = language->observe([this] { ++changes; });
    }
};
} // namespace

TEST(AppLanguage, ConstructionReadsTheStoredChoiceWithItsAliases) {
    struct Case {
        std::optional<std::string> stored;
        std::string selection, current;
    } cases[] = {
        {std::nullopt, "", "de"}, {"ja", "ja", "ja"},  {"en", "en-US", "en-US"}, {"es", "es-ES", "es-ES"},
        {"fr-CA", "", "de"},      {"EN-us", "", "de"}, {"", "", "de"},
    };
    // The short form "en" is mapped to en-US, while "fr-CA" and "EN-us" are not recognised and
    // fall back to the system, whose first preference de-DE gives de.
    for (const auto& c : cases) {
        Fixture f(c.stored);
        EXPECT_EQ(f.language->selection(), c.selection) << c.stored.value_or("(none)");
        EXPECT_EQ(f.language->current(), c.current) << c.stored.value_or("(none)");
        EXPECT_EQ(f.defaults.string("appLanguage"), c.stored); // never rewritten at construction
        EXPECT_EQ(f.posts, 0);
    }
}

TEST(AppLanguage, ResolutionPicksTheFirstPreferenceThatNamesASupportedLanguage) {
    using P = std::vector<std::string>;
    struct Case {
        std::string selection;
        P preferences;
        std::string expected;
    } cases[] = {
        {"ja", {"de"}, "ja"},
        {"", {"zh-TW"}, "zh-Hant"},
        {"", {"zh-HK"}, "zh-Hant"},
        {"", {"zh_MO"}, "zh-Hant"},
        {"", {"zh-Hant-CN"}, "zh-Hant"},
        {"", {"zh-Hans-HK"}, "zh-Hans"},
        {"", {"zh-CN"}, "zh-Hans"},
        {"", {"zh"}, "zh-Hans"},
        {"", {"zh-hant"}, "zh-Hant"},
        {"", {"pt"}, "pt-BR"},
        {"", {"pt-PT"}, "pt-BR"},
        {"", {"es-MX"}, "es-ES"},
        {"", {"en-GB"}, "en-US"},
        {"", {"fr-CA"}, "fr"},
        {"", {"de_CH.UTF-8"}, "de"},
        {"", {"sv-SE"}, "sv"},
        {"", {"nb-NO", "fi", "ko-KR", "ja"}, "ko"}, // earlier preferences win over exact later ones
        {"", {"nb-NO", "C"}, "en-US"},
        {"", {}, "en-US"},
        {"en", {"ja"}, "ja"}, // a selection is exact: no alias here
    };
    // A script subtag outranks the region: zh-Hant-CN gives zh-Hant and zh-Hans-HK gives zh-Hans.
    // nb-NO and fi name no supported language and are skipped, so ko-KR is the first hit. With
    // nothing usable the answer is en-US.
    for (const auto& c : cases) {
        EXPECT_EQ(AppLanguage::resolve(c.selection, c.preferences), c.expected)
            << c.selection << " / " << (c.preferences.empty() ? "" : c.preferences[0]);
    }
}

TEST(AppLanguage, SelectStoresTheChoiceAndPostsOnlyWhenCurrentChanges) {
    Fixture f;
    f.language->select("en"); // not supported: nothing at all
    EXPECT_FALSE(f.defaults.value("appLanguage"));
    EXPECT_EQ(f.changes, 0);

    f.language->select("ja");
    EXPECT_EQ(f.defaults.string("appLanguage"), "ja");
    EXPECT_EQ(f.language->selection(), "ja");
    EXPECT_EQ(f.language->current(), "ja");
    EXPECT_EQ(f.posts, 1);
    EXPECT_EQ(f.changes, 2); // selection and current

    f.system = {"fr"};
    f.language->refresh(f.system); // a chosen language ignores the system's
    EXPECT_EQ(f.language->current(), "ja");
    EXPECT_EQ(f.posts, 1);

    // The list changes without a refresh, so select has to ask the provider again; with the
    // earlier fr list, current would move and post.
    f.system = {"ja-JP"};
    f.language->select(""); // follows the system again, which also resolves to ja
    EXPECT_FALSE(f.defaults.value("appLanguage"));
    EXPECT_EQ(f.language->selection(), "");
    EXPECT_EQ(f.posts, 1);
    // Only the selection changed, from ja to empty; current stayed ja, so observers hear one
    // change and no post follows.
    EXPECT_EQ(f.changes, 3);

    f.language->refresh({"ar-EG"});
    EXPECT_EQ(f.language->current(), "ar");
    EXPECT_EQ(f.posts, 2);
    f.language->refresh({"ar"});
    EXPECT_EQ(f.posts, 2);
}

TEST(AppLanguage, ObserversMayReadTheNewValueAndStopObserving) {
    Fixture f;
    std::string seen;
    auto token = f.center.addObserver(AppLanguage::didChange, [&](const void* object) {
        seen = static_cast<const AppLanguage*>(object)->current();
    });
    f.language->select("ko");
    EXPECT_EQ(seen, "ko");
    // Dropping the token ends the observation, so the later change to vi leaves seen at ko.
    token.reset();
    f.language->select("vi");
    EXPECT_EQ(seen, "ko");
}

TEST(AppLanguage, NamesAreWrittenInTheirOwnLanguage) {
    struct Case {
        std::string code, name;
    } cases[] = {
        {"zh-Hans", "简体中文"},
        {"zh-Hant", "繁體中文"},
        {"en-US", "English"},
        {"es-ES", "Español"},
        {"pt-BR", "Português (Brasil)"},
        {"ja", "日本語"},
        {"de", "Deutsch"},
        {"fr", "Français"},
        {"ru", "Русский"},
        {"sv", "Svenska"},
        {"xx", "Xx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppLanguage::name(c.code), c.name) << c.code;
    // This label is translated into the language of the shared instance, which depends on the
    // machine, so the expected text is computed.
    EXPECT_EQ(AppLanguage::name(""), AppLanguage::text("跟随系统", AppLanguage::shared().current(), {}));
    EXPECT_EQ(AppLanguage::text("跟随系统", "en-US", {}), "Follow System");
}
