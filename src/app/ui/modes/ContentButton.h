#pragma once
// A button whose label is made of child widgets (a layout of labels and symbols) that take no
// clicks themselves, so the whole rectangle presses the button. It paints a rounded fill behind
// them when given one; the fill's colour is read from the palette when painting.

#include <functional>

#include <QAbstractButton>
#include <QColor>

namespace veluna {

class ContentButton : public QAbstractButton {
public:
    explicit ContentButton(QWidget* parent = nullptr);
    // The fill behind the label; an invalid colour: none.
    void setFill(std::function<QColor(const QPalette&)> fill, double radius);
    // Children added later also let the clicks through.
    void passClicks();

protected:
    void paintEvent(QPaintEvent*) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::function<QColor(const QPalette&)> fill_;
    double radius_ = 0;
};

} // namespace veluna
