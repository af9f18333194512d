#pragma once
// A small map of the desktop: every display a tile at its real position, all shrunk by one factor
// to fit, over a dotted background. A click on a selectable tile reports its id.

#include <functional>
#include <vector>

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "app/console/DisplaySelection.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace veluna {

class ArrangementPreview : public QWidget {
public:
    using Select = std::function<void(const std::string&)>;
    ArrangementPreview(std::vector<ArrangementTile> tiles, std::string selected, Select select,
                       QWidget* parent = nullptr);
    void setTiles(std::vector<ArrangementTile> tiles, std::string selected);
    const std::vector<ArrangementTile>& tiles() const { return tiles_; }
    // The tile's drawn rectangle in this view's coordinates (empty for an unknown id).
    QRectF tileRect(const std::string& id) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    const ArrangementTile* tileAt(QPointF point) const;

    std::vector<ArrangementTile> tiles_;
    std::string selected_;
    Select select_;
    QPixmap dots_; // the dotted background at the last size and colour
    QColor dotsColor_;
};

// The popover's placement row for one display: the reference, the four sides and the two nudges;
// every click places the display at once.
class CompactArrangementControls : public QWidget {
public:
    CompactArrangementControls(DisplaySelection& model, QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel, const DisplayWindow::Reference& reference);

private:
    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    DisplayWindow::Reference reference_;
    QWidget* referenceLabel_;
    QComboBox* referencePicker_;
    std::vector<QToolButton*> sides_;
    std::vector<QToolButton*> nudges_;
    QLabel* fine_;
};

} // namespace veluna
