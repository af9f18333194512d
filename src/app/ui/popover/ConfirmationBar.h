#pragma once
// The keep-or-revert bar shown while a native mode change waits for confirmation: the countdown
// ring, the question and Revert (also Escape) and Keep. Side by side when the width allows, the
// status above the buttons otherwise. The controller counts down; the bar has no timer.

#include <QWidget>

#include "app/console/DisplaySelection.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace veluna {

// The fraction of the countdown ring still drawn: seconds of the 15-second preview, within 0...1.
double countdownFraction(std::int64_t seconds);

class ConfirmationBar : public QWidget {
public:
    ConfirmationBar(DisplaySelection& model, bool compact, QWidget* parent = nullptr);
    void setConfirmation(const DisplayWindow::ModeConfirmation& confirmation);
    bool wide() const { return wide_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void chooseForm(int width);

    DisplaySelection& model_;
    bool compact_;
    bool wide_ = true;
    QBoxLayout* form_;
    QWidget* ring_;
    QLabel* question_;
    QLabel* name_;
    QPushButton* revert_;
    QPushButton* keep_;
};

} // namespace veluna
