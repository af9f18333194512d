#pragma once
// The status item's mark: a small monitor with the design's mark, drawn black on transparent on an
// 18 x 18-point canvas (a template image: the item tints it for the menu bar).

#include <QColor>
#include <QImage>

#include "app/console/MenuBarDesign.h"

namespace veluna {

constexpr int kMenuMarkPoints = 18;

// A new image of the mark at `devicePixelRatio` pixels per point.
QImage menuMarkImage(MenuMark mark, qreal devicePixelRatio = 1);
// The template image in `color` (its alpha kept), as the menu bar shows it.
QImage tinted(const QImage& templateImage, const QColor& color);

} // namespace veluna
