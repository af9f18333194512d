#pragma once
// The Arrangement page's card for the shown display: the reference picker, the preview of the
// desktop with the proposal in it, the editor (side, alignment, step and nudges, the status with
// Cancel and Apply) and the action row (Set as Main Display, Stop Mirroring, Display Settings…).
// The proposal is the card's own until Apply sends one placement; every decision is
// `ArrangementView`'s, and a publish updates the card in place.

#include <array>
#include <vector>

#include "app/console/DisplaySelection.h"
#include "app/pages/ArrangementEditor.h"
#include "app/ui/SharedViews.h"

class QComboBox;
class QLabel;
class QPushButton;
class QShortcut;
class QToolButton;
class QVariantAnimation;

namespace veluna {

class ArrangementPreview;
class SideButton;

class ArrangementControls : public Card {
public:
    static constexpr int kPreviewHeight = 200;
    // The preview's spring: response 0.32 s, damping fraction 0.9.
    static constexpr double springResponse = 0.32, springDamping = 0.9;
    static constexpr int springMilliseconds = 450;

    ArrangementControls(DisplaySelection& model, const DisplayWindow::Panel& panel,
                        QWidget* parent = nullptr);
    // The display's new snapshot; the model's references, tiles and confirmation are read afresh.
    void setPanel(const DisplayWindow::Panel& panel);

    const ArrangementEditor& editor() const { return editor_; }
    const ArrangementView& view() const { return view_; }
    ArrangementPreview* preview() const { return preview_; }
    // The spring's position at `t` seconds into a change (0 at the start, about 1 once settled).
    static double spring(double t);

private:
    void refresh();
    void propose(const PlacementDraft& draft);
    void showTiles(bool animate);

    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    ArrangementEditor editor_;
    ArrangementView view_;
    std::optional<PlacementDraft> shownDraft_; // the proposal the preview last showed

    SectionTitle* title_;
    QLabel* pickerLabel_;
    QComboBox* picker_;
    ArrangementPreview* preview_;
    QVariantAnimation* animation_;
    Rect springFrom_, springTo_;
    QWidget* editorBox_;
    std::array<SideButton*, 4> sides_{};
    QLabel* alignmentLabel_;
    std::array<QPushButton*, 3> alignments_{};
    QLabel* stepLabel_;
    QComboBox* stepPicker_;
    std::array<QToolButton*, 2> nudges_{};
    QWidget* overlap_;
    QLabel* overlapText_;
    QLabel* status_;
    QPushButton* cancel_;
    QShortcut* escape_;
    QPushButton* apply_;
    QWidget* note_;
    QLabel* noteText_;
    QPushButton* setMain_;
    QPushButton* stopMirroring_;
    QPushButton* settings_;
};

} // namespace veluna
