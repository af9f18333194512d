/*
 * Checks how a release is found on the website: which addresses are accepted, how versions
 * compare, which download link on the home page wins, and whether an update feed lists anything.
 * The functions take text already fetched, so nothing here uses the network. Results separate "no"
 * from "unreadable", and the case tables express the latter as an empty optional. The last tests
 * feed in large or hostile documents to make sure that reading them stays bounded and local.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/website/WebsiteRelease.h"
#include "support/TemporaryFolder.h"

using namespace veluna;
namespace R = WebsiteRelease;

TEST(WebsiteRelease, AddressesAreHttpsFoldersOfOneHost) {
    EXPECT_EQ(R::home().scheme(), "https");
    EXPECT_TRUE(R::home().path().endsWith('/'));
    EXPECT_EQ(R::feed().host(), R::home().host());
    EXPECT_TRUE(R::feed().toString().startsWith(R::home().toString() + "downloads/"));

    // An accepted address has the https scheme, a host and a path ending in "/", and carries no
    // user name. A port or an IP address as host is fine.
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"https://127.0.0.1:4433/", true},
        {"https://example.test/site/", true},
        {"http://example.test/", false},
        {"https://example.test", false},
        {"https:///", false},
        {"example.test/", false},
        {"https://a@example.test/", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::websiteAddress(c.text).has_value(), c.accepted) << c.text;
}

TEST(WebsiteRelease, VersionsCompareByTheirNumbers) {
    // Parts compare as numbers, so 1.10 is newer than 1.9, and missing parts count as zero, so 1.2
    // equals 1.2.0. More than three parts, empty parts, spaces or a number too large for its type
    // make the version malformed; a single leading "+" is tolerated.
    struct Case {
        const char *a, *b;
        std::optional<bool> newer; // none: malformed
    } cases[] = {
        {"1.10", "1.9", true},  {"1.2", "1.2.0", false},
        {"2", "1.9.9", true},   {"1.2", "1.2", false},
        {"1.9", "1.10", false}, {"+5", "4.9", true},
        {"1.2.3.4", "1", {}},   {"1..2", "1", {}},
        {".1", "1", {}},        {"1.", "1", {}},
        {"", "1", {}},          {"1.a", "1", {}},
        {"1. 2", "1", {}},      {" 1", "1", {}},
        {"1.-2", "1", {}},      {"99999999999999999999", "1", {}},
        {"1", "1.2.3.4", {}},   {"++1", "1", {}},
    };
    for (const auto& c : cases) {
        const auto result = R::isNewer(c.a, c.b);
        // Must stop the test on a mismatch, because the lines below read the value or the error
        // that this check establishes.
        ASSERT_EQ(result.has_value(), c.newer.has_value()) << c.a << " vs " << c.b;
        if (c.newer) {
            EXPECT_EQ(*result, *c.newer) << c.a << " vs " << c.b;
        } else {
            EXPECT_EQ(result.error().code, R::Error::Code::cannotParseResponse);
        }
    }
    // Both malformed: the installed side (b) is the one reported.
    EXPECT_EQ(R::isNewer("x", "y").error().detail, "y");
}

TEST(WebsiteRelease, TheHomePageOffersItsHighestDownload) {
    const QString host = "veluna.example";
    // A link counts only with a lowercase href, a path from the root or the given host, and a
    // version of two or three ASCII numbers. The dot in the host is literal, so "velunaxexample"
    // does not match. The quotes need not pair up, and a query after the file name is allowed.
    struct Case {
        std::string page;
        std::optional<std::string> version;
    } cases[] = {
        {R"(<a href="/downloads/Veluna-1.9.dmg">a</a><a href='/downloads/Veluna-1.10.zip'>b</a>)", "1.10"},
        {R"(<a href="/downloads/Veluna-1.10.zip"></a><a href="/downloads/Veluna-1.9.9.dmg"></a>)", "1.10"},
        {R"(<a href="/downloads/Veluna-2.zip"></a><a href="/downloads/Veluna-3.1.2.4.zip"></a>)", {}},
        {R"(<a href="https://veluna.example/downloads/Veluna-1.4.dmg"></a>)", "1.4"},
        {R"(<a href="https://other.example/downloads/Veluna-9.0.dmg"></a><a href="/downloads/Veluna-1.0.zip">)",
         "1.0"},
        {R"(<a href="https://velunaxexample/downloads/Veluna-9.0.dmg"></a>)", {}},
        {R"(<a href = "/downloads/Veluna-1.5.zip?from=home&amp;x=1"></a>)", "1.5"},
        {R"(<a href="/downloads/Veluna-1.6.zip'></a>)", "1.6"},
        {R"(<a href="downloads/Veluna-1.7.zip"></a>)", {}},
        {R"(<a xhref="/downloads/Veluna-1.8.zip"></a>)", {}},
        {R"(<a HREF="/downloads/Veluna-1.8.zip"></a>)", {}},
        {"<a href=\"/downloads/Veluna-1.\xd9\xa3.zip\"></a>", {}}, // a digit of another script
        {"no links at all", {}},
    };
    for (const auto& c : cases) {
        const auto result = R::version(c.page, host);
        ASSERT_EQ(result.has_value(), c.version.has_value()) << c.page;
        if (c.version) {
            EXPECT_EQ(*result, *c.version) << c.page;
        }
    }
}

TEST(WebsiteRelease, APageOfNearMatchesAsLargeAsTheCapIsRead) {
    // Looks like a download link until the "zap" near its end, so a matcher does nearly all its
    // work before giving up, and does so again for each copy.
    const std::string nearMatch = R"(<a href="/downloads/Veluna-1.2.3.4.5.6.7.8.9.zap?)";
    std::string page;
    page.reserve(std::size_t(R::kBodyCap));
    // The 64 spare bytes hold the real link of 36 characters, which keeps the page below the cap
    // with its only valid link at the very end.
    while (page.size() + nearMatch.size() + 64 < std::size_t(R::kBodyCap))
        page += nearMatch;
    page += R"(<a href="/downloads/Veluna-4.2.zip">)";
    EXPECT_EQ(R::version(page, "veluna.example").value_or(""), "4.2");
}

TEST(WebsiteRelease, AFeedListsUpdatesOnlyAsItemsWithAnEnclosure) {
    // An update is an enclosure directly inside an item of the first channel. A well-formed feed
    // without one gives false, while a wrong root, a missing channel or an unclosed document gives
    // no answer.
    struct Case {
        std::string document;
        std::optional<bool> updates; // none: unreadable
    } cases[] = {
        {R"(<rss><channel><item><enclosure url="u"/></item></channel></rss>)", true},
        {R"(<rss><channel><item><title>t</title></item><item/></channel></rss>)", false},
        {R"(<rss><channel/><channel><item><enclosure/></item></channel></rss>)", false},
        {R"(<rss><channel><enclosure/></channel></rss>)", false},
        {R"(<rss><item><enclosure/></item></rss>)", {}},
        {R"(<feed><channel><item><enclosure/></item></channel></feed>)", {}},
        {R"(<rss><channel><item><enclosure/></item></channel>)", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto result =
            R::hasUpdateItems(QByteArrayView(c.document.data(), qsizetype(c.document.size())));
        ASSERT_EQ(result.has_value(), c.updates.has_value()) << c.document;
        if (c.updates) {
            EXPECT_EQ(*result, *c.updates) << c.document;
        }
    }
}

TEST(WebsiteRelease, AFeedNeverReadsExternalEntitiesNorExpandsABomb) {
    test::TemporaryFolder folder;
    const auto secret = folder.path() / "items.xml";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // feed is parsed.
    std::ofstream(secret) << "<item><enclosure url=\"u\"/></item>";
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY items SYSTEM \"file://" +
                                 secret.string() + "\">]><rss><channel>&items;</channel></rss>";
    const auto read = R::hasUpdateItems(QByteArrayView(external.data(), qsizetype(external.size())));
    // Either a refusal or "no updates" passes. The only item is in the local file, so a result of
    // true means that the entity was loaded.
    EXPECT_FALSE(read.has_value() && *read) << "the local file was read";

    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY l0 \"lol\">";
    // Each level refers ten times to the one before, so l9 would grow to 10^9 copies of "lol",
    // about 3 GB of text.
    for (int i = 1; i < 10; ++i)
        bomb += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string ten;
            for (int k = 0; k < 10; ++k)
                ten += "&l" + std::to_string(i - 1) + ";";
            return ten;
        }() + "\">";
    bomb += "]><rss><channel><item><enclosure/>&l9;</item></channel></rss>";
    // The feed does contain an item with an enclosure, so the missing answer can only come from
    // refusing the entity expansion.
    EXPECT_FALSE(R::hasUpdateItems(QByteArrayView(bomb.data(), qsizetype(bomb.size()))).has_value());
}
