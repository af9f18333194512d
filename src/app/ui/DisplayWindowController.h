#pragma once
// The console's window controller: one per process, created by the controller on first use. It
// owns the console model, the resizable console window and the popover under the status item, and
// offers the controller its entry points (show, toggle the popover, the tools menu, the
// navigation items, the mode confirmation).
//
// A popover presentation carries a token and is checked again after short delays: it is
// re-presented up to three times while it is not visible, and then the console window takes its
// place. `show()` and the tools menu clear the token, so pending checks do nothing.

#include <memory>
#include <optional>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "app/console/DisplaySelection.h"
#include "app/controller/ControllerParts.h"
#include "app/desk/ScreenHost.h"
#include "veluna/platform/Scheduler.h"

class QMenu;
class QSettings;

namespace veluna {

class AnchorWatch;
class CompactDashboard;
class ConsoleContent;
class PaletteOverlay;
class ScreenMarker;

// Where the popover goes for a status item at `button` (global coordinates) on a screen whose
// usable area is `area`: under the item, its leading edge on the item's (the trailing edge in right
// to left), above the item when there is no room below, and always within the area sideways.
QRect popoverFrame(const QRect& button, const QSize& size, const QRect& area, bool rightToLeft);
// The tallest the popover may be there: 600, at most the area's height less 80, and never more than
// the room on the roomier side of the item, so that it never covers the item.
double popoverHeightLimit(const QRect& button, const QRect& area);

// A QObject, so that its menu actions, dialogs and delayed checks are tied to it and go with it.
class DisplayWindowController final : public QObject, public ConsoleWindow {
public:
    static constexpr const char* autosaveName = "DisplayControlWindow";
    static constexpr QSize contentSize{960, 780};
    static constexpr QSize minimumContentSize{750, 570};
    static constexpr double popoverWidth = 370;

    // `settings` keeps the window's frame (the application's settings).
    DisplayWindowController(Defaults& defaults, QSettings& settings, Scheduler& scheduler,
                            ConsoleOutlets outlets);
    ~DisplayWindowController() override;

    void show() override;
    // True when this call presents the popover, false when it closed it.
    bool togglePopover(QWidget* button);
    void showToolsMenu(QWidget* button);
    void addNavigation(QMenu* menu);
    const std::optional<DisplayWindow::ModeConfirmation>& confirmation() const override {
        return model_.confirmation();
    }
    void setModeConfirmation(const std::optional<DisplayWindow::ModeConfirmation>& confirmation) override;
    void revealModeConfirmation() override;
    std::map<std::string, DisplayIdentity> identities(const std::vector<std::string>& uuids) override {
        return model_.identities().resolve(uuids);
    }
    void setPanels(const std::vector<DisplayWindow::Panel>& panels) override {
        model_.applyIdentities(panels);
    }
    const std::vector<DisplayWindow::Panel>& panels() const override { return model_.panels(); }
    const std::string& selectedID() const override { return model_.selectedID(); }
    void setSelectedID(const std::string& uuid) override { model_.setSelectedID(uuid); }
    void publish(const State& state) override;
    void publishTogether(const std::function<void()>& apply) override { model_.publish(apply); }
    void chooseFile(const std::string& title, const std::vector<std::string>& extensions,
                    std::function<void(std::optional<std::filesystem::path>)> completion) override;
    // Shows identity markers on the screens through `host`; without it there is nothing to identify.
    void installMarker(ScreenHost& host, const platform::Screens* screens);
    ScreenMarker* marker() const { return marker_.get(); }
    ConsoleContent* content() const { return content_; }
    void quickActions();
    void openPage(int tag);

    // Grows the window to the minimum size, keeping its top-left corner (not in full screen).
    void enforceMinimumFrame();
    // The dashboard's height report; 0 or less counts as 1.
    void compactHeightReported(double height);

    DisplaySelection& model() { return model_; }
    QWidget* window() const { return window_; }
    QWidget* popover() const { return popover_; }
    bool popoverVisible() const;
    const std::optional<QUuid>& presentation() const { return presentation_; }
    std::optional<double> compactContentHeight() const { return compactContentHeight_; }
    double compactHeightLimit() const { return compactHeightLimit_; }

private:
    void presentPopover(QPointer<QWidget> button, QUuid token, int attempt);
    // A short while after presenting: shown, or try again, or show the window instead.
    void checkPresentation(QPointer<QWidget> button, QUuid token, int attempt);
    void applyHeightRule();
    QSize popoverSize() const;
    // The height limit, height and place of the popover beside its status item, for the item's
    // screen: on presenting, after a new height and whenever the item moves.
    void placePopover();
    void closePopover();
    void popoverWillClose();
    void saveFrame();

    DisplaySelection model_;
    QSettings& settings_;
    Scheduler& scheduler_;
    QWidget* window_ = nullptr;
    ConsoleContent* content_ = nullptr;
    QWidget* popover_ = nullptr;
    CompactDashboard* compact_ = nullptr;
    // The status item the popover is anchored to, watched for moves while the popover is shown.
    QPointer<QWidget> anchor_;
    AnchorWatch* anchorWatch_ = nullptr;
    PaletteOverlay* palette_ = nullptr;
    std::optional<double> compactContentHeight_;
    double compactHeightLimit_ = 600;
    std::optional<QUuid> presentation_;
    bool restoring_ = false;
    std::unique_ptr<ScreenMarker> marker_;
};

} // namespace veluna
