#pragma once
// Every level control of the console: a labelled slider between caller-given limits that sends
// each step of a drag as not final and the last level once more as final when the drag ends, with
// a percentage button that opens `LevelEditor` for a typed whole percentage. It changes nothing
// itself: every level leaves through `apply`.

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "app/levels/LevelDrag.h"

class QLabel;
class QSlider;
class QToolButton;

namespace veluna {

class LevelEditor;

// The console's accent, the system blue.
QColor accentColor();

class ValueSlider : public QWidget {
    Q_OBJECT

public:
    using Apply = std::function<void(double level, bool final)>;

    ValueSlider(std::string label, std::optional<std::string> detail, std::string icon, double value,
                double lower, double upper, bool enabled, Apply apply, QWidget* parent = nullptr);
    ~ValueSlider() override;

    // Updates in place on a publish; a drag in progress keeps showing its own level.
    void setValue(double value);
    void setLabel(const std::string& label);
    void setDetail(const std::string& detail);
    void setApply(Apply apply) { apply_ = std::move(apply); }
    double value() const { return value_; }
    // The editor while it is open (tests type into it).
    LevelEditor* editor() const { return editor_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Icon;
    void send(const LevelDrag::Send& s);
    void render();
    void openEditor();
    // The drafted level of a drag cut short goes out as final once the view is gone.
    void flushDraft();

    std::string label_;
    double value_, lower_, upper_;
    Apply apply_;
    LevelDrag drag_;
    Icon* icon_;
    QLabel* title_;
    QToolButton* percent_;
    QSlider* slider_;
    LevelEditor* editor_ = nullptr;
};

} // namespace veluna
