/*
 * Applies the identity editor's controls to the draft and words the hint shown for it. The
 * automatic flag links them: pick clears it, assignAutomatically and reset set it, and hint reads
 * it before looking at the artworks in use.
 */
#include "app/console/IdentityDraft.h"

#include "engine/model/AppLanguage.h"

namespace veluna {

std::optional<DisplayArt> IdentityDraft::firstUnused() const {
    for (DisplayArt art : DisplayArt::allCases())
        if (!used.contains(art)) return art;
    return std::nullopt;
}

void IdentityDraft::pick(DisplayArt art) {
    identity.artwork = art;
    identity.automatic = false;
}

void IdentityDraft::assignAutomatically() {
    identity.automatic = true;
    if (auto art = firstUnused()) identity.artwork = *art;
}

void IdentityDraft::reset() {
    identity = DisplayIdentity{
        .nickname = {}, .artwork = firstUnused().value_or(DisplayArt::silk), .automatic = true};
}

IdentityDraft::Hint IdentityDraft::hint() const {
    // Checked first, so an automatic artwork that another display also shows still gets the
    // automatic hint.
    if (identity.automatic) return Hint::automatic;
    if (used.contains(identity.artwork)) return Hint::used;
    return Hint::onlyHere;
}

std::string IdentityDraft::text(Hint hint) {
    switch (hint) {
    case Hint::automatic:
        return L("自动为不同显示器分配图案，仅在 Veluna 内显示。");
    case Hint::used:
        return L("其他显示器正在使用这款图案。");
    case Hint::onlyHere:
        break;
    }
    return L("仅在 Veluna 内显示，不会更改桌面壁纸。");
}

std::optional<std::string> IdentityDraft::cutNickname(const std::string& committed) {
    std::string cut = DisplayIdentities::firstCharacters(committed, DisplayIdentities::nicknameLimit);
    // The limit counts characters but sizes are bytes; a prefix as long as the whole text means
    // nothing was cut.
    if (cut.size() == committed.size()) return std::nullopt;
    return cut;
}

} // namespace veluna
