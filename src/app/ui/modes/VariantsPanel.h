#pragma once
// The panel under an expanded row: every mode of the size, one line per scaling, each a grid of
// refresh-rate cells whose columns follow the width. A cell only sets the pending selection; the
// filled cell is the pending choice (or the running mode while nothing is pending), the tick the
// mode the display runs. Re-filled in place on every publish.

#include <vector>

#include <QWidget>

#include "app/pages/ModeCatalogue.h"
#include "app/ui/modes/ModeStyle.h"

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace veluna {

class VariantsPanel : public QWidget {
public:
    VariantsPanel(modes::Actions actions, QWidget* parent = nullptr);
    void set(const std::vector<VariantLine>& lines);
    // Shows or hides the panel with a fade (at once under Reduce Motion).
    void setShown(bool shown);
    bool shown() const { return shown_; }
    bool fading() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    class Cover;
    class Grid;
    modes::Actions actions_;
    QVBoxLayout* column_;
    std::vector<QWidget*> lines_;
    std::vector<QLabel*> titles_;
    std::vector<Grid*> grids_;
    bool shown_ = false;
    Cover* cover_;
    QVariantAnimation* fade_;
};

} // namespace veluna
