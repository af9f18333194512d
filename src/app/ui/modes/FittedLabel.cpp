/*
 * Draws one line of text at the largest whole pixel size that fits the width. The widget's own
 * font stays at full size and yields sizeHint(); fittedFont() works on a copy, so shrinking never
 * feeds back into the layout.
 */
#include "app/ui/modes/FittedLabel.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace veluna {

FittedLabel::FittedLabel(double pixels, QFont::Weight weight, double minimum, QWidget* parent)
    : QWidget(parent), pixels_(pixels), minimum_(minimum), weight_(weight) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont f;
    f.setPixelSize(int(pixels));
    f.setWeight(weight);
    setFont(f);
}

void FittedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    // Both size hints are measured from the text, so the layout has to ask again.
    updateGeometry();
    update();
}

void FittedLabel::setWeight(QFont::Weight weight) {
    if (weight == weight_) return;
    weight_ = weight;
    QFont f;
    f.setPixelSize(int(pixels_));
    f.setWeight(weight);
    setFont(f);
    updateGeometry();
    update();
}

void FittedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QFont FittedLabel::fittedFont() const {
    QFont f = font();
    // Rounded up so the font never falls below the given share: 11 pixels at 0.75 give 8.25, hence
    // 9, and the sizes tried are 11, 10 and 9.
    const double floor = std::ceil(pixels_ * minimum_);
    for (double size = pixels_; size >= floor; size -= 1) {
        f.setPixelSize(int(size));
        if (QFontMetricsF(f).horizontalAdvance(text_) <= width()) return f;
    }
    // Nothing fitted; paintEvent() elides at this size.
    f.setPixelSize(int(floor));
    return f;
}

QSize FittedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height()))};
}

QSize FittedLabel::minimumSizeHint() const {
    // The text at its smallest size: what a layout may squeeze it to before it elides.
    QFont f = font();
    f.setPixelSize(int(std::ceil(pixels_ * minimum_)));
    // The height is that of the full size, so a row does not jump when its text shrinks.
    return {int(std::ceil(QFontMetricsF(f).horizontalAdvance(text_))), sizeHint().height()};
}

void FittedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont f = fittedFont();
    p.setFont(f);
    p.setPen(palette().color(foregroundRole()));
    const QFontMetricsF metrics(f);
    const QString shown = metrics.elidedText(text_, Qt::ElideRight, width());
    // Turns leading into left or right for the layout direction.
    const auto aligned = QStyle::visualAlignment(layoutDirection(), alignment_);
    p.drawText(rect(), int(aligned) | Qt::TextSingleLine, shown);
}

} // namespace veluna
