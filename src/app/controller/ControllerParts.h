#pragma once
// The pieces of the application the controller calls but does not own the logic of: the status
// item with the application menu, the console window, the live preview and the panel builder.
// Each is a small interface so that the controller can be driven and observed without widgets.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/console/DisplayWindow.h"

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

// The console window with its model.
class ConsoleWindow {
public:
    virtual ~ConsoleWindow() = default;
    virtual void show() = 0;
    // The pending keep-or-revert confirmation the console shows (none: no bar).
    virtual const std::optional<DisplayWindow::ModeConfirmation>& confirmation() const = 0;
    virtual void setModeConfirmation(const std::optional<DisplayWindow::ModeConfirmation>& confirmation) = 0;
    // Brings the confirmation bar into view (opens the window or the popover that shows it).
    virtual void revealModeConfirmation() = 0;
};

// The live preview of one display on another (one instance, owned by the controller).
class ScreenPreview {
public:
    virtual ~ScreenPreview() = default;
    // Stops the capture, closes the window and calls the stop handler once with the text; nothing
    // when no preview was started.
    virtual void finish(const std::optional<std::string>& message) = 0;
    // Follows the destination screen of a full-screen preview; finishes it when that screen is gone.
    virtual void updateDestination() = 0;
    // Sets an open preview window's title to its producer's text in the current language.
    virtual void retitle() = 0;
};

// What the system's display panel says of a display.
struct NativePanelDetails {
    std::string name;
    std::optional<bool> hdr; // none: the display cannot switch HDR
    std::optional<std::int32_t> rotation;
};

// Rebuilds the console's snapshot of every display and publishes it (status item first), and keeps
// the short-lived cache of the system display panel's details.
class PanelBuilder {
public:
    virtual ~PanelBuilder() = default;
    virtual void updateControls() = 0;
    // The display panel's details of an online display, read through the cache.
    virtual std::optional<NativePanelDetails> nativePanelDetails(const PhysicalDisplay& display) = 0;
    // Every reconfiguration event drops the cache, so the next build reads the panel again.
    virtual void dropNativePanelSnapshot() = 0;
};

} // namespace veluna
