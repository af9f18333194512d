#include "engine/model/AppLanguage.h"

#include <algorithm>
#include <charconv>

#include "core/MemoryDefaults.h"
#include "engine/model/InterfaceStrings.h"

namespace veluna {

AppLanguage::AppLanguage(Defaults& defaults, std::vector<std::string> preferences) : defaults_(defaults) {
    std::string stored = defaults_.string(std::string(storedKey)).value_or("");
    if (stored == "en") stored = "en-US";
    if (stored == "es") stored = "es-ES";
    if (!isSupported(stored)) stored.clear();
    selection_ = stored;
    current_ = resolve(selection_, preferences);
}

AppLanguage& AppLanguage::shared() {
    static MemoryDefaults defaults;
    static AppLanguage instance(defaults, {});
    return instance;
}

bool AppLanguage::isSupported(std::string_view code) {
    return std::find(supported.begin(), supported.end(), code) != supported.end();
}

std::string AppLanguage::resolve(const std::string& selection, const std::vector<std::string>& preferences) {
    if (isSupported(selection)) return selection;
    for (const auto& p : preferences)
        if (isSupported(p)) return p;
    return "en-US";
}

std::string AppLanguage::text(std::string_view key, std::string_view language, const std::vector<std::string>& arguments) {
    std::string result(key);
    const auto& table = InterfaceStrings::values();
    if (auto row = table.find(result); row != table.end())
        if (auto cell = row->second.find(std::string(language)); cell != row->second.end()) result = cell->second;
    if (arguments.empty()) return result;
    std::vector<std::string_view> pieces;
    std::string_view rest(result);
    for (std::size_t at; (at = rest.find("%@")) != std::string_view::npos; rest.remove_prefix(at + 2))
        pieces.push_back(rest.substr(0, at));
    pieces.push_back(rest);
    if (pieces.size() != arguments.size() + 1) return result;
    std::string out(pieces[0]);
    for (std::size_t i = 0; i < arguments.size(); ++i) out.append(arguments[i]).append(pieces[i + 1]);
    return out;
}

std::string describe(double v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string s(buffer, end);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0"; // "nan"/"inf" stay as they are
    return s;
}

} // namespace veluna
