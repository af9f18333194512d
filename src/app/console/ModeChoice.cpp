/*
 * Builds the list of modes a panel offers. Native modes and virtual sizes both become ModeChoice
 * values that carry the action selecting them; resolutionGroups gathers these by size, orders each
 * group by scaling and rate, then orders the groups. currentMode feeds that list as well as
 * isCurrent and renderScale, so they agree on what is current. ResolutionGroup::preferred depends
 * on the order left inside a group.
 */
#include "app/console/ModeChoice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "app/console/DisplayWindow.h"
#include "app/console/NumberFormat.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"
#include "engine/model/ModeSelection.h"

namespace veluna {

namespace {

constexpr double kSameRate = 0.025;

// Absorbs small differences in reported rates: 59.94 and 59.95 match, while 59.94 and 60 stay
// distinct.
bool sameRate(double a, double b) {
    return std::abs(a - b) < kSameRate;
}

} // namespace

std::string rateLabel(double rate, const QLocale& locale) {
    // Written as a negation so that NaN also lands here.
    if (!(rate > 0)) return L("自动");
    return formatDecimal(rate, 2, locale) + " Hz";
}

std::optional<ModeChoice::Scaling> ModeChoice::scalingFromRaw(int raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<Scaling>(raw);
}

std::string scalingText(ModeChoice::Scaling scaling) {
    switch (scaling) {
    case ModeChoice::Scaling::nativeHiDPI:
        return L("原生 Veluna");
    case ModeChoice::Scaling::virtualHiDPI:
        return L("虚拟 Veluna");
    case ModeChoice::Scaling::standard:
        break;
    }
    return L("标准");
}

// A mode with more pixels than points across is HiDPI: width 1920 on pixelWidth 3840 gives
// nativeHiDPI, 1920 on 1920 gives standard.
ModeChoice ModeChoice::native(const platform::DisplayMode& mode) {
    return {FavoriteMode::native(ModeSignature::from(mode)), Rung{mode.width, mode.height}, mode.refreshRate,
            mode.width < mode.pixelWidth ? Scaling::nativeHiDPI : Scaling::standard,
            DisplayAction{DisplayAction::Mode{mode}}};
}

// rate is what the choice displays and compares; refresh is what its action asks for, and may be
// none.
ModeChoice ModeChoice::virtualSize(const Rung& rung, double rate, std::optional<double> refresh) {
    return {FavoriteMode::virtualSize(rung), rung, rate, Scaling::virtualHiDPI,
            DisplayAction{DisplayAction::Scaling{rung, refresh}}};
}

std::string ModeChoice::detail() const {
    return scalingText(scaling) + " · " + rateLabel(rate);
}

std::string ModeChoice::variantLabel() const {
    // A virtual size has no signature, hence no pixel size to add.
    const auto* s = id.signature();
    if (!s) return detail();
    return L("%@ · 渲染 %@ × %@", detail(), std::to_string(s->pixelWidth), std::to_string(s->pixelHeight));
}

const ModeChoice& ResolutionGroup::preferred() const {
    // Needs a non-empty group. The first mode has the best scaling, and the search below stays
    // within that scaling: with HiDPI at 120 and 60 and a preferred 60, the 60 is returned.
    const auto& first = modes.front();
    if (!preferredRate) return first;
    for (const auto& m : modes)
        if (m.scaling == first.scaling && sameRate(m.rate, *preferredRate)) return m;
    return first;
}

// ---- The snapshot's members ----

std::optional<ModeChoice> DisplayWindow::Panel::currentMode() const {
    if (!mode) return std::nullopt;
    // A rung takes precedence over the native mode, so the current size is then the rung's and
    // only the rate comes from the mode.
    if (currentRung) return ModeChoice::virtualSize(*currentRung, mode->refreshRate, std::nullopt);
    return ModeChoice::native(*mode);
}

bool DisplayWindow::Panel::isCurrent(const ModeChoice& choice) const {
    auto current = currentMode();
    return current && choice.id == current->id && sameRate(choice.rate, current->rate);
}

std::vector<ResolutionGroup> DisplayWindow::Panel::resolutionGroups(bool favoritesOnly, bool allRates) const {
    std::vector<ModeInfo> infos;
    infos.reserve(nativeModes.size());
    // Each info keeps its position in nativeModes, which leads back to the full mode after the
    // filtering below.
    for (std::size_t i = 0; i < nativeModes.size(); ++i)
        infos.push_back(Displays::modeInfo(nativeModes[i], static_cast<std::int64_t>(i)));
    if (!allRates) {
        // The two kinds are reduced separately, so a size keeps its Veluna mode even when another
        // mode of that size is faster.
        std::vector<ModeInfo> veluna, others;
        for (const auto& m : infos)
            (m.isVeluna() ? veluna : others).push_back(m);
        infos = ModeSelection::fastestModesByResolution(veluna);
        auto rest = ModeSelection::fastestModesByResolution(others);
        infos.insert(infos.end(), rest.begin(), rest.end());
    }

    std::vector<ModeChoice> choices;
    choices.reserve(infos.size() + rungs.size());
    for (const auto& m : infos)
        choices.push_back(ModeChoice::native(nativeModes[static_cast<std::size_t>(m.index)]));
    const std::optional<double> refresh =
        virtualRefreshRate > 0 ? std::optional(virtualRefreshRate) : std::nullopt;
    for (const auto& r : rungs)
        choices.push_back(ModeChoice::virtualSize(r, virtualRefreshRate, refresh));
    if (favoritesOnly) std::erase_if(choices, [&](const ModeChoice& c) { return !favorites.contains(c.id); });

    auto current = currentMode();
    // Without this, a current mode that is no favourite would be added back to the filtered list.
    if (current && favoritesOnly && !favorites.contains(current->id)) current.reset();

    // Groups in the order their size first appears; the sort below fixes the final order.
    std::vector<std::pair<Rung, std::vector<ModeChoice>>> groups;
    std::unordered_map<Rung, std::size_t> where;
    // The returned reference points into groups and can dangle once another size is added, so use
    // it before the next call.
    auto groupOf = [&](const Rung& size) -> std::vector<ModeChoice>& {
        auto [it, added] = where.try_emplace(size, groups.size());
        if (added) groups.emplace_back(size, std::vector<ModeChoice>{});
        return groups[it->second].second;
    };
    for (auto& c : choices)
        groupOf(c.size).push_back(std::move(c));
    if (current) {
        // With all rates listed, entries sharing the current id give way to the current choice
        // itself. Otherwise it is added only when its size has no group yet; an existing group
        // just records it in its current field.
        if (allRates) {
            auto& g = groupOf(current->size);
            std::erase_if(g, [&](const ModeChoice& c) { return c.id == current->id; });
            g.push_back(*current);
        } else if (!where.contains(current->size)) {
            groupOf(current->size).push_back(*current);
        }
    }

    std::vector<ResolutionGroup> out;
    out.reserve(groups.size());
    for (auto& [size, modes] : groups) {
        // Scaling outranks rate: nativeHiDPI at 60 Hz comes before standard at 144 Hz. preferred
        // relies on this order.
        std::ranges::stable_sort(modes, [](const ModeChoice& a, const ModeChoice& b) {
            if (a.scaling != b.scaling) return a.scaling < b.scaling;
            return a.rate > b.rate;
        });
        ResolutionGroup g{size, std::move(modes), std::nullopt, std::nullopt};
        if (current) {
            if (current->size == size) g.current = current;
            // Set on every group, not just the current one, so that preferred can keep the present
            // rate when the size changes.
            g.preferredRate = current->rate;
        }
        out.push_back(std::move(g));
    }
    // At most one group holds the current mode, and it leads. The rest compare width before
    // height, so 2560 × 1440 precedes 1920 × 1200.
    std::ranges::stable_sort(out, [](const ResolutionGroup& a, const ResolutionGroup& b) {
        if (a.current.has_value() != b.current.has_value()) return a.current.has_value();
        return std::pair(a.id.width, a.id.height) > std::pair(b.id.width, b.id.height);
    });
    return out;
}

std::string DisplayWindow::Panel::renderScale() const {
    auto current = currentMode();
    // A current choice implies that mode is set, which makes the dereference below valid; the
    // width test prevents a division by zero. With 3840 pixels over a width of 1920 the scale is
    // 2.
    if (!current || current->size.width <= 0) return "\u2014";
    return formatDecimal(double(mode->pixelWidth) / double(current->size.width), 2, QLocale::system()) +
           "\u00D7";
}

std::string DisplayWindow::Panel::status() const {
    // Built-in is tested before virtual, so a panel flagged as both reads as built-in.
    std::string out = builtIn ? L("内置") : isVirtual ? L("虚拟") : L("外接");
    if (!connected) out += " · " + L("已关闭");
    if (main) out += " · " + L("主显示器");
    if (mirrored) out += " · " + L("系统镜像");
    return out;
}

} // namespace veluna
