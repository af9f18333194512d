#pragma once
// What the Display Modes page's catalogue shows, decided from one display's snapshot and the page's
// own state: the groups that pass the filter and the search, the scale strip, the favourite-modes
// row, the toolbar's count, the capped list with its rows and their looks, and the empty state.
// Plain values, rebuilt on every publish and keystroke, so the widgets only map them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/console/DisplayWindow.h"

namespace veluna {

class Defaults;

// Which modes the catalogue lists. The raw values are also the text keys of the labels.
enum class ModeFilter { all, high, standard, favorites };
inline constexpr ModeFilter kModeFilters[] = {ModeFilter::all, ModeFilter::high, ModeFilter::standard,
                                              ModeFilter::favorites};
std::string_view rawValue(ModeFilter filter);
// Only one of the four raw values exactly.
std::optional<ModeFilter> modeFilterFromRaw(std::string_view raw);
// The label in the interface language; "Veluna" in every language.
std::string filterLabel(ModeFilter filter);

// The page's state that lives as long as its view; `selected` is the dashboard's pending choice.
struct ModeBrowserState {
    ModeFilter filter = ModeFilter::all;
    std::optional<Rung> expandedSize;
    std::string search;
    bool compactRows = false;
    bool expandedList = false;
    std::optional<FavoriteMode> selected;

    // A new search or filter closes the variants panel, collapses the list and drops the pending
    // choice; an equal one changes nothing. True when it changed.
    bool setSearch(std::string text);
    bool setFilter(ModeFilter filter);
    // The tools menu's "Manage Favorites…": the favourites, unsearched, nothing pending.
    void openFavorites();
    // "Show All Modes" of the empty state.
    void showAll();
    // The expand button of the row for `size`: a second press closes the panel.
    void toggleExpanded(const Rung& size);
};

// The stored row density, key "compactModeRows".
inline constexpr const char* kCompactRowsKey = "compactModeRows";
bool storedCompactRows(const Defaults& defaults);
void storeCompactRows(Defaults& defaults, bool compact);

// What the catalogue's reset rules compare from one publish to the next: the current mode's
// identity and the rate of the display's current mode.
struct CurrentModeMark {
    std::optional<FavoriteMode> id;
    std::optional<double> rate;
    bool operator==(const CurrentModeMark&) const = default;
};
CurrentModeMark currentModeMark(const DisplayWindow::Panel& panel);

// A row's looks, from its main choice.
struct ModeRowFlags {
    bool current = false;
    bool pending = false;
    bool favourite = false;
    bool announcedSelected = false;
    bool expanded = false;
    bool operator==(const ModeRowFlags&) const = default;
};
ModeRowFlags modeRowFlags(const ModeChoice& choice, const DisplayWindow::Panel& panel,
                          const std::optional<FavoriteMode>& selected,
                          const std::optional<Rung>& expandedSize);

// The text a search is matched against: "1920 × 1080 · Standard · 60 Hz".
std::string modeSearchText(const ModeChoice& choice);
// "Add 1920 × 1080 · Standard · 60 Hz to Favorites", or its removal.
std::string starLabel(const ModeChoice& choice, bool favourite);

// One cell of the variants panel.
struct VariantCell {
    ModeChoice mode;
    bool highlighted = false; // the pending choice, or the running mode while nothing is pending
    bool ticked = false;      // the mode the display runs
};
// One line of the variants panel: the modes of one scaling, in their order.
struct VariantLine {
    ModeChoice::Scaling scaling = ModeChoice::Scaling::standard;
    std::vector<VariantCell> cells;
};
// Native Veluna, virtual Veluna, standard, whatever the order of the group's modes; a scaling
// without modes has no line.
std::vector<VariantLine> variantLines(const ResolutionGroup& group, const DisplayWindow::Panel& panel,
                                      const std::optional<FavoriteMode>& selected);

// The miniature's scale: 0.96 at the reference width, larger for narrower sizes, clamped.
double sampleScale(std::int64_t width, std::int64_t baseline);
// The width drawn at the reference scale: the middle choice's (the later of two middle ones).
std::int64_t stripBaseline(const std::vector<ModeChoice>& choices);

// One line of the list: a size (or, under the favourites filter, one favourite mode).
struct CatalogueRow {
    ModeChoice choice;
    std::vector<ModeChoice> variants; // the rate menu's entries; fewer than 2: plain texts
    ModeRowFlags flags;
    std::size_t group = 0;      // index into `ModeCatalogue::groups`
    bool variantsPanel = false; // the group's variants panel opens below this row
};

struct ModeCatalogue {
    enum class Empty { none, favorites, noMatch };

    bool mirrored = false;                  // only the note that leads to the system's settings, no catalogue
    std::vector<ResolutionGroup> allGroups; // every mode at every rate, unfiltered
    std::vector<ResolutionGroup> groups;    // what passes the filter and the search
    std::optional<ModeChoice> selectedChoice;
    std::vector<Rung> stripSizes;

    bool showStrip = false;
    std::vector<ModeChoice> stripChoices;
    Rung stripActive;

    // The heading row above the strip; none: no row.
    std::optional<std::string> headingTitle;
    bool headingRateCaption = false; // "Refresh rate" beside the menu while the strip shows
    bool refreshMenu = false;        // the panel offers two rates or more
    bool refreshDisabled = false;    // a pending choice that is not the current mode

    std::vector<ModeChoice> favouriteChoices; // the favourite-modes row; empty: hidden

    int badge = 0; // groups shown, or choices under the favourites filter
    Empty empty = Empty::none;

    std::size_t cap = 7;
    std::vector<CatalogueRow> rows; // the rows laid out, capped
    int moreCount = 0;              // groups beyond the cap while the list is collapsed
    bool collapseButton = false;    // the list is expanded beyond the cap
};

ModeCatalogue buildCatalogue(const DisplayWindow::Panel& panel, const ModeBrowserState& state);

// The empty state's symbol and two lines.
struct EmptyTexts {
    std::string symbol;
    std::string headline;
    std::string hint;
};
EmptyTexts emptyTexts(ModeCatalogue::Empty empty, const ModeBrowserState& state);

} // namespace veluna
