/*
 * Works out the whole arrangement card from a panel, the reference the model picks and the
 * proposal held by the editor. The geometry is a snapshot of what a proposal depends on. The
 * editor must follow the new geometry before the view is built, or a proposal made for an older
 * layout would still be shown. The view holds no link back to the editor, so it has to be built
 * again after each change.
 */
#include "app/pages/ArrangementEditor.h"

#include <algorithm>
#include <limits>

#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
std::int64_t shifted(std::int64_t offset, std::int64_t by) {
    std::int64_t out = 0;
    // A sum beyond 64 bits stops at the limit in the direction of the step, as plain signed
    // overflow would be undefined: the maximum plus 8 stays the maximum.
    if (__builtin_add_overflow(offset, by, &out))
        return by > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}
} // namespace

std::string sideText(DisplaySide side) {
    static constexpr const char* names[] = {"左侧", "右侧", "上方", "下方"};
    // The names have to stand in the order of the numbers value() returns, since these index the
    // table.
    return L(names[side.value()]);
}

const char* sideArrow(DisplaySide side) {
    static constexpr const char* arrows[] = {"arrow.left", "arrow.right", "arrow.up", "arrow.down"};
    return arrows[side.value()];
}

std::string stepTitle(std::int64_t step) {
    return std::to_string(step) + " pt";
}

ArrangementGeometry ArrangementGeometry::of(const DisplayWindow::Panel& panel,
                                            const std::optional<DisplayWindow::Reference>& reference) {
    ArrangementGeometry geometry;
    geometry.frame = panel.frame;
    if (reference) geometry.referenceKey = reference->key;
    // Frames are later compared position by position, so the same references in another order also
    // count as a new geometry.
    for (const auto& r : panel.references)
        geometry.referenceFrames.push_back(r.frame);
    geometry.mirrored = panel.mirrored;
    return geometry;
}

void ArrangementEditor::follow(const ArrangementGeometry& geometry) {
    // The first call has nothing to compare with and leaves an existing proposal alone.
    if (geometry_ && *geometry_ != geometry) draft_.reset();
    geometry_ = geometry;
}

void ArrangementEditor::setStep(std::int64_t step) {
    if (std::ranges::find(steps, step) != steps.end()) step_ = step;
}

ArrangementView ArrangementView::of(const DisplaySelection& model, const DisplayWindow::Panel& panel,
                                    const ArrangementEditor& editor) {
    ArrangementView view;
    view.reference = model.arrangementReference(panel);
    const auto& draft = editor.draft();
    // Mirroring is tested first, so a mirrored display shows that state even when a reference
    // exists.
    view.body = panel.mirrored ? Body::mirrored : view.reference ? Body::editor : Body::noReference;
    view.picker = view.body == Body::editor;
    view.editorEnabled = panel.connected && !panel.pending && !model.confirmation();
    view.cancel = draft.has_value();
    // A proposal that lands on the display's present frame can be cancelled but not applied.
    view.changed = draft && draft->frame != panel.frame;

    view.tiles = model.arrangementTiles();
    if (draft)
        for (auto& tile : view.tiles)
            if (tile.id == panel.display.uuid) tile.frame = draft->frame;

    view.setMain = !panel.main && !panel.mirrored;
    // An open proposal that differs from the present frame blocks this until it is cancelled or
    // applied.
    view.setMainEnabled = panel.connected && !panel.pending && !view.changed;
    view.stopMirroring = panel.mirrored && panel.mirrorSource != 0;
    view.stopMirroringEnabled = panel.connected && !panel.pending;

    // Without a reference the fields below keep their defaults: no current placement, empty lists,
    // an empty status text and apply false.
    if (!view.reference) return view;
    const Rect& beside = view.reference->frame;
    const Size size = panel.frame.size;
    view.side = draft ? draft->side : DisplaySide(panel.frame, beside);
    // Without a proposal, the present position is expressed as a side and an offset from the
    // reference. The frame built from them can differ from the display's own, which is what the
    // last status branch detects.
    view.current =
        draft ? *draft
              : PlacementDraft(view.side, size, beside, view.side.offset(panel.frame.origin, beside));
    const PlacementDraft& current = *view.current;
    std::vector<Rect> frames;
    for (const auto& r : panel.references)
        frames.push_back(r.frame);
    view.overlapping = current.overlaps(frames);
    view.vertical = !view.side.offsetRunsAlongX();

    for (auto side : DisplaySide::allCases())
        view.sides.push_back({side, PlacementDraft(side, size, beside, std::nullopt), side == view.side});
    using A = PlacementDraft::Alignment;
    // With the offset running along y, start and end are top and bottom; along x they are left and
    // right.
    view.alignments = {
        {A::start, L(view.vertical ? "顶部" : "左侧"), current.aligned(A::start, beside)},
        {A::center, L("居中"), current.aligned(A::center, beside)},
        {A::end, L(view.vertical ? "底部" : "右侧"), current.aligned(A::end, beside)},
    };
    const std::int64_t step = editor.step();
    const DisplaySide backward = view.vertical ? DisplaySide::above : DisplaySide::left;
    const DisplaySide forward = view.vertical ? DisplaySide::below : DisplaySide::right;
    int i = 0;
    // The order of the pairs fixes the slots: backward goes to nudges[0], forward to nudges[1].
    for (auto [direction, by] : {std::pair{backward, -step}, std::pair{forward, step}}) {
        // From an offset of 100 with a step of 8 the targets are at 92 and 108. A target equal to
        // the current placement would move nothing, so that nudge is disabled.
        PlacementDraft target(view.side, size, beside, shifted(current.offset, by));
        view.nudges[std::size_t(i++)] = Nudge{direction, target, view.editorEnabled && !(target == current),
                                              L("向%@移动 %@ 点", sideText(direction), step)};
    }

    const std::string axis = L(view.vertical ? "垂直" : "水平");
    // Overlap is reported only for a changed proposal. A display that already overlaps and has not
    // been moved falls through to the last two branches.
    if (view.changed && view.overlapping) {
        view.status = Status::overlap;
        view.statusText = L("与其他屏幕重叠，请调整位置");
    } else if (view.changed) {
        view.status = Status::preview;
        view.statusText = L("%@ · %@偏移 %@ pt", L("预览"), axis, current.offset);
    } else if (current.frame == panel.frame) {
        view.status = Status::current;
        view.statusText = L("%@ · %@偏移 %@ pt", L("当前"), axis, current.offset);
    } else {
        view.status = Status::notFlush;
        view.statusText = L("选择方向以贴合参照屏");
    }
    // The body is tested as well because a mirrored display with a reference gets this far.
    view.apply = view.body == Body::editor && view.editorEnabled && view.changed && !view.overlapping;
    return view;
}

std::optional<DisplayAction> ArrangementView::applyAction() const {
    // The optionals are tested along with apply, as the fields are public and can be set
    // independently.
    if (!apply || !reference || !current) return std::nullopt;
    return DisplayAction{DisplayAction::Place{side, reference->key, current->offset}};
}

} // namespace veluna
