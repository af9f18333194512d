/*
 * Saved identities are read once into a map, changed there and written back whole. Setting one
 * cleans its nickname first. Resolving settles artworks for the connected displays: manual choices
 * are reserved, automatic ones keep theirs where still free, and the remaining displays get what
 * is left.
 */
#include "engine/model/DisplayIdentity.h"

#include <algorithm>
#include <set>

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace veluna {

DisplayIdentities::DisplayIdentities(Defaults& defaults) : store_(defaults, key), saved_(store_.read()) {}

namespace {
bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}
bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
} // namespace

std::string DisplayIdentities::cleanNickname(const std::string& nickname) {
    const QString text = QString::fromStdString(nickname);
    QStringList pieces;
    QString piece;
    for (QChar c : text) {
        // Empty pieces are dropped, so a run of breaks gives one space: "Left\r\nDesk" becomes
        // "Left Desk".
        if (isLineBreak(c)) {
            if (!piece.isEmpty()) pieces.push_back(std::exchange(piece, {}));
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty()) pieces.push_back(piece);
    QString joined = pieces.join(u' ');
    qsizetype begin = 0, end = joined.size();
    while (begin < end && isBlank(joined[begin]))
        ++begin;
    while (end > begin && isBlank(joined[end - 1]))
        --end;
    joined = joined.mid(begin, end - begin);

    // Trimming comes before the cut, so leading blanks do not use up the limit.
    return firstCharacters(joined.toStdString(), nicknameLimit);
}

std::string DisplayIdentities::firstCharacters(const std::string& text, std::size_t limit) {
    // Cut after a grapheme cluster, so an accented letter or an emoji is never split.
    if (limit == 0) return {};
    const QString whole = QString::fromStdString(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    std::size_t count = 0;
    // Each boundary ends one character, and -1 means the text ran out before the limit. A boundary
    // at the very end returns the original text uncut.
    for (qsizetype at = graphemes.toNextBoundary(); at != -1; at = graphemes.toNextBoundary())
        if (++count == limit) return at == whole.size() ? text : whole.left(at).toStdString();
    return text;
}

void DisplayIdentities::set(const DisplayIdentity& identity, const std::string& uuid) {
    DisplayIdentity cleaned = identity;
    cleaned.nickname = cleanNickname(identity.nickname);
    auto it = saved_.find(uuid);
    if (it != saved_.end() && it->second == cleaned) return;
    saved_.insert_or_assign(uuid, cleaned);
    persist();
}

std::map<std::string, DisplayIdentity> DisplayIdentities::resolve(const std::vector<std::string>& uuids) {
    // Manual artworks are reserved before any automatic one is looked at, so a manual display late
    // in the list still keeps its picture to itself.
    std::set<DisplayArt::Value> used;
    for (const auto& uuid : uuids)
        if (auto it = saved_.find(uuid); it != saved_.end() && !it->second.automatic)
            used.insert(it->second.artwork);

    // New displays wait until every kept artwork is known. With a new A listed before B, which has
    // automatic silk, B keeps silk and A gets sunrise.
    std::vector<std::string> waiting;
    std::set<std::string> seen; // a UUID listed twice counts once
    for (const auto& uuid : uuids) {
        if (!seen.insert(uuid).second) continue;
        auto it = saved_.find(uuid);
        if (it == saved_.end()) {
            waiting.push_back(uuid);
        } else if (it->second.automatic) {
            if (used.insert(it->second.artwork).second) continue; // earlier displays keep theirs
            waiting.push_back(uuid);
        }
    }

    bool changed = false;
    for (const auto& uuid : waiting) {
        auto it = saved_.find(uuid);
        const auto& cases = DisplayArt::allCases();
        auto free = std::find_if(cases.begin(), cases.end(), [&](DisplayArt a) { return !used.contains(a); });
        // With all eight artworks taken, a known display keeps its duplicate and a new one gets
        // silk, so repeats are possible beyond eight displays.
        DisplayArt art = free != cases.end()
                             ? *free
                             : (it != saved_.end() ? it->second.artwork : DisplayArt(DisplayArt::silk));
        used.insert(art);
        if (it == saved_.end()) {
            saved_.emplace(uuid, DisplayIdentity{"", art, true});
            changed = true;
        } else if (it->second.artwork != art) {
            it->second.artwork = art;
            changed = true;
        }
    }
    if (changed) persist();

    std::map<std::string, DisplayIdentity> out;
    // Every listed display has an entry by now, so the lookup cannot throw.
    for (const auto& uuid : uuids)
        out.insert_or_assign(uuid, saved_.at(uuid));
    return out;
}

void DisplayIdentities::persist() {
    store_.replace(saved_);
}

} // namespace veluna
