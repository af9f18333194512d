#pragma once
// The card at the top of a display's page: its mock-up (the button that edits its identity), its
// title and status line, the "Previewing" badge, a progress indicator while a change runs, the
// power switch, and the looks-like size, refresh rate and scaling of the current or previewed mode.

#include <optional>

#include <QWidget>

#include "app/console/DisplaySelection.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace veluna {

class DisplayPowerToggle;
class ScreenArtwork;

class DisplayHeader : public QWidget {
public:
    DisplayHeader(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    // Updates in place for the newest snapshot and the mode being previewed, if any.
    void refresh(const DisplayWindow::Panel& panel, const std::optional<ModeChoice>& preview);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Metric {
        QLabel* title;
        QLabel* value;
    };

    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    bool previewing_ = false;
    QPushButton* identity_;
    ScreenArtwork* artwork_;
    QLabel* title_;
    QWidget* dot_;
    QLabel* status_;
    QLabel* badge_;
    QProgressBar* progress_;
    DisplayPowerToggle* power_;
    QWidget* metrics_;
    Metric looksLike_, rate_, scaling_;
};

} // namespace veluna
