#pragma once
// How the console's controls answer the pointer: a pressed button dims and shrinks a little
// (`PressFeedback`), and rows and small icon buttons light up under the pointer (`RowHighlight`).
// Under the system's Reduce Motion both changes happen at once, and a press does not shrink.

#include <QGraphicsEffect>
#include <QPointer>

class QAbstractButton;
class QVariantAnimation;

namespace veluna {

// Reduce Motion as the system reports it; the application sets it, views read it.
bool reduceMotion();
void setReduceMotion(bool on);

// An underdamped spring released from rest at 0 towards 1: where it is `seconds` later, for a
// response (the period undamped, in seconds) and a damping fraction below 1.
double springPosition(double seconds, double response, double damping);

class PressFeedback final : public QGraphicsEffect {
public:
    static constexpr double pressedOpacity = 0.68;
    static constexpr int pressMilliseconds = 75;
    // The release spring: response 0.28 s, damping fraction 0.76, run until it has settled.
    static constexpr double springResponse = 0.28, springDamping = 0.76;
    static constexpr int releaseMilliseconds = 400;

    // Puts the style on `button` (which owns it). Every caller states its depth: the scale of a
    // pressed button (0.975 for most of the console).
    static PressFeedback* install(QAbstractButton* button, double depth);

    double depth() const { return depth_; }
    // 0: at rest, 1: fully pressed.
    double progress() const { return progress_; }
    double opacity() const { return 1 - (1 - pressedOpacity) * progress_; }
    double scale() const { return 1 - (1 - depth_) * progress_; }
    // The spring's position at `t` in 0...1 of the release (0 at the start, 1 settled).
    static double spring(double t);

protected:
    void draw(QPainter* painter) override;

private:
    PressFeedback(QAbstractButton* button, double depth);
    void setPressed(bool pressed);
    void setProgress(double progress);

    double depth_;
    double progress_ = 0;
    bool scaled_ = true; // false while a press runs under Reduce Motion
    QVariantAnimation* animation_;
};

class RowHighlight final : public QObject {
public:
    static constexpr double fillOpacity = 0.05;
    static constexpr double cornerRadius = 8;
    static constexpr int fadeMilliseconds = 120;

    // Lights `widget` (which owns the highlight) while the pointer is over it.
    static RowHighlight* install(QWidget* widget);

    bool active() const { return active_; }
    // The fill's share of its full opacity, 0...1 (animated).
    double level() const { return level_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RowHighlight(QWidget* widget);
    void setActive(bool active);

    QPointer<QWidget> widget_;
    bool active_ = false;
    double level_ = 0;
    QVariantAnimation* animation_;
};

} // namespace veluna
