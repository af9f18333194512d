#pragma once
// One row that moves every adjustable display's brightness down or up by 5 percentage points
// together, with the undo of the last scene or step applied. Used by the lighting-scenes page and
// the popover; it updates in place on every publish of the model.

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace veluna {

class DisplaySelection;

class GroupBrightness : public QWidget {
    Q_OBJECT

public:
    explicit GroupBrightness(DisplaySelection& model, QWidget* parent = nullptr);
    void refresh();

private:
    DisplaySelection& model_;
    QLabel* title_;
    QToolButton* undo_;
    QPushButton* steps_[2];
};

} // namespace veluna
