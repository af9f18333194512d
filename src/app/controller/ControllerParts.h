#pragma once
// The pieces of the application the controller calls but does not own the logic of: the status
// item with the application menu, the console window, the live preview, the test-pattern window,
// the system's display panel and the system's volume and colour toggles.
// Each is a small interface so that the controller can be driven and observed without widgets.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/console/CheckPattern.h"
#include "app/console/DisplayAction.h"
#include "app/console/DisplayWindow.h"
#include "app/console/PreviewStyle.h"
#include "app/console/WorkspaceAction.h"
#include "app/hardware/SystemColor.h"

namespace veluna {

// The menu-bar status item and the application menu.
class StatusMenu {
public:
    virtual ~StatusMenu() = default;
    // Creates the status item (square length) with the controller's click action on it.
    virtual void createStatusItem() = 0;
    virtual void updateStatusItem(const std::vector<DisplayWindow::Panel>& panels) = 0;
    virtual void installMainMenu() = 0;
};

// The two outlets the console sends every intent through.
struct ConsoleOutlets {
    std::function<void(const PhysicalDisplay&, const DisplayAction&)> action;
    std::function<void(const WorkspaceAction&)> workspace;
};

// The console window with its model: what the controller publishes and what the model owns.
class ConsoleWindow {
public:
    // The application-wide values published with the panels.
    struct State {
        std::optional<double> volume; // 0...1; none: the output has no system volume
        bool preview = false;         // a live preview runs or is opening
        bool creating = false;        // a free-standing virtual display is being created
        bool login = false;           // Veluna starts at login
        std::map<SystemColor, bool> colors;
        std::optional<std::string> notice;
        bool operator==(const State&) const = default;
    };

    virtual ~ConsoleWindow() = default;
    virtual void show() = 0;
    // The pending keep-or-revert confirmation the console shows (none: no bar).
    virtual const std::optional<DisplayWindow::ModeConfirmation>& confirmation() const = 0;
    virtual void setModeConfirmation(const std::optional<DisplayWindow::ModeConfirmation>& confirmation) = 0;
    // Brings the confirmation bar into view (opens the window or the popover that shows it).
    virtual void revealModeConfirmation() = 0;
    // The identities of the displays, in this order (automatic artworks are handed out in it).
    virtual std::map<std::string, DisplayIdentity> identities(const std::vector<std::string>& uuids) = 0;
    virtual void setPanels(const std::vector<DisplayWindow::Panel>& panels) = 0;
    virtual const std::vector<DisplayWindow::Panel>& panels() const = 0;
    virtual const std::string& selectedID() const = 0;
    virtual void setSelectedID(const std::string& uuid) = 0;
    virtual void publish(const State& state) = 0;
    // Runs `apply`; everything it publishes reaches the views as one notification once it returns.
    virtual void publishTogether(const std::function<void()>& apply) { apply(); }
    // Lets the user pick a file with one of the extensions (a panel that does not block); the
    // completion runs on the main thread with the file, or none when the user cancelled.
    virtual void chooseFile(const std::string& title, const std::vector<std::string>& extensions,
                            std::function<void(std::optional<std::filesystem::path>)> completion) = 0;
};

// The live preview of one display on another (one instance, owned by the controller).
class ScreenPreview {
public:
    using StopHandler = std::function<void(const std::optional<std::string>& message)>;
    virtual ~ScreenPreview() = default;
    // Shows the picture of `source` in the style; `onStop` runs once when it ends, with a text to
    // show or none.
    virtual void open(DisplayID source, const std::string& title, PreviewStyle style, StopHandler onStop) = 0;
    // A stream exists or one is opening.
    virtual bool active() const = 0;
    // Stops the capture, closes the window and calls the stop handler once with the text; nothing
    // when no preview was started.
    virtual void finish(const std::optional<std::string>& message) = 0;
    // Follows the destination screen of a full-screen preview; finishes it when that screen is gone.
    virtual void updateDestination() = 0;
    // Sets an open preview window's title to its producer's text in the current language.
    virtual void retitle() = 0;
};

// The full-screen test-pattern window.
class ScreenCheck {
public:
    virtual ~ScreenCheck() = default;
    // Fills the frame of screen `screen` with the pattern, hides the cursor until the mouse moves,
    // and comes to the front as the key window; a test already showing moves there.
    virtual void run(DisplayID screen, const Rect& frame, CheckPattern pattern) = 0;
};

// What the system's display panel says of a display.
struct NativePanelDetails {
    std::optional<std::string> name;
    std::optional<bool> hdr; // none: the display cannot switch HDR
    std::optional<std::int32_t> rotation;
    bool operator==(const NativePanelDetails&) const = default;
};

// The system's display panel: names, HDR and rotation that only it exposes.
class DisplayPanelBridge {
public:
    virtual ~DisplayPanelBridge() = default;
    // Every display the panel knows, online or not.
    virtual std::map<DisplayID, NativePanelDetails> details() = 0;
    // False when the display has no panel object or no usable setter, or the change was refused.
    virtual bool setHDR(DisplayID display, bool on) = 0;
    virtual bool setRotation(DisplayID display, std::int32_t degrees) = 0;
};

// The Mac's output volume and the system colour toggles.
class SystemControls {
public:
    virtual ~SystemControls() = default;
    virtual std::optional<double> volume() = 0;
    virtual bool setVolume(double level) = 0;
    virtual std::optional<bool> color(SystemColor color) = 0;
    virtual bool setColor(SystemColor color, bool on) = 0;
};

} // namespace veluna
