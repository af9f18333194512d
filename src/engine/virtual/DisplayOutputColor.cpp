/*
 * Chooses and sets the output signal format of external displays. Reading goes through formats,
 * which checks the library's answer and turns it into a list with an optional active entry; the
 * choosing functions then work on that list alone. Changes are made inside a display
 * configuration, and each one that is begun ends by being completed or cancelled. No state is kept
 * between calls, so callers that want a format back later must hold the value from current and
 * hand it to restore.
 */
#include "engine/virtual/DisplayOutputColor.h"

#include <algorithm>

namespace veluna::DisplayOutputColor {

using platform::ConfigureOption;
using platform::kErrorSuccess;

namespace {
bool depthInRange(const Format& f) {
    return f.bitDepth >= 8 && f.bitDepth <= 16;
}

// The strict comparison keeps the earliest of equally deep formats: depths 8, 10, 10, 12 give the
// 12, and without the 12 the first 10. Depths outside 8 to 16 are passed over even when nothing
// else matches.
template <class Pred> std::optional<Format> deepest(std::span<const Format> in, Pred pred) {
    const Format* best = nullptr;
    for (const auto& f : in)
        if (depthInRange(f) && pred(f) && (!best || f.bitDepth > best->bitDepth)) best = &f;
    if (!best) return std::nullopt;
    return *best;
}
} // namespace

std::optional<Format> Format::bestFullRangeRGB(std::span<const Format> in, std::uint32_t matching) {
    return deepest(in, [&](const Format& f) { return f.isFullRangeRGB() && f.transferFunction == matching; });
}

// The transfer function is kept in each of the three steps, so an HDR format is not swapped for an
// SDR one. Depth may fall: a 10-bit limited-range format gives way to 8-bit full-range RGB when
// that is the deepest one offered.
std::optional<Format> Format::preferred(std::span<const Format> in, const Format& p) {
    if (auto best = bestFullRangeRGB(in, p.transferFunction)) return best;
    if (std::find(in.begin(), in.end(), p) != in.end()) return p;
    return deepest(in, [&](const Format& f) {
        return f.range == p.range && f.transferFunction == p.transferFunction &&
               f.pixelEncoding == p.pixelEncoding;
    });
}

std::optional<Formats> formats(const platform::Platform& system, DisplayID on,
                               const platform::DisplayMode& mode) {
    if (!system.outputFormats || !system.displays->isOnline(on) || system.displays->isBuiltin(on))
        return std::nullopt;
    // The count is bounded before it is passed on as the size of the list to fetch.
    auto count = system.outputFormats->outputModeCount(on, mode.ioDisplayModeID);
    if (!count || *count < 1 || *count > maxFormats) return std::nullopt;
    auto modes = system.outputFormats->outputModes(on, mode.ioDisplayModeID, *count);
    if (!modes) return std::nullopt;
    auto written = std::ssize(modes->formats);
    // Fewer formats than announced are accepted, but none, or more than were asked for, voids the
    // answer.
    if (written < 1 || written > *count) return std::nullopt;
    Formats out;
    for (const auto& f : modes->formats)
        out.list.push_back(Format::from(f));
    // An active index outside the list leaves active empty while the list stays usable, so callers
    // must test active separately.
    if (modes->activeIndex >= 0 && modes->activeIndex < written)
        out.active = out.list[std::size_t(modes->activeIndex)];
    return out;
}

std::optional<Format> current(const platform::Platform& system, DisplayID on) {
    auto mode = system.displays->currentMode(on);
    if (!mode) return std::nullopt;
    auto list = formats(system, on, *mode);
    if (!list) return std::nullopt;
    return list->active;
}

bool apply(const platform::Platform& system, const Format& format, DisplayID on) {
    auto& displays = *system.displays;
    auto config = displays.beginConfiguration();
    if (!config) return false;
    if (!system.outputFormats) {
        displays.cancelConfiguration(*config);
        return false;
    }
    if (system.outputFormats->configureOutputMode(*config, on, format.value()) != kErrorSuccess) {
        displays.cancelConfiguration(*config);
        return false;
    }
    return displays.completeConfiguration(*config, ConfigureOption::forAppOnly) == kErrorSuccess;
}

bool setMode(const platform::Platform& system, const platform::DisplayMode& mode, DisplayID on,
             DisplayID outputOn) {
    auto& displays = *system.displays;
    // The formats must be those of the mode the output will have after the change. For the display
    // itself that is the new mode; a separate output display keeps its current one.
    std::optional<platform::DisplayMode> offeredMode =
        on == outputOn ? std::optional(mode) : displays.currentMode(outputOn);
    // The old format is read before the configuration begins, since afterwards the active format
    // may already be another.
    std::optional<Format> before;
    if (auto outputMode = displays.currentMode(outputOn))
        if (auto list = formats(system, outputOn, *outputMode)) before = list->active;

    auto config = displays.beginConfiguration();
    if (!config) return false;
    if (displays.configureDisplayWithDisplayMode(*config, on, mode) != kErrorSuccess) {
        displays.cancelConfiguration(*config);
        return false;
    }
    // Keeping the format is optional: a failure to read, choose or configure it leaves formatAdded
    // false and the mode change still goes ahead.
    bool formatAdded = false;
    if (before && offeredMode)
        if (auto list = formats(system, outputOn, *offeredMode))
            if (auto chosen = Format::preferred(list->list, *before); chosen && system.outputFormats)
                formatAdded = system.outputFormats->configureOutputMode(*config, outputOn, chosen->value()) ==
                              kErrorSuccess;
    if (displays.completeConfiguration(*config, ConfigureOption::forAppOnly) == kErrorSuccess) return true;
    // Without a format in the configuration a retry would only repeat the same request, so the
    // failure is final.
    if (!formatAdded) return false;

    // The combined change failed: the mode change must not depend on the format change.
    auto retry = displays.beginConfiguration();
    if (!retry) return false;
    if (displays.configureDisplayWithDisplayMode(*retry, on, mode) != kErrorSuccess) {
        displays.cancelConfiguration(*retry);
        return false;
    }
    return displays.completeConfiguration(*retry, ConfigureOption::forAppOnly) == kErrorSuccess;
}

Result preferFullRangeRGB(const platform::Platform& system, DisplayID on) {
    auto mode = system.displays->currentMode(on);
    if (!mode) return Result::unavailable;
    auto list = formats(system, on, *mode);
    if (!list || !list->active) return Result::unavailable;
    auto best = Format::bestFullRangeRGB(list->list, list->active->transferFunction);
    if (!best) return Result::systemDefault;
    // Already the best choice, so no configuration is started.
    if (*best == *list->active) return Result::fullRangeRGB;
    if (!apply(system, *best, on)) return Result::systemDefault;
    // A successful apply does not prove that the format took effect, so mode and formats are read
    // again and the active one is compared with the choice.
    auto after = system.displays->currentMode(on);
    if (!after) return Result::systemDefault;
    auto again = formats(system, on, *after);
    if (!again) return Result::systemDefault;
    return again->active == best ? Result::fullRangeRGB : Result::systemDefault;
}

void restore(const platform::Platform& system, const std::optional<Format>& format, DisplayID on) {
    if (!format) return;
    auto mode = system.displays->currentMode(on);
    if (!mode) return;
    auto list = formats(system, on, *mode);
    if (!list || list->active == format) return;
    // The format may have been remembered under another mode, so it is applied only if the current
    // mode lists it.
    if (std::find(list->list.begin(), list->list.end(), *format) == list->list.end()) return;
    apply(system, *format, on);
}

} // namespace veluna::DisplayOutputColor
