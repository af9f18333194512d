#pragma once
// The fonts, sizes and colours the Display Modes page's views share.

#include <functional>

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

#include "app/console/ModeChoice.h"
#include "app/ui/console/ConsoleStyle.h"

namespace veluna::modes {

// A font of `pixels` and `weight` that takes its family from the widget's parents (the interface
// language's), so it follows a change of language. The Noto digits are already of one width.
inline QFont font(int pixels, QFont::Weight weight = QFont::Normal) {
    return sized(QFont(), pixels, weight);
}

// A palette colour at `opacity` of its alpha.
inline QColor faded(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

inline QColor accentAt(double opacity) {
    return faded(kAccent, opacity);
}

// A label on a capsule filled with `fill` (read when painting): the count and the row badges.
class CapsuleLabel : public QLabel {
public:
    CapsuleLabel(std::function<QColor(const QPalette&)> fill, QWidget* parent)
        : QLabel(parent), fill_(std::move(fill)) {
        setTextFormat(Qt::PlainText);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            p.fillPath(path, fill_(palette()));
        }
        QLabel::paintEvent(event);
    }

private:
    std::function<QColor(const QPalette&)> fill_;
};

// Takes a widget out of a list that shrank. It goes at the next turn of the event loop, since the
// click that shrank the list may have come from inside it.
inline void retire(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Draws `widget`'s text in the accent (the same in light and dark), else in the palette's `role`,
// inherited, so it follows a change of appearance.
inline void tint(QWidget* widget, bool accent, QPalette::ColorRole role = QPalette::WindowText) {
    if (accent) {
        QPalette palette;
        for (auto r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::PlaceholderText})
            palette.setColor(r, kAccent);
        widget->setPalette(palette);
    } else {
        widget->setPalette(QPalette());
    }
    widget->setForegroundRole(accent ? QPalette::WindowText : role);
}

// What the page's views ask of the page: choosing only sets the pending selection; the star is the
// one intent they send.
struct Actions {
    std::function<void(const FavoriteMode&)> choose;
    std::function<void(const Rung&)> toggleExpanded;
    std::function<void(const ModeChoice&)> star;
};

} // namespace veluna::modes
