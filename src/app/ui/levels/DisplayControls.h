#pragma once
// The everyday controls of one display: its power switch (`DisplayPowerToggle`) and its brightness
// and volume sliders with the probing line (`DisplayControls`). Both are given the newest panel on
// every publish and update in place; they send intents only through the model's outlets.

#include <QCheckBox>
#include <QWidget>

#include "app/console/DisplaySelection.h"
#include "app/ui/SharedViews.h"

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace veluna {

class ValueSlider;

class DisplayPowerToggle : public SwitchToggle {
public:
    DisplayPowerToggle(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel);

private:
    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
};

class DisplayControls : public QWidget {
    Q_OBJECT

public:
    DisplayControls(DisplaySelection& model, const DisplayWindow::Panel& panel, bool compact,
                    QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel);

private:
    // Which rows exist; a change of it rebuilds the sliders.
    struct Shape {
        bool brightness = false, volume = false, systemVolume = false, row = false, divider = false;
        bool operator==(const Shape&) const = default;
    };
    Shape shapeOf(const DisplayWindow::Panel& panel) const;
    void rebuild(const Shape& shape);

    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    bool compact_;
    Shape shape_;
    QVBoxLayout* column_;
    QWidget* sliders_ = nullptr;
    ValueSlider* brightness_ = nullptr;
    ValueSlider* volume_ = nullptr;
    QWidget* probing_;
    QLabel* probingText_;
};

} // namespace veluna
