/*
 * Turns the embedded text into a lookup table by splitting it into rows and cells and unescaping
 * each cell. values runs this once and then hands out the same table.
 */
#include "engine/model/InterfaceStrings.h"

#include "engine/model/AppLanguage.h"

namespace veluna {

namespace embedded {
extern const char interfaceStringsTable[];
extern const std::size_t interfaceStringsTableSize;
} // namespace embedded

namespace {
// Only a backslash followed by n is replaced; a backslash before another character, or at the end,
// stays as it is.
std::string unescape(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += cell[i];
        }
    }
    return out;
}
} // namespace

std::string_view InterfaceStrings::embeddedText() {
    return {embedded::interfaceStringsTable, embedded::interfaceStringsTableSize};
}

InterfaceStrings::Table InterfaceStrings::parse(std::string_view text) {
    Table table;
    const auto& codes = AppLanguage::supported;
    std::size_t start = 0;
    // A last row without a line feed sets end to the text's size, so start passes it and the loop
    // stops.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view row = text.substr(start, end - start);
        start = end + 1;
        if (row.empty()) continue;
        std::vector<std::string> cells;
        std::size_t cellStart = 0;
        for (;;) {
            std::size_t tab = row.find('\t', cellStart);
            // Unescaping follows the split, so line breaks it creates cannot cut a row.
            cells.push_back(
                unescape(row.substr(cellStart, tab == std::string_view::npos ? tab : tab - cellStart)));
            if (tab == std::string_view::npos) break;
            cellStart = tab + 1;
        }
        if (cells.size() < 2) continue; // no key cell
        LanguageMap languages;
        // Cell i is the text for supported code i. Surplus cells are ignored, and a short row
        // leaves its remaining languages without an entry.
        for (std::size_t i = 0; i < std::min(cells.size(), codes.size()); ++i)
            languages[std::string(codes[i])] = cells[i];
        table[cells[1]] = std::move(languages);
    }
    return table;
}

const InterfaceStrings::Table& InterfaceStrings::values() {
    static const Table table = parse(embeddedText());
    return table;
}

} // namespace veluna
