#pragma once
// A small drawn landscape whose time of day follows a brightness level: night with stars and a moon
// below 0.3, day above 0.6, dusk between. Decoration only.

#include <QWidget>

namespace veluna {

enum class HorizonMood : unsigned char { night, dusk, day };
HorizonMood horizonMood(double level);

// Paints the landscape for `level` into `rect`.
void paintHorizon(QPainter& painter, const QRectF& rect, double level);

class Horizon : public QWidget {
public:
    explicit Horizon(double level, QWidget* parent = nullptr);
    void setLevel(double level);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double level_;
};

} // namespace veluna
