/*
 * Turns what a website serves into answers about releases: where the feed lives, whether it offers
 * an update, which version a page links to and which of two versions is newer. Nothing here does
 * I/O, and the only lasting state is constants built on first use. Finding a version and judging
 * it are separate steps: version() picks the highest link with numericCompare, working on text,
 * while isNewer() parses both sides with components(), working on integers. The two differ on
 * "1.2" and "1.2.0": numericCompare puts the longer one higher, components() makes them equal.
 */
#include "engine/website/WebsiteRelease.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include <QRegularExpression>
#include <QXmlStreamReader>

#ifndef VELUNA_WEBSITE
#error "VELUNA_WEBSITE (the website's root address) comes from the build"
#endif

namespace veluna::WebsiteRelease {

namespace {

// Only isNewer() passes a detail, the version it could not parse; feed and page failures leave it
// empty.
Error parseError(std::string detail = {}) {
    return Error{Error::Code::cannotParseResponse, std::move(detail)};
}

using Components = std::array<std::int64_t, 3>;

// One to three "."-separated decimal integers (an optional sign each), none negative, padded with
// zeros to three.
std::optional<Components> components(std::string_view text) {
    Components values{0, 0, 0};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        std::string_view piece =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (count == values.size()) return std::nullopt;
        // from_chars accepts a minus sign but no plus, so a plus is taken off first.
        if (piece.starts_with('+')) piece.remove_prefix(1);
        std::int64_t value = 0;
        const auto* end = piece.data() + piece.size();
        const auto [stop, fault] = std::from_chars(piece.data(), end, value);
        // A tail as in "2b" leaves stop short of end, and a number too large for 64 bits sets
        // fault. Empty text, "1." and "1..2" each yield an empty piece and are refused as well.
        if (piece.empty() || fault != std::errc{} || stop != end || value < 0) return std::nullopt;
        values[count++] = value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return values;
}

// Compares texts with their runs of digits taken as numbers, so "1.10" is above "1.9".
int numericCompare(const QString& a, const QString& b) {
    // The two alternatives cover every character between them and match at least one, so front()
    // below has a character to read.
    static const QRegularExpression runs(QStringLiteral("[0-9]+|[^0-9]+"));
    auto ia = runs.globalMatch(a);
    auto ib = runs.globalMatch(b);
    while (ia.hasNext() && ib.hasNext()) {
        const QString pa = ia.next().captured();
        const QString pb = ib.next().captured();
        // isDigit() also accepts digits of other scripts, which the pattern puts in the non-digit
        // runs; the bound keeps this test in step with it.
        const bool da = pa.front().isDigit() && pa.front().unicode() < 128;
        const bool db = pb.front().isDigit() && pb.front().unicode() < 128;
        if (da && db) {
            // Leading zeros aside, the longer run of digits is the larger number.
            const auto trim = [](const QString& s) {
                qsizetype i = 0;
                // Stops before the last digit, so "000" becomes "0" and not an empty text.
                while (i + 1 < s.size() && s[i] == u'0')
                    ++i;
                return s.mid(i);
            };
            const QString ta = trim(pa), tb = trim(pb);
            if (ta.size() != tb.size()) return ta.size() < tb.size() ? -1 : 1;
            if (const int c = ta.compare(tb); c != 0) return c;
        } else if (const int c = pa.compare(pb); c != 0) {
            return c;
        }
    }
    return ia.hasNext() ? 1 : ib.hasNext() ? -1 : 0;
}

} // namespace

const QUrl& home() {
    static const QUrl url(QStringLiteral(VELUNA_WEBSITE));
    return url;
}

// resolved() replaces whatever follows the last slash of the path: a root path "/app/" keeps its
// "app", while "/app" would lose it. The final slash that websiteAddress() insists on prevents
// that.
QUrl feed(const QUrl& root) {
    return root.resolved(QUrl(QStringLiteral("downloads/veluna-releases.xml")));
}

const QUrl& feed() {
    static const QUrl url = feed(home());
    return url;
}

std::optional<QUrl> websiteAddress(std::string_view text) {
    const QUrl url(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || !url.path().endsWith(u'/') ||
        url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

std::expected<bool, Error> hasUpdateItems(QByteArrayView data) {
    // The reader resolves no external entity (there is no resolver) and bounds the expansion of
    // internal ones, so neither a local file nor an entity bomb is reached.
    QXmlStreamReader reader(QByteArray::fromRawData(data.data(), data.size()));
    int depth = 0;
    bool rss = false, channel = false, inFirstChannel = false, inItem = false, found = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Depth goes up before the checks on a start tag and down after those on an end tag,
            // so both see the same number for one element: rss 1, channel 2, item 3, enclosure 4.
            ++depth;
            const bool plain = reader.namespaceUri().isEmpty();
            const auto name = reader.name();
            if (depth == 1) {
                rss = plain && name == u"rss";
            } else if (depth == 2 && rss && plain && name == u"channel" && !channel) {
                // channel stays set once the element closes but inFirstChannel does not, so items
                // of a second channel are ignored.
                channel = inFirstChannel = true;
            } else if (depth == 3 && inFirstChannel) {
                inItem = plain && name == u"item";
            } else if (depth == 4 && inItem && plain && name == u"enclosure") {
                // Reading goes on after a hit, so a document that turns out malformed further down
                // is an error, not a true.
                found = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2) inFirstChannel = false;
            if (depth == 3) inItem = false;
            --depth;
        } else if (token == QXmlStreamReader::EntityReference) {
            // An entity the reader could not expand (an external one): refused, never fetched.
            return std::unexpected(parseError());
        }
    }
    if (reader.hasError()) return std::unexpected(parseError());
    if (!channel) return std::unexpected(parseError());
    return found;
}

std::expected<std::string, Error> version(std::string_view text, const QString& host) {
    // The number is the only capturing group, hence captured(1) below. The host is escaped so that
    // its dots match only dots. A number needs two or three parts: "Veluna-2.zip" is passed over.
    const QString pattern = QStringLiteral(R"(\bhref\s*=\s*["'](?:https://%1)?/downloads/Veluna-)"
                                           R"(([0-9]+(?:\.[0-9]+){1,2})\.(?:zip|dmg)(?:\?[^"']*)?["'])")
                                .arg(QRegularExpression::escape(host));
    const QRegularExpression link(pattern);
    const QString page = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QString best;
    for (auto matches = link.globalMatch(page); matches.hasNext();) {
        const QString found = matches.next().captured(1);
        if (best.isEmpty() || numericCompare(found, best) > 0) best = found;
    }
    if (best.isEmpty()) return std::unexpected(parseError());
    return best.toStdString();
}

std::expected<bool, Error> isNewer(std::string_view a, std::string_view b) {
    const auto older = components(b);
    if (!older) return std::unexpected(parseError(std::string(b)));
    const auto newer = components(a);
    if (!newer) return std::unexpected(parseError(std::string(a)));
    // Arrays compare from the left, so 1.10 as {1, 10, 0} is newer than 1.9.5 as {1, 9, 5}. Equal
    // versions give false.
    return *older < *newer;
}

} // namespace veluna::WebsiteRelease
