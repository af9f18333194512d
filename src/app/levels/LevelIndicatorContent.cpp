/*
 * Maps the kind of level to its looked-up name and its symbol, and formats the stored value as a
 * percentage. The value is formatted as it stands, so whoever fills the struct has to keep it
 * within range, for which clampedLevel is there.
 */
#include "app/levels/LevelIndicatorContent.h"

#include <QLocale>

#include "app/console/NumberFormat.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

double LevelIndicatorContent::clampedLevel(double value) {
    // Negated because value < 0 would let NaN through to the line below, which would return it.
    if (!(value >= 0)) return 0;
    return value > 1 ? 1 : value;
}

std::string LevelIndicatorContent::kindName() const {
    switch (kind) {
    case LevelKind::brightness:
        return L("亮度");
    case LevelKind::volume:
        return L("音量");
    case LevelKind::contrast:
        return L("对比度");
    }
    return {};
}

const char* LevelIndicatorContent::symbol() const {
    switch (kind) {
    case LevelKind::brightness:
        return "sun.max.fill";
    case LevelKind::volume:
        return "speaker.wave.2.fill";
    case LevelKind::contrast:
        return "circle.lefthalf.filled";
    }
    return "";
}

std::string LevelIndicatorContent::percentText(const QLocale& locale) const {
    return formatPercent(value, locale);
}

} // namespace veluna
