#pragma once
// The system symbols the console names, drawn as glyphs of the Material Icons font: monochrome,
// in the text colour, scaling with the text.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>
#include <QWidget>

class QColor;
class QPainter;
class QRectF;

namespace veluna {

// The glyph's code point in the icon font for a symbol name; none for an unknown name.
std::optional<char32_t> symbolCodePoint(std::string_view symbol);
// Every symbol name with its code point (tests walk it against the font).
const std::vector<std::pair<std::string_view, char32_t>>& symbolTable();

// The icon font at `pixelSize`.
QFont symbolFont(qreal pixelSize);
// Draws `symbol` centred in `rect` in `color`; nothing for an unknown name.
void paintSymbol(QPainter& painter, std::string_view symbol, const QRectF& rect, const QColor& color);
// The symbol as an icon in `color`, for buttons and menu items: the same icon for the same
// arguments.
QIcon symbolIcon(std::string_view symbol, const QColor& color, int size = 16);
// The symbol as an icon in the application palette's `role`, read each time it is drawn (the
// disabled group's for a disabled icon), so that it follows a change of appearance.
QIcon symbolIcon(std::string_view symbol, QPalette::ColorRole role, int size = 16);

// A symbol shown on its own, in its palette's `role` read when painting.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(std::string symbol, QPalette::ColorRole role, int size, QWidget* parent = nullptr);
    void setSymbol(std::string symbol);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string symbol_;
    QPalette::ColorRole role_;
};

} // namespace veluna
