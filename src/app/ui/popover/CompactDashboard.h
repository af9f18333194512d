#pragma once
// The popover's content: the header with the global buttons (and the keep-or-revert bar while a
// mode waits for confirmation), then one scrolling column of a tile per display, group brightness,
// the arrangement preview with its placement row, and the global notice. It measures its header
// and column and reports their sum, rounded up, so that the popover can fit its content.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "app/console/CompactDashboardState.h"
#include "app/console/DisplaySelection.h"
#include "app/ui/popover/PopoverRows.h"

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace veluna {

class ArrangementPreview;
class CompactArrangementControls;
class CompactTile;
class ConfirmationBar;
class LanguageMenu;
class Notice;
class WorkspaceMenu;

class CompactDashboard : public QWidget {
public:
    static constexpr int kWidth = 370;
    using HeightReport = std::function<void(double)>;
    CompactDashboard(DisplaySelection& model, HeightReport onContentHeightChange, QWidget* parent = nullptr);
    void refresh();

    // The tile row's button of a display (tests click it).
    QWidget* tileButton(const std::string& uuid) const;
    bool tileExpanded(const std::string& uuid) const;
    const CompactDashboardState& state() const { return state_; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CompactTile;
    void tapped(const std::string& uuid, bool expanded);
    void measure();

    DisplaySelection& model_;
    HeightReport onContentHeightChange_;
    CompactDashboardState state_;
    QWidget* header_;
    LanguageMenu* language_;
    QToolButton* scenes_;
    QToolButton* refresh_;
    WorkspaceMenu* tools_;
    QToolButton* open_;
    ConfirmationBar* confirmation_;
    QScrollArea* scroll_;
    QWidget* column_;
    QLabel* empty_;
    QVBoxLayout* tiles_;
    std::vector<std::string> tileIDs_;
    std::vector<CompactTile*> tileViews_;
    ModelRow group_;
    QWidget* arrangement_;
    QLabel* arrangementTitle_;
    QToolButton* fine_;
    ArrangementPreview* preview_;
    CompactArrangementControls* placement_;
    Notice* notice_;
};

} // namespace veluna
