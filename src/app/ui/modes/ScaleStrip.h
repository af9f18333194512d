#pragma once
// The strip of same-shaped sizes: one miniature desktop per size, smallest (larger text) to largest
// (more space), with the two end captions. A cell only sets the pending choice. Updated in place:
// its cells are kept and re-filled on every publish.

#include <optional>
#include <vector>

#include <QWidget>

#include "app/console/ModeChoice.h"
#include "app/ui/modes/ModeStyle.h"
#include "engine/model/DisplayIdentity.h"

class QAbstractButton;
class QHBoxLayout;
class QPropertyAnimation;
class QLabel;

namespace veluna {

class ScaleStrip : public QWidget {
public:
    ScaleStrip(modes::Actions actions, QWidget* parent = nullptr);
    // At least one choice; the middle one sets the reference width.
    void set(const std::vector<ModeChoice>& choices, const Rung& active, DisplayArt art);
    int cellCount() const { return int(cells_.size()); }
    QAbstractButton* cell(int index) const;
    bool frameMoving() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    class Cell;
    class Frame;
    // Puts the selection frame over the active cell's miniature, moving it there when asked.
    void placeFrame(bool animated);

    modes::Actions actions_;
    QHBoxLayout* row_;
    std::vector<Cell*> cells_;
    std::optional<std::size_t> active_;
    Frame* frame_;
    QPropertyAnimation* move_;
    QLabel* larger_;
    QLabel* more_;
};

} // namespace veluna
