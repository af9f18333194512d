#pragma once
// The bar under the Display Modes page that offers the mode picked in the catalogue: what it is,
// how the desktop area changes, and Cancel and Apply Mode.

#include <functional>

#include <QWidget>

#include "app/console/DisplaySelection.h"

class QLabel;
class QPushButton;

namespace veluna {

class SelectionBar : public QWidget {
public:
    // `cancel` clears the dashboard's pending choice.
    SelectionBar(DisplaySelection& model, std::function<void()> cancel, QWidget* parent = nullptr);
    void refresh(const ModeChoice& choice, const DisplayWindow::Panel& panel);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DisplaySelection& model_;
    ModeChoice choice_;
    DisplayWindow::Panel panel_;
    QLabel* title_;
    QLabel* area_;
    QLabel* hint_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

} // namespace veluna
