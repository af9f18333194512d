#pragma once
// What the identity editor decides, without any widget: the identity being edited (the sheet's
// draft) and what each of its controls does to it. Only Done hands the draft back; everything here
// changes the draft alone.

#include <optional>
#include <set>
#include <string>

#include "engine/model/DisplayIdentity.h"

namespace veluna {

struct IdentityDraft {
    // Which line the editor shows under the artworks.
    enum class Hint : unsigned char { automatic, used, onlyHere };

    DisplayIdentity identity;
    std::set<DisplayArt::Value> used; // the artworks the other displays show

    // A tile: this artwork, chosen by the user.
    void pick(DisplayArt art);
    // "Assign Automatically": automatic again, with the first artwork no other display uses (the
    // artwork stays when every one is in use).
    void assignAutomatically();
    // "Reset": no nickname, automatic, the first artwork no other display uses (silk when every one
    // is in use).
    void reset();
    bool canAssignAutomatically() const { return !identity.automatic; }

    Hint hint() const;
    // The hint's text in the interface language.
    static std::string text(Hint hint);

    // The nickname as committed to the field (never text still being composed by an input method),
    // cut to its first 24 characters as a person counts them; none when it needs no cut.
    static std::optional<std::string> cutNickname(const std::string& committed);

private:
    std::optional<DisplayArt> firstUnused() const;
};

} // namespace veluna
