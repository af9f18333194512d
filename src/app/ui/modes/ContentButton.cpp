/*
 * Takes a button's size from its child layout and paints a rounded background whose colour comes
 * from a function of the palette.
 */
#include "app/ui/modes/ContentButton.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace veluna {

ContentButton::ContentButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::ArrowCursor);
}

void ContentButton::setFill(std::function<QColor(const QPalette&)> fill, double radius) {
    fill_ = std::move(fill);
    radius_ = radius;
    update();
}

// Reaches the descendants present at the time of the call, so it is called once the label is
// complete and again after children are added.
void ContentButton::passClicks() {
    for (auto* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ContentButton::sizeHint() const {
    // Without a layout there is nothing to measure, so a small square stands in.
    return layout() ? layout()->sizeHint() : QSize(16, 16);
}

QSize ContentButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void ContentButton::paintEvent(QPaintEvent*) {
    if (!fill_) return;
    QColor color = fill_(palette());
    if (!color.isValid() || color.alpha() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.fillPath(path, color);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.drawPath(path);
    }
}

} // namespace veluna
