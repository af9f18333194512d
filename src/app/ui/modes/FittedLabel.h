#pragma once
// A one-line label that shrinks its text, step by step down to a given share of its size, before
// it elides it: fitted to its own width and font each time it paints, so a new language, font or
// width never leaves it cut. Outside text stays plain text.

#include <QFont>
#include <QWidget>

namespace veluna {

class FittedLabel : public QWidget {
public:
    FittedLabel(double pixels, QFont::Weight weight, double minimum, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setWeight(QFont::Weight weight);
    void setAlignment(Qt::Alignment alignment);
    // The font the text is drawn at in the current width.
    QFont fittedFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    double pixels_, minimum_;
    QFont::Weight weight_;
    Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
};

} // namespace veluna
