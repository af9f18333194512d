#pragma once
// One test pattern drawn at any size: the plain colours, the 16 grey bars, the black-to-white
// gradient and the white grid on black. The full-screen test window and the Screen Test page's
// thumbnails draw with the same view.

#include <optional>

#include <QWidget>

#include "app/console/CheckPattern.h"

namespace veluna {

class PatternImage : public QWidget {
public:
    explicit PatternImage(CheckPattern pattern, QWidget* parent = nullptr);
    CheckPattern pattern() const { return pattern_; }
    void setPattern(CheckPattern pattern);
    // The size in points the pattern is laid out at when the widget shows it scaled (a window on
    // the simulated desk is drawn at the desk's scale); none: the widget's own size.
    void setPointSize(std::optional<QSizeF> size);

    // Draws `pattern` over `size` points with the painter's current transform.
    static void paint(QPainter& painter, CheckPattern pattern, QSizeF size);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CheckPattern pattern_;
    std::optional<QSizeF> pointSize_;
};

} // namespace veluna
