/*
 * The user's choice and the resolved language are held as two atomic indexes into the supported
 * list, so readers on other threads need no lock. Selecting writes the settings, swaps the first
 * index, then resolves the second again from the system's preferences. Observers hear of a change
 * to either index, the notification centre only of the second. Text lookups find the row by key
 * and the cell by language, then fill in the arguments.
 */
#include "engine/model/AppLanguage.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QLocale>
#include <QString>

#include "core/SettingsDefaults.h"
#include "engine/model/InterfaceStrings.h"

namespace veluna {

namespace {
constexpr std::string_view changedName = "changed";

// Only ASCII letters change, whatever the process locale, which is enough for language tags.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}
std::string lowered(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = lower(c);
    return out;
}

// One preference tag split into its language, script and region subtags (lower case); POSIX
// forms ("pt_BR.UTF-8@euro") are read like BCP 47 tags.
struct Tag {
    std::string text, language, script, region;
};
Tag parseTag(std::string_view raw) {
    Tag tag;
    // Cuts the POSIX charset and modifier: "pt_BR.UTF-8@euro" becomes "pt_BR", and the dash below
    // makes it "pt-BR", which can match a supported code directly.
    raw = raw.substr(0, raw.find_first_of(".@"));
    tag.text = std::string(raw);
    std::replace(tag.text.begin(), tag.text.end(), '_', '-');
    std::string_view rest(tag.text);
    for (bool first = true; !rest.empty(); first = false) {
        auto dash = rest.find('-');
        auto part = rest.substr(0, dash);
        rest = dash == std::string_view::npos ? std::string_view{} : rest.substr(dash + 1);
        // The length tells the subtags apart: "zh-Hant-TW" gives zh, hant and tw. A four-character
        // part after the region is not taken as a script, and parts of other lengths are skipped.
        if (first)
            tag.language = lowered(part);
        else if (part.size() == 4 && tag.script.empty() && tag.region.empty())
            tag.script = lowered(part);
        else if ((part.size() == 2 || part.size() == 3) && tag.region.empty())
            tag.region = lowered(part);
    }
    return tag;
}
} // namespace

AppLanguage::AppLanguage(Defaults& defaults, const std::vector<std::string>& preferences,
                         PreferencesSource systemPreferences, NotificationCenter& center)
    : defaults(defaults), systemPreferences_(std::move(systemPreferences)), center_(center) {
    std::string stored = defaults.string(std::string(storedKey)).value_or("");
    // The bare codes are not in the supported list, so without this step they would count as no
    // choice.
    if (stored == "en") stored = "en-US";
    if (stored == "es") stored = "es-ES";
    // An unsupported stored code means the system decides; the stored value is left as it is.
    selection_.store(indexOf(stored));
    // The selection must be stored first, because resolving reads it back.
    current_.store(indexOf(resolve(selection(), preferences)));
}

AppLanguage& AppLanguage::shared() {
    // The instance keeps a reference to these settings; being constructed first, they are also
    // destroyed after it.
    static SettingsDefaults defaults;
    static AppLanguage instance(defaults, systemPreferredLanguages());
    return instance;
}

std::vector<std::string> AppLanguage::systemPreferredLanguages() {
    std::vector<std::string> out;
    for (const auto& tag : QLocale::system().uiLanguages())
        out.push_back(tag.toStdString());
    return out;
}

NotificationCenter::Token AppLanguage::observe(std::function<void()> observer) {
    return observers_.addObserver(changedName, [observer = std::move(observer)](const void*) { observer(); });
}

void AppLanguage::changed() {
    observers_.post(changedName, this);
}

void AppLanguage::select(std::string_view code) {
    if (!code.empty() && !isSupported(code)) return;
    if (code.empty())
        defaults.remove(std::string(storedKey));
    else
        defaults.set(std::string(storedKey), std::string(code));
    // Observers run here while the current language is still the old one. If the refresh then
    // changes it too, they run a second time.
    if (selection_.exchange(indexOf(code)) != indexOf(code)) changed();
    // Without a source the list is empty, so following the system then resolves to "en-US".
    refresh(systemPreferences_ ? systemPreferences_() : std::vector<std::string>{});
}

void AppLanguage::refresh(const std::vector<std::string>& preferences) {
    const int next = indexOf(resolve(selection(), preferences));
    // An unchanged result stops here, so a repeated refresh notifies nobody. Otherwise the
    // instance's own observers run before the centre's.
    if (current_.exchange(next) == next) return;
    changed();
    center_.post(didChange, this);
}

int AppLanguage::indexOf(std::string_view code) {
    auto it = std::find(supported.begin(), supported.end(), code);
    return it == supported.end() ? followSystem : int(it - supported.begin());
}

bool AppLanguage::isSupported(std::string_view code) {
    return indexOf(code) != followSystem;
}

std::string_view AppLanguage::resolve(std::string_view selection,
                                      const std::vector<std::string>& preferences) {
    // Returns the view from the supported table instead of the argument, so the result stays valid
    // after the caller's string is gone.
    if (isSupported(selection)) return code(indexOf(selection));
    return bestMatch(preferences).value_or("en-US");
}

std::optional<std::string_view> AppLanguage::bestMatch(const std::vector<std::string>& preferences) {
    // The order of preferences decides: a tag without a match passes to the next, so "fi-FI",
    // "de-AT" gives "de".
    for (const auto& raw : preferences) {
        const Tag tag = parseTag(raw);
        for (auto code : supported)
            if (equalIgnoringCase(code, tag.text)) return code;
        // Chinese needs its own rule, since the prefix search below would give zh-Hans for every
        // region. A script outranks the region: "zh-Hans-TW" stays zh-Hans, while "zh-TW" gives
        // zh-Hant.
        if (tag.language == "zh") {
            if (tag.script == "hant") return "zh-Hant";
            if (tag.script.empty() && (tag.region == "tw" || tag.region == "hk" || tag.region == "mo"))
                return "zh-Hant";
            return "zh-Hans";
        }
        if (tag.language.empty()) continue;
        for (auto code : supported)
            if (code.substr(0, code.find('-')) == tag.language) return code;
    }
    return std::nullopt;
}

std::string AppLanguage::name(std::string_view code) {
    if (code.empty()) return L("跟随系统");
    if (code == "zh-Hans") return "简体中文";
    if (code == "zh-Hant") return "繁體中文";
    if (code == "en-US") return "English";
    if (code == "es-ES") return "Español";
    if (code == "pt-BR") return "Português (Brasil)";
    const QString tag = QString::fromUtf8(code.data(), qsizetype(code.size()));
    const QLocale locale(tag);
    // Qt falls back to the C locale for a tag it does not know; the tag itself is then shown.
    QString own = locale.language() == QLocale::C ? QString() : locale.nativeLanguageName();
    if (own.isEmpty()) own = tag;
    // Capitalised by the language's own rules (a Turkish i becomes İ): the first character only,
    // whole surrogate pair included.
    const qsizetype first = own.size() > 1 && own[0].isHighSurrogate() ? 2 : 1;
    return (locale.toUpper(own.left(first)) + own.mid(first)).toStdString();
}

std::string AppLanguage::text(std::string_view key, std::string_view language,
                              const std::vector<std::string>& arguments) {
    std::string_view result = key;
    const auto& table = InterfaceStrings::values();
    if (auto row = table.find(key); row != table.end())
        if (auto cell = row->second.find(language); cell != row->second.end()) result = cell->second;
    if (arguments.empty()) return std::string(result);
    // One pass over the text: an argument that holds "%@" itself is inserted as it stands.
    std::vector<std::string_view> pieces;
    std::string_view rest = result;
    // The text between placeholders is collected, empty pieces included: "%@ of %@" gives "", " of
    // " and "", one piece more than there are placeholders.
    for (std::size_t at; (at = rest.find("%@")) != std::string_view::npos; rest.remove_prefix(at + 2))
        pieces.push_back(rest.substr(0, at));
    pieces.push_back(rest);
    // On a count mismatch the text is returned with its placeholders unfilled, which also keeps
    // the indexing below in range.
    if (pieces.size() != arguments.size() + 1) return std::string(result);
    std::string out(pieces[0]);
    for (std::size_t i = 0; i < arguments.size(); ++i)
        out.append(arguments[i]).append(pieces[i + 1]);
    return out;
}

std::string describe(double v) {
    char buffer[64];
    // Decimal digits, never an exponent, across the range a text shows ("100000.0", "0.0001"); only
    // the very small and the very large keep the short exponent form.
    const double magnitude = std::fabs(v);
    // The limits also keep the fixed form well inside the 64-byte buffer; the largest double would
    // need 309 digits. NaN and infinity fail the test and take the general form.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    auto [end, ec] = plain ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed)
                           : std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string s(buffer, end);
    // 60 prints as "60" and becomes "60.0"; 0.5 has its point already, and 1e+16 is recognised by
    // its exponent.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0"; // "nan"/"inf" stay as they are
    return s;
}

} // namespace veluna
