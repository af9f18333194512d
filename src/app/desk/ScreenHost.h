#pragma once
// Where windows that belong on a particular display are shown: on the simulated desk, inside that
// display's pane. Product code reaches the desk only through this seam.

#include "veluna/platform/DisplayTypes.h"

class QWidget;

namespace veluna {

class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    // Shows `window` on the display's screen at `frame` (global points); the host does not own it.
    virtual void show(QWidget* window, platform::DisplayID screen, const platform::Rect& frame) = 0;
    // The same at the level of a screen saver: above every other window on that screen, the menu
    // bar and its status item included.
    virtual void showAboveAll(QWidget* window, platform::DisplayID screen, const platform::Rect& frame) {
        show(window, screen, frame);
    }
    virtual void move(QWidget* window, const platform::Rect& frame) = 0;
    virtual void raise(QWidget* window) = 0;
    virtual void close(QWidget* window) = 0;
    // The display whose screen shows `window` now; 0 when it shows nowhere or the host cannot tell.
    virtual platform::DisplayID screenOf(const QWidget* window) const {
        (void)window;
        return 0;
    }
};

} // namespace veluna
