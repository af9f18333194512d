#pragma once
// The console's Screen Test page for the shown display: a card with the hint, the nine test
// patterns as thumbnails in the test's order (a click covers that display with the pattern), the
// notice while the display is mirrored, the button that stops a running preview, and a note on
// what the test is for. It keeps no state: the grid takes no clicks while the display is
// disconnected, busy or mirrored, or while a preview runs, as the last publish says.

#include <array>

#include "app/console/DisplaySelection.h"
#include "app/ui/SharedViews.h"

class QLabel;
class QPushButton;

namespace veluna {

class ScreenCheckDesk : public Card {
public:
    ScreenCheckDesk(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    // Takes the display's new snapshot, the model's preview flag and the current language.
    void setPanel(const DisplayWindow::Panel& panel);

    // Whether a test may be asked for now.
    static bool gridEnabled(const DisplayWindow::Panel& panel, bool preview);

private:
    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    SectionTitle* title_;
    QLabel* hint_;
    QWidget* grid_;
    std::array<QPushButton*, 9> thumbnails_{};
    std::array<QLabel*, 9> names_{};
    Notice* mirrorNotice_;
    QPushButton* stopPreview_;
    QLabel* note_;
};

} // namespace veluna
