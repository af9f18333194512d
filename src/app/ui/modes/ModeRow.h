#pragma once
// One line of the mode catalogue: the size (choosing it sets the pending selection), its scaling
// (or the button that opens the size's variants panel), its rate (or a menu of every variant of
// the size) and the star. Kept across publishes and re-filled in place, so an open rate menu stays
// open while the snapshot changes under it.

#include <vector>

#include <QWidget>

#include "app/pages/ModeCatalogue.h"
#include "app/ui/modes/ModeStyle.h"

class QLabel;
class QMenu;
class QToolButton;
class QVariantAnimation;

namespace veluna {

class ContentButton;
class FittedLabel;
class SymbolLabel;

class ModeRow : public QWidget {
public:
    static constexpr int kScalingWidth = 90, kRateWidth = 94, kStarWidth = 25, kStatusWidth = 16;

    ModeRow(modes::Actions actions, QWidget* parent = nullptr);
    // `compactness` runs from 0 (standard rows) to 1 (compact rows), between them while the
    // density changes.
    void set(const CatalogueRow& row, double compactness);
    void setCompactness(double compactness);
    const CatalogueRow& row() const { return row_; }

    ContentButton* main() const { return main_; }
    ContentButton* expand() const { return expand_; }
    QToolButton* rates() const { return rates_; }
    QToolButton* star() const { return star_; }
    // What runs of the row's motion: the chevron's turn (0 or 180 at rest) and the star's bounce.
    double chevronAngle() const;
    bool starBouncing() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void fillRates();

    modes::Actions actions_;
    CatalogueRow row_;
    ContentButton* main_;
    SymbolLabel* status_;
    FittedLabel* size_;
    QLabel* badge_;
    QLabel* scaling_;
    ContentButton* expand_;
    FittedLabel* expandText_;
    QWidget* chevron_; // turned over while expanded
    QLabel* rate_;
    QToolButton* rates_;
    QMenu* ratesMenu_;
    QToolButton* star_;
    QVariantAnimation* bounce_;
    bool bouncing_ = false; // the value the star's bounce is keyed on
};

} // namespace veluna
