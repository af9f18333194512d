#pragma once
// The full-screen test window: one borderless window that covers a display's screen with a test
// pattern above everything else on it. Clicks and the navigation keys step through the patterns;
// Escape, a right click, losing key status or any change of the display configuration (made by
// any process) ends the test. The controller makes one on first use and reuses it: ending hides
// it, never frees it.

#include <memory>
#include <optional>

#include <QPoint>
#include <QWidget>

#include "app/controller/ControllerParts.h"
#include "app/desk/ScreenHost.h"
#include "veluna/platform/Platform.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class PatternImage;

class ScreenCheckWindow final : public QWidget, public ScreenCheck {
public:
    ScreenCheckWindow(ScreenHost& host, const platform::Platform& system, Scheduler& scheduler);
    ~ScreenCheckWindow() override;
    ScreenCheckWindow(const ScreenCheckWindow&) = delete;
    ScreenCheckWindow& operator=(const ScreenCheckWindow&) = delete;

    void run(DisplayID screen, const Rect& frame, CheckPattern pattern) override;
    // Hides the window and shows the cursor again; nothing when no test runs.
    void endTest();

    bool running() const { return running_; }
    CheckPattern pattern() const { return pattern_; }
    // The cursor is hidden over the window until the mouse moves.
    bool cursorHidden() const { return cursorHidden_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void advance(int step);
    void hideCursor();
    void showCursor();

    ScreenHost& host_;
    const platform::Platform& system_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::optional<platform::CallbackToken> callback_;
    bool running_ = false;
    CheckPattern pattern_ = CheckPattern::white;
    PatternImage* image_;
    Rect frame_;
    bool placing_ = false; // moving between screens: the focus it loses meanwhile ends nothing
    bool cursorHidden_ = false;
    QPoint hiddenAt_;
};

} // namespace veluna
