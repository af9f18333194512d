#pragma once
// The small switch that turns a physical display off and back on. It follows the snapshot: a flip
// only sends the request, and the next publish sets its state.

#include <QAbstractButton>

#include "app/console/DisplaySelection.h"

namespace veluna {

class DisplayPowerToggle : public QAbstractButton {
public:
    DisplayPowerToggle(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel);
    QSize sizeHint() const override { return {34, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
};

} // namespace veluna
