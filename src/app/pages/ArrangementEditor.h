#pragma once
// The Arrangement page's editor as values. The user's proposal (a `PlacementDraft`) is the page's
// own until Apply sends one placement, so nothing moves while the user tries sides, alignments and
// nudges; everything the card shows and sends is worked out afresh from the shown display's
// snapshot, its reference and that proposal (`ArrangementView`).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/console/DisplaySelection.h"
#include "engine/model/PlacementDraft.h"

namespace veluna {

// What a proposal was made for. A proposal never outlives it: a new frame of the display, another
// reference, new frames of the references or a change of mirroring drops it.
struct ArrangementGeometry {
    Rect frame;
    std::optional<std::string> referenceKey;
    std::vector<Rect> referenceFrames;
    bool mirrored = false;
    static ArrangementGeometry of(const DisplayWindow::Panel& panel,
                                  const std::optional<DisplayWindow::Reference>& reference);
    bool operator==(const ArrangementGeometry&) const = default;
};

class ArrangementEditor {
public:
    static constexpr std::array<std::int64_t, 3> steps{1, 8, 32};

    // Drops the proposal when the geometry differs from the one of the last call.
    void follow(const ArrangementGeometry& geometry);
    void propose(const PlacementDraft& draft) { draft_ = draft; }
    void cancel() { draft_.reset(); }
    // One of `steps`; any other step is ignored.
    void setStep(std::int64_t step);
    const std::optional<PlacementDraft>& draft() const { return draft_; }
    std::int64_t step() const { return step_; }

private:
    std::optional<PlacementDraft> draft_;
    std::int64_t step_ = 8;
    std::optional<ArrangementGeometry> geometry_;
};

struct ArrangementView {
    enum class Body { editor, mirrored, noReference };
    enum class Status { overlap, preview, current, notFlush };

    struct SideChoice {
        DisplaySide side;
        PlacementDraft target; // the display centred on that side
        bool selected = false;
    };
    struct AlignmentChoice {
        PlacementDraft::Alignment alignment;
        std::string title;
        PlacementDraft target;
    };
    struct Nudge {
        DisplaySide direction; // the side whose arrow it shows
        PlacementDraft target;
        bool enabled = false;
        std::string label; // "Move Above by 8 points"
    };

    Body body = Body::noReference;
    std::optional<DisplayWindow::Reference> reference;
    bool picker = false;        // the reference picker is offered
    bool editorEnabled = false; // connected, not busy, no mode on trial
    DisplaySide side = DisplaySide::right;
    std::optional<PlacementDraft> current; // the effective proposal; none without a reference
    bool overlapping = false;
    bool changed = false; // a proposal whose frame differs from the display's
    bool vertical = false;
    std::vector<SideChoice> sides;
    std::vector<AlignmentChoice> alignments;
    std::array<std::optional<Nudge>, 2> nudges; // backward (up or left), forward
    Status status = Status::notFlush;
    std::string statusText;
    bool cancel = false; // a proposal exists
    bool apply = false;
    bool setMain = false, setMainEnabled = false;
    bool stopMirroring = false, stopMirroringEnabled = false;
    std::vector<ArrangementTile> tiles; // the shown display's tile at the proposed frame

    static ArrangementView of(const DisplaySelection& model, const DisplayWindow::Panel& panel,
                              const ArrangementEditor& editor);

    // What Apply sends; none while Apply is not enabled.
    std::optional<DisplayAction> applyAction() const;
    static DisplayAction setMainAction() { return {DisplayAction::Main{}}; }
    static DisplayAction stopMirroringAction() { return {DisplayAction::Mirror{0}}; }
    static DisplayAction displaySettingsAction() { return {DisplayAction::DisplaySettings{}}; }
};

// The looked-up name of a side ("Left", "Above").
std::string sideText(DisplaySide side);
// The side's arrow symbol.
const char* sideArrow(DisplaySide side);
// "8 pt": not looked up.
std::string stepTitle(std::int64_t step);

} // namespace veluna
