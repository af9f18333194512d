#pragma once
// The eight identity artworks, painted from a few gradient-filled shapes into any size; nothing is
// stored as an image.

#include <string>

#include <QSizeF>
#include <QWidget>

#include "engine/model/DisplayIdentity.h"

class QPainter;

namespace veluna {

// The artwork filling (0, 0, size) of `painter`.
void paintStudioWallpaper(QPainter& painter, DisplayArt art, QSizeF size);

// The artwork's name in the interface language.
std::string label(DisplayArt art);

// A view that fills its frame with one artwork.
class StudioWallpaper : public QWidget {
public:
    explicit StudioWallpaper(DisplayArt art, QWidget* parent = nullptr);
    DisplayArt art() const { return art_; }
    void setArt(DisplayArt art);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DisplayArt art_;
};

} // namespace veluna
