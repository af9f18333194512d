/*
 * Keeps the latest level of a running drag in draft_, filled by changed while editing_ is set and
 * emptied when the drag ends or the slider disappears, so the closing level is handed out only
 * once.
 */
#include "app/levels/LevelDrag.h"

#include <utility>

namespace veluna {

LevelDrag::Send LevelDrag::changed(double level) {
    if (editing_) draft_ = level;
    return {level, !editing_};
}

std::optional<LevelDrag::Send> LevelDrag::setEditing(bool editing) {
    editing_ = editing;
    if (editing || !draft_) return std::nullopt;
    return Send{*std::exchange(draft_, std::nullopt), true};
}

std::optional<double> LevelDrag::disappeared() {
    editing_ = false;
    return std::exchange(draft_, std::nullopt);
}

} // namespace veluna
