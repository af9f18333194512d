#pragma once
// The precise entry of a level: a whole percentage typed into a field, checked against the slider's
// limits; Apply (Return) sends it as a fraction, Cancel (Escape) closes without sending.

#include <functional>
#include <string>

#include <QFrame>

#include "app/levels/LevelEntry.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace veluna {

class LevelEditor : public QFrame {
public:
    LevelEditor(const std::string& label, double lower, double upper, std::function<void(double)> apply,
                const std::string& input, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void accept();

    LevelEntry entry_;
    std::string label_;
    std::function<void(double)> apply_;
    QLabel* title_;
    QLineEdit* field_;
    QPushButton* applyButton_;
};

} // namespace veluna
