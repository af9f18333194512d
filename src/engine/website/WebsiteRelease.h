#pragma once
// The product website's addresses and the rules that read what it publishes: whether its update feed
// lists an update, the highest version its home page offers, and how two versions compare. Pure
// functions: fetching is the application's business.

#include <expected>
#include <string>
#include <string_view>

#include <QByteArrayView>
#include <QUrl>

namespace veluna::WebsiteRelease {

struct Error {
    enum class Code : unsigned char {
        badServerResponse,   // a response the fetch refuses
        cannotParseResponse, // a feed without a channel, a page without a version, a malformed version
    };
    Code code = Code::cannotParseResponse;
    std::string detail; // a malformed version: its text
};

// The most a response body may hold; a larger one is refused, not cut.
inline constexpr qsizetype kBodyCap = 8 * 1024 * 1024;

// The website's root (the build setting VELUNA_WEBSITE: https, ending in "/"), made once.
const QUrl& home();
// The update feed: home + "downloads/" + the feed file's name.
const QUrl& feed();
QUrl feed(const QUrl& home);
// A configured root address, accepted only as an absolute https address with a host ending in "/".
std::optional<QUrl> websiteAddress(std::string_view text);

// Whether a feed document lists at least one item with an enclosure under /rss/channel.
std::expected<bool, Error> hasUpdateItems(QByteArrayView data);
// The highest version among the download links of a home-page text; `host` is the website's host.
std::expected<std::string, Error> version(std::string_view text, const QString& host = home().host());
// Whether version `a` is newer than version `b`; a malformed `b` is reported before a malformed `a`.
std::expected<bool, Error> isNewer(std::string_view a, std::string_view b);

} // namespace veluna::WebsiteRelease
