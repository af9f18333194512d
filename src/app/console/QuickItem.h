#pragma once
// The quick-actions palette's entries: what can be done at this moment, built anew from the
// console model each time the palette is drawn, and the palette's matching over them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/FavoriteMode.h"

namespace veluna {

class DisplaySelection;

struct QuickItem {
    std::string id;   // unique within a list; "mode-" ids are matched with the mode search
    std::string icon; // a system symbol name
    std::string title;
    std::string detail;
    std::string terms; // searched, never shown
    std::function<void()> perform;
};

// Pages, brightness steps, undo, scenes, displays, menu style, refresh, settings and the selected
// display's modes, in that order. Choosing a mode opens the Display Modes page and hands the mode to
// `focusMode` (the console dashboard preselects it there). Every entry first closes the palette.
std::vector<QuickItem> quickActionCommands(DisplaySelection& model,
                                           std::function<void(const FavoriteMode&)> focusMode);

// The id text of a mode entry: names the identity completely, so equal ids mean equal identities.
std::string modeCommandID(const FavoriteMode& mode);

// The entries the query matches, in list order: all for an empty query; "mode-" entries through the
// mode search, the others through the word search, over title, detail and terms.
std::vector<QuickItem> paletteMatches(const std::vector<QuickItem>& items, std::string_view query);

// The selection after an arrow key, wrapping around; `index` unchanged when there is nothing to select.
int steppedIndex(int index, int step, int count);

} // namespace veluna
