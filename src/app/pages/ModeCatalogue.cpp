/*
 * Works out what the mode list shows from a panel snapshot and the page's browsing state.
 * buildCatalogue filters and searches the groups first, then finds the pending choice among the
 * survivors; the strip, the refresh menu and the rows all read that choice, so the order matters.
 * The strip and the favourites row draw on the unfiltered groups, the list and its count on the
 * filtered ones. The state's setters drop whatever referred to the previous list, and the
 * catalogue has to be built again after a change.
 */
#include "app/pages/ModeCatalogue.h"

#include <algorithm>
#include <cmath>

#include "engine/model/AppLanguage.h"
#include "engine/model/ModeSearch.h"
#include "engine/model/ScalePreview.h"
#include "veluna/platform/Defaults.h"

namespace veluna {

namespace {

constexpr std::size_t kCap = 7, kCompactCap = 10;

bool passes(ModeFilter filter, const ModeChoice& c, const DisplayWindow::Panel& panel) {
    switch (filter) {
    case ModeFilter::all:
        return true;
    case ModeFilter::high:
        return c.scaling == ModeChoice::Scaling::nativeHiDPI ||
               c.scaling == ModeChoice::Scaling::virtualHiDPI;
    case ModeFilter::standard:
        return c.scaling == ModeChoice::Scaling::standard;
    case ModeFilter::favorites:
        break;
    }
    // Favourites leave the switch by break and are decided here by the mode's id, whatever its
    // scaling.
    return panel.favorites.contains(c.id);
}

// Picks the running mode of the group with this size, else its preferred one, and null when no
// group has the size. The pointer can lead into `groups`, so copy the mode before that vector
// changes.
const ModeChoice* groupOf(const std::vector<ResolutionGroup>& groups, const Rung& size) {
    for (const auto& g : groups)
        if (g.id == size) return g.current ? &*g.current : &g.preferred();
    return nullptr;
}

} // namespace

std::string_view rawValue(ModeFilter filter) {
    switch (filter) {
    case ModeFilter::all:
        return "全部";
    case ModeFilter::high:
        return "Veluna";
    case ModeFilter::standard:
        return "标准";
    case ModeFilter::favorites:
        break;
    }
    return "收藏";
}

std::optional<ModeFilter> modeFilterFromRaw(std::string_view raw) {
    // Searching through rawValue keeps both directions in step: a renamed raw value is read back
    // without a second table.
    for (ModeFilter f : kModeFilters)
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}

std::string filterLabel(ModeFilter filter) {
    if (filter == ModeFilter::high) return std::string(rawValue(filter));
    return L(rawValue(filter));
}

bool ModeBrowserState::setSearch(std::string text) {
    // Equal text returns before the resets, so a repeated report of the same search keeps the
    // pending choice and the open panel.
    if (text == search) return false;
    search = std::move(text);
    expandedSize.reset();
    expandedList = false;
    selected.reset();
    return true;
}

bool ModeBrowserState::setFilter(ModeFilter f) {
    if (f == filter) return false;
    filter = f;
    expandedSize.reset();
    expandedList = false;
    selected.reset();
    return true;
}

void ModeBrowserState::openFavorites() {
    // Cleared here because the setters do so only on a change; with the favourites already open
    // and unsearched, both return early.
    selected.reset();
    setSearch({});
    setFilter(ModeFilter::favorites);
}

void ModeBrowserState::showAll() {
    // When neither value changes, the pending choice stays, unlike in openFavorites.
    setFilter(ModeFilter::all);
    setSearch({});
}

void ModeBrowserState::toggleExpanded(const Rung& size) {
    if (expandedSize == size)
        expandedSize.reset();
    else
        expandedSize = size;
}

bool storedCompactRows(const Defaults& defaults) {
    return defaults.string(kCompactRowsKey) == "true";
}

void storeCompactRows(Defaults& defaults, bool compact) {
    defaults.set(kCompactRowsKey, std::string(compact ? "true" : "false"));
}

CurrentModeMark currentModeMark(const DisplayWindow::Panel& panel) {
    CurrentModeMark mark;
    if (auto current = panel.currentMode()) mark.id = current->id;
    if (panel.mode) mark.rate = panel.mode->refreshRate;
    return mark;
}

ModeRowFlags modeRowFlags(const ModeChoice& c, const DisplayWindow::Panel& panel,
                          const std::optional<FavoriteMode>& selected,
                          const std::optional<Rung>& expandedSize) {
    ModeRowFlags flags;
    flags.current = panel.isCurrent(c);
    // A chosen mode that already runs counts as current, not pending.
    flags.pending = selected && *selected == c.id && !flags.current;
    flags.favourite = panel.favorites.contains(c.id);
    // The pending choice takes the announcement away from the running mode, which keeps its
    // current flag.
    flags.announcedSelected = selected ? *selected == c.id : flags.current;
    flags.expanded = expandedSize == c.size;
    return flags;
}

std::string modeSearchText(const ModeChoice& choice) {
    return choice.size.label() + " \u00B7 " + choice.detail();
}

std::string starLabel(const ModeChoice& choice, bool favourite) {
    return L(favourite ? "取消收藏 %@" : "收藏 %@", modeSearchText(choice));
}

std::vector<VariantLine> variantLines(const ResolutionGroup& group, const DisplayWindow::Panel& panel,
                                      const std::optional<FavoriteMode>& selected) {
    std::vector<VariantLine> lines;
    const auto running = panel.currentMode();
    // The outer loop sets the order of the lines, while the inner one keeps the group's own order
    // within each line.
    for (auto scaling : {ModeChoice::Scaling::nativeHiDPI, ModeChoice::Scaling::virtualHiDPI,
                         ModeChoice::Scaling::standard}) {
        VariantLine line{scaling, {}};
        for (const auto& m : group.modes) {
            if (m.scaling != scaling) continue;
            // With 60 Hz running and 120 Hz pending, the 120 Hz cell is highlighted and the 60 Hz
            // cell ticked; with nothing pending, the running mode gets the highlight.
            bool highlighted = selected ? *selected == m.id : running && running->id == m.id;
            line.cells.push_back({m, highlighted, panel.isCurrent(m)});
        }
        if (!line.cells.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

double sampleScale(std::int64_t width, std::int64_t baseline) {
    // The square root softens the differences: at a baseline of 1920, a width of 3840 gives 0.96 ×
    // 0.707, about 0.68, and 960 gives about 1.36, clamped to 1.27. The floor of 1 keeps a zero
    // width out of the division.
    const double s = 0.96 * std::sqrt(double(baseline) / double(std::max<std::int64_t>(width, 1)));
    return std::clamp(s, 0.58, 1.27);
}

std::int64_t stripBaseline(const std::vector<ModeChoice>& choices) {
    // The empty case must come first, as there is no middle element to read; 1 is a harmless
    // baseline for sampleScale.
    return choices.empty() ? 1 : choices[choices.size() / 2].size.width;
}

ModeCatalogue buildCatalogue(const DisplayWindow::Panel& panel, const ModeBrowserState& state) {
    ModeCatalogue cat;
    cat.mirrored = panel.mirrored;
    // A mirrored display leaves the other fields at their defaults, so `empty` stays none although
    // there are no rows.
    if (cat.mirrored) return cat;
    const bool favourites = state.filter == ModeFilter::favorites;
    // 1-3: every mode, filtered and searched, empty groups dropped.
    cat.allGroups = panel.resolutionGroups(false, true);
    for (const auto& g : cat.allGroups) {
        // The copy starts without a current mode and gets one only if the running mode itself
        // passes; otherwise a row could show a mode that the filter hides.
        ResolutionGroup kept{g.id, {}, std::nullopt, g.preferredRate};
        for (const auto& c : g.modes) {
            if (!passes(state.filter, c, panel)) continue;
            if (!state.search.empty() && !ModeSearch::matchesMode(modeSearchText(c), state.search)) continue;
            kept.modes.push_back(c);
            if (!kept.current && panel.isCurrent(c)) kept.current = c;
        }
        if (!kept.modes.empty()) cat.groups.push_back(std::move(kept));
    }
    // 4: the pending choice, when a shown choice carries it.
    if (state.selected)
        for (const auto& g : cat.groups) {
            auto it =
                std::ranges::find_if(g.modes, [&](const ModeChoice& c) { return c.id == *state.selected; });
            if (it != g.modes.end()) {
                cat.selectedChoice = *it;
                break;
            }
        }
    // 5-6: the strip of same-shaped sizes.
    const auto current = panel.currentMode();
    if (current) {
        std::vector<Rung> sizes;
        for (const auto& g : cat.allGroups)
            sizes.push_back(g.id);
        cat.stripSizes = ScalePreview::sizes(sizes, current->size);
    }
    cat.showStrip = cat.stripSizes.size() >= 2 && state.search.empty() && state.filter == ModeFilter::all;
    if (cat.showStrip) {
        for (const auto& size : cat.stripSizes) {
            // For each size the pending choice wins over the running mode, and that over the
            // preferred one.
            if (cat.selectedChoice && cat.selectedChoice->size == size)
                cat.stripChoices.push_back(*cat.selectedChoice);
            else if (const auto* c = groupOf(cat.allGroups, size))
                cat.stripChoices.push_back(*c);
        }
        // `current` is set here: stripSizes is filled only in the block that tests it, and the
        // strip needs two sizes.
        cat.stripActive = cat.selectedChoice ? cat.selectedChoice->size : current->size;
        // The strip needs two cells; a size without a group is left out.
        if (cat.stripChoices.size() < 2) cat.showStrip = false;
    }
    // The heading row.
    cat.refreshMenu = panel.refreshRates.size() >= 2;
    if (cat.showStrip || cat.refreshMenu) {
        cat.headingTitle = L(cat.showStrip ? "界面缩放" : "刷新率");
        cat.headingRateCaption = cat.showStrip && cat.refreshMenu;
    }
    cat.refreshDisabled = cat.selectedChoice && !panel.isCurrent(*cat.selectedChoice);
    // The favourite-modes row.
    if (state.filter == ModeFilter::all && state.search.empty() && !panel.favorites.empty())
        for (const auto& g : cat.allGroups)
            for (const auto& c : g.modes)
                if (panel.favorites.contains(c.id)) cat.favouriteChoices.push_back(c);
    // The toolbar's count and the list.
    cat.badge = int(cat.groups.size());
    // The favourites list has a row for each mode, so two sizes with 3 and 1 favourites count as
    // 4, not 2.
    if (favourites) {
        cat.badge = 0;
        for (const auto& g : cat.groups)
            cat.badge += int(g.modes.size());
    }
    if (cat.groups.empty()) {
        // A searched favourites list reports no match, since favourites may exist that the search
        // left out.
        cat.empty = favourites && state.search.empty() ? ModeCatalogue::Empty::favorites
                                                       : ModeCatalogue::Empty::noMatch;
        return cat;
    }
    cat.cap = state.compactRows ? kCompactCap : kCap;
    // The cap counts groups, not rows. Nine groups at a cap of 7 lay out 7 and leave a moreCount
    // of 2; expanded, all 9 are laid out with a collapse button. Under the favourites filter one
    // group can add several rows.
    const std::size_t laid = state.expandedList ? cat.groups.size() : std::min(cat.cap, cat.groups.size());
    for (std::size_t i = 0; i < laid; ++i) {
        const auto& g = cat.groups[i];
        if (favourites) {
            for (const auto& c : g.modes)
                cat.rows.push_back(
                    {c, {c}, modeRowFlags(c, panel, state.selected, state.expandedSize), i, false});
            continue;
        }
        const ModeChoice* main = nullptr;
        if (state.selected)
            for (const auto& c : g.modes)
                if (c.id == *state.selected) {
                    main = &c;
                    break;
                }
        // Without a pending mode in this group, the row stands for the running mode, else for the
        // preferred one.
        if (!main) main = g.current ? &*g.current : &g.preferred();
        CatalogueRow row{*main, g.modes, modeRowFlags(*main, panel, state.selected, state.expandedSize), i,
                         false};
        // A group with a single mode opens no panel, even when its size is the expanded one.
        row.variantsPanel = state.expandedSize == g.id && g.modes.size() > 1;
        cat.rows.push_back(std::move(row));
    }
    if (cat.groups.size() > cat.cap) {
        if (state.expandedList)
            cat.collapseButton = true;
        else
            cat.moreCount = int(cat.groups.size() - cat.cap);
    }
    return cat;
}

EmptyTexts emptyTexts(ModeCatalogue::Empty empty, const ModeBrowserState& state) {
    EmptyTexts texts;
    // The symbol follows the filter and the texts follow the reason, so a fruitless search among
    // favourites shows the star with the no-match lines.
    texts.symbol = state.filter == ModeFilter::favorites ? "star" : "magnifyingglass";
    if (empty == ModeCatalogue::Empty::favorites) {
        texts.headline = L("当前没有可用的收藏模式");
        texts.hint = L("在全部模式中点按星标，保存具体的尺寸与刷新率。");
    } else {
        texts.headline = L("没有匹配的显示模式");
        texts.hint = L("试试输入 1920×1080、60 Hz 或 Veluna。");
    }
    return texts;
}

} // namespace veluna
