#pragma once
// The keys under which whole arrangements are stored, which stored origins to re-apply, and the
// origins worth persisting. Maps are keyed by display UUID text.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/model/DisplayOrigin.h"
#include "engine/model/Geometry.h"

namespace veluna::Arrangement {

using Origins = std::map<std::string, DisplayOrigin>;

// The UUIDs in code-point order joined by ",": the key of exactly this set of displays.
std::string topologyKey(const std::set<std::string>& uuids);

// "UUID:WIDTHxHEIGHT" per display, sorted and joined by ","; keys an arrangement by its displays and
// their sizes. Nothing for fewer than two displays or a frame that is empty or not whole points.
std::optional<std::string> rememberedKey(const std::map<std::string, Rect>& frames);

// The saved origins that differ from the current ones, when the saved set is exactly the current
// set of at least two displays and one saved display sits at (0, 0); otherwise nothing to move.
Origins restoreMoves(const Origins& current, const Origins& saved);

// The origins without the excluded displays; nothing when fewer than two remain.
std::optional<Origins> snapshot(const Origins& of, const std::set<std::string>& excluding);

} // namespace veluna::Arrangement
