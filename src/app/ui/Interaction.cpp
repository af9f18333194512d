/*
 * Animates the two pointer responses and paints them without the widgets' own code taking part. A
 * press or a hover change sets a target, an animation moves one number towards it, and each step
 * asks for a repaint that turns the number into opacity, scale or fill. Both start from the
 * number's current value, so a change of direction midway does not jump. The shared Reduce Motion
 * flag is read when a change begins, and then the number goes straight to its target.
 */
#include "app/ui/Interaction.h"

#include <atomic>
#include <cmath>

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace veluna {

namespace {
std::atomic<bool> reduced{false};

double releaseCurve(qreal t) {
    // The spring only approaches 1 (it is within 0.001 of it after the 400 ms), so the end is
    // pinned to land exactly on the target.
    if (t >= 1) return 1;
    return springPosition(t * PressFeedback::releaseMilliseconds / 1000.0, PressFeedback::springResponse,
                          PressFeedback::springDamping);
}
} // namespace

// The closed form of a damped oscillation; at 0 seconds it is 1 - 1 * (1 + 0) = 0. Damping must
// stay below 1, or `damped` becomes zero and divides. With response 0.28 and damping 0.76 it peaks
// near 1.025 after about 0.215 s, then settles.
double springPosition(double seconds, double response, double damping) {
    const double omega = 2 * M_PI / response;
    const double zeta = damping;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * seconds) *
                   (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

bool reduceMotion() {
    return reduced.load();
}

void setReduceMotion(bool on) {
    reduced.store(on);
}

PressFeedback* PressFeedback::install(QAbstractButton* button, double depth) {
    auto* effect = new PressFeedback(button, depth);
    // The button takes ownership, and an effect it already had is deleted.
    button->setGraphicsEffect(effect);
    return effect;
}

double PressFeedback::spring(double t) {
    return releaseCurve(t);
}

PressFeedback::PressFeedback(QAbstractButton* button, double depth)
    : QGraphicsEffect(button), depth_(depth), animation_(new QVariantAnimation(this)) {
    QObject::connect(animation_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { setProgress(value.toDouble()); });
    QObject::connect(button, &QAbstractButton::pressed, this, [this] { setPressed(true); });
    QObject::connect(button, &QAbstractButton::released, this, [this] { setPressed(false); });
}

void PressFeedback::setPressed(bool pressed) {
    // Stopped first, so the old run cannot write over the new target.
    animation_->stop();
    const double target = pressed ? 1 : 0;
    if (reduceMotion()) {
        // The dimming still shows a press; the shrinking and every transition are dropped.
        scaled_ = false;
        setProgress(target);
        return;
    }
    scaled_ = true;
    // A quick click may release at 0.4, and the spring then starts from there. Both ends are
    // doubles, as the animation interpolates only between values of one type.
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    if (pressed) {
        animation_->setDuration(pressMilliseconds);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
    } else {
        QEasingCurve curve;
        // Takes a plain function pointer, which is why the curve is a free function without
        // captures.
        curve.setCustomType(releaseCurve);
        animation_->setDuration(releaseMilliseconds);
        animation_->setEasingCurve(curve);
    }
    animation_->start();
}

void PressFeedback::setProgress(double progress) {
    progress_ = progress;
    update();
}

void PressFeedback::draw(QPainter* painter) {
    // At rest the button is painted directly, without going through a pixmap.
    if (progress_ == 0) return drawSource(painter);
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    // The pixmap counts device pixels: 200 of them at a ratio of 2 are 100 logical ones, the units
    // of `offset`.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QPointF centre = QRectF(offset, size).center();
    painter->save();
    // Multiplied, so an opacity already set on the painter is kept.
    painter->setOpacity(painter->opacity() * opacity());
    // The spring may overshoot a little past rest; the scale follows it.
    const double s = scaled_ ? scale() : 1;
    // Moving the centre to the origin and back makes the button shrink evenly: at 0.975, one 200
    // wide loses 2.5 on each side.
    painter->translate(centre);
    painter->scale(s, s);
    painter->translate(-centre);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

RowHighlight* RowHighlight::install(QWidget* widget) {
    return new RowHighlight(widget);
}

RowHighlight::RowHighlight(QWidget* widget)
    : QObject(widget), widget_(widget), animation_(new QVariantAnimation(this)) {
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
    animation_->setDuration(fadeMilliseconds);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        level_ = value.toDouble();
        if (widget_) widget_->update();
    });
}

void RowHighlight::setActive(bool active) {
    // Repeated events for the same state must not restart the fade.
    if (active == active_) return;
    active_ = active;
    animation_->stop();
    if (reduceMotion()) {
        level_ = active ? 1 : 0;
        if (widget_) widget_->update();
        return;
    }
    animation_->setStartValue(level_);
    animation_->setEndValue(active ? 1.0 : 0.0);
    animation_->start();
}

bool RowHighlight::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    switch (event->type()) {
    case QEvent::Enter:
        setActive(true);
        break;
    case QEvent::Leave:
    // A widget hidden under the pointer would otherwise still be lit when shown again.
    case QEvent::Hide:
        setActive(false);
        break;
    case QEvent::Paint:
        // Drawn before the widget paints itself, so the fill sits behind its content.
        if (level_ > 0) {
            // The painter ends with this block, before the widget opens its own on the same
            // surface.
            QPainter painter(widget_);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = widget_->palette().color(QPalette::WindowText);
            // The palette's text colour keeps the tint visible on light and dark themes; half way
            // through the fade its alpha is 0.025.
            fill.setAlphaF(float(fillOpacity * level_));
            QPainterPath path;
            path.addRoundedRect(QRectF(widget_->rect()), cornerRadius, cornerRadius);
            painter.fillPath(path, fill);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace veluna
