/*
 * Checks how display identities (nickname, artwork and an automatic flag) are encoded, cleaned,
 * assigned and stored. A DisplayIdentities object works over a defaults store. Its set method
 * cleans and saves one identity, while resolve gives each listed display an identity, moves
 * automatic artworks apart and saves the outcome in one write. The tests seed the store, resolve,
 * then count writes and read back through a second object to show that the result was really
 * stored.
 */
#include <gtest/gtest.h>

#include "TestDefaults.h"
#include "core/StoredJson.h"
#include "engine/model/DisplayIdentity.h"

using namespace veluna;
using test::CountingDefaults;

namespace {
constexpr const char* key = DisplayIdentities::key;
DisplayIdentity automatic(DisplayArt art) {
    return {"", art, true};
}
DisplayIdentity manual(DisplayArt art, std::string nickname = "") {
    return {std::move(nickname), art, false};
}

// Reads the inner store directly, and an absent value counts as an empty dictionary.
DataDictionary storedData(const CountingDefaults& d) {
    return d.inner.dataDictionary(key).value_or(DataDictionary{});
}
} // namespace

TEST(DisplayIdentity, JsonFormHasExactlyTheThreeKeys) {
    DisplayIdentity identity{"Left", DisplayArt::tide, false};
    EXPECT_EQ(json::encode(identity),
              json::Json::parse(R"({"nickname":"Left","artwork":"tide","automatic":false})"));
    EXPECT_EQ(json::decodeText<DisplayIdentity>(R"({"automatic":true,"artwork":"prism","nickname":""})"),
              automatic(DisplayArt::prism));
    // The three texts fail for different reasons: an unknown artwork, a missing automatic flag,
    // and a number where the nickname should be text.
    for (const char* bad :
         {R"({"nickname":"","artwork":"marble","automatic":true})", R"({"nickname":"","artwork":"silk"})",
          R"({"nickname":1,"artwork":"silk","automatic":true})"})
        EXPECT_FALSE(json::decodeText<DisplayIdentity>(bad)) << bad;
}

TEST(DisplayIdentity, NicknamesAreCleaned) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  Left\n\nStudio  ", "Left Studio"},
        {"\n \r\n \u2028", ""},
        {"a\r\nb\u0085c\u2029d\te", "a b c d\te"},
        {"\tDesk\u3000", "Desk"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
        {"abcdefghijklmnopqrstuvw e", "abcdefghijklmnopqrstuvw "}, // trimmed before the cut
        {std::string(23, 'x') + "e\u0301z",
         std::string(23, 'x') + "e\u0301"}, // a character, not a code point
        {std::string(23, 'x') + "\U0001F5A5\U0001F5A5", std::string(23, 'x') + "\U0001F5A5"},
    };
    // A run of line breaks becomes one space, while a tab is trimmed at the ends but kept inside.
    // The limit is 24 characters as a reader sees them: 23 x's plus an e with a combining accent
    // make 24, so the accent survives and the z is cut.
    for (const auto& c : cases)
        EXPECT_EQ(DisplayIdentities::cleanNickname(c.in), c.out) << c.in;
}

TEST(DisplayIdentity, SetStoresTheCleanedIdentityOnce) {
    CountingDefaults d;
    DisplayIdentities identities(d);
    identities.set(manual(DisplayArt::orbit, "  Left\nStudio "), "A");
    // Already in cleaned form, this equals what the first call stored, so it must not cause a
    // second write.
    identities.set(manual(DisplayArt::orbit, "Left Studio"), "A");
    EXPECT_EQ(d.writes[key], 1);
    EXPECT_EQ(DisplayIdentities(d).resolve({"A"}).at("A"), manual(DisplayArt::orbit, "Left Studio"));
}

TEST(DisplayIdentity, ResolveKeepsAutomaticArtworksApart) {
    using A = DisplayArt;
    struct Case {
        const char* name;
        std::map<std::string, DisplayIdentity> saved;
        std::vector<std::string> listed;
        std::vector<DisplayArt> expected; // in listed order
    } cases[] = {
        {"three new displays", {}, {"a", "b", "c"}, {A::silk, A::sunrise, A::alpine}},
        {"two automatic tide",
         {{"a", automatic(A::tide)}, {"b", automatic(A::tide)}},
         {"a", "b"},
         {A::tide, A::silk}},
        {"manual wins over automatic",
         {{"a", automatic(A::silk)}, {"b", manual(A::silk)}},
         {"a", "b"},
         {A::sunrise, A::silk}},
        {"two manual silk", {{"a", manual(A::silk)}, {"b", manual(A::silk)}}, {"a", "b"}, {A::silk, A::silk}},
        {"nine new displays",
         {},
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
         {A::silk, A::sunrise, A::alpine, A::tide, A::orbit, A::dunes, A::forest, A::prism, A::silk}},
    };
    // A manual artwork is reserved wherever it is listed, so automatic a gives up silk to b and
    // takes sunrise. Between two automatic displays the earlier one keeps its artwork. Manual
    // choices may repeat, and with nine new displays all eight artworks are used before silk comes
    // round again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingDefaults d;
        DataDictionary initial;
        for (const auto& [uuid, identity] : c.saved)
            initial[uuid] = json::encodeData(identity);
        // Seeding through the inner store keeps this write out of the count checked below.
        d.inner.set(key, initial);
        DisplayIdentities identities(d);
        auto resolved = identities.resolve(c.listed);
        ASSERT_EQ(resolved.size(), c.listed.size());
        for (std::size_t i = 0; i < c.listed.size(); ++i) {
            EXPECT_EQ(resolved.at(c.listed[i]).artwork, c.expected[i]) << c.listed[i];
            if (!c.saved.contains(c.listed[i])) {
                EXPECT_EQ(resolved.at(c.listed[i]), automatic(c.expected[i]));
            }
        }
        // A pass that created or changed an identity saves them all once; what it saved reads back.
        bool changed = false;
        for (std::size_t i = 0; i < c.listed.size(); ++i) {
            auto saved = c.saved.find(c.listed[i]);
            // A display without a saved identity, or one whose artwork had to move, means a write.
            // Two manual silks change nothing and so expect 0 writes, while nine new displays
            // still expect just 1.
            changed = changed || saved == c.saved.end() || saved->second.artwork != c.expected[i];
        }
        EXPECT_EQ(d.writes[key], changed ? 1 : 0);
        EXPECT_EQ(DisplayIdentities(d).resolve(c.listed), resolved);
        identities.resolve(c.listed); // a second pass changes nothing
        EXPECT_EQ(d.writes[key], changed ? 1 : 0);
    }
}

TEST(DisplayIdentity, UnlistedIdentitiesStayAndBadEntriesGoOnlyWithABackup) {
    const auto gone = json::encodeData(automatic(DisplayArt::silk));
    // This is a well-formed identity, so when it is dropped below the cause is how it is stored,
    // as a string and not as bytes, and not its content.
    const auto text = R"({"nickname":"x","artwork":"silk","automatic":false})";
    for (auto backend : test::kBackends) {
        SCOPED_TRACE(test::nameOf(backend));
        // An unlisted display, an artwork that names none, an identity stored as text.
        CountingDefaults d(backend);
        d.setVariant(
            key, QVariantMap{{"gone", QByteArray::fromStdString(toString(gone))},
                             {"bad", QByteArray(R"({"nickname":"","artwork":"marble","automatic":true})")},
                             {"text", QString(text)}});
        // Taken before resolve runs, because the write it triggers replaces this value.
        const auto before = d.inner.value(key);
        DisplayIdentities identities(d);
        // The unlisted automatic silk neither takes part nor changes.
        auto resolved = identities.resolve({"new"});
        EXPECT_EQ(resolved, (std::map<std::string, DisplayIdentity>{{"new", automatic(DisplayArt::silk)}}));
        // Writing the new display rewrites the whole dictionary: gone survives unchanged, while
        // bad and text disappear.
        EXPECT_EQ(storedData(d),
                  (DataDictionary{{"gone", gone}, {"new", json::encodeData(automatic(DisplayArt::silk))}}));
        // The backup holds the complete earlier value, including the two entries that could not be
        // read, so nothing is lost by the rewrite.
        EXPECT_EQ(d.inner.value(stored::backupKey(key)), before);
    }

    // A value of the wrong kind reads as no identities and is kept before the first write.
    CountingDefaults wrong;
    wrong.setJson(key, text);
    DisplayIdentities fresh(wrong);
    // With nothing readable in the store, A is treated as a new display and gets the first
    // artwork; the nickname x in the text is not picked up.
    EXPECT_EQ(fresh.resolve({"A"}).at("A"), automatic(DisplayArt::silk));
    EXPECT_EQ(wrong.inner.data(stored::backupKey(key)), toBytes(text));
}
