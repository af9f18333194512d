/*
 * Draws named symbols as glyphs of the "Material Icons" font, which must be available to the
 * application under that family name. Painting goes through paintSymbol(), which looks the name up
 * in symbolTable() and draws nothing if it is missing. An icon with a fixed colour is rendered
 * once and kept in a shared cache, while an icon or SymbolLabel with a palette role looks its
 * colour up at each drawing and so follows palette changes.
 */
#include "app/ui/SymbolIcon.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace veluna {

// Pairs each symbol name with a code point of the font; the remark on a row is the glyph's name
// there. Several names may share a glyph, as "sun.max" and "sun.max.fill" do, so a code point does
// not lead back to one name. The views point to string literals and stay valid for the whole run.
const std::vector<std::pair<std::string_view, char32_t>>& symbolTable() {
    static const std::vector<std::pair<std::string_view, char32_t>> table{
        {"display", 0xE30C},                                      // desktop_windows
        {"laptopcomputer", 0xE31E},                               // laptop
        {"macwindow", 0xE051},                                    // web
        {"menubar.rectangle", 0xE069},                            // web_asset
        {"ellipsis.circle", 0xE5D3},                              // more_horiz
        {"arrow.clockwise", 0xE5D5},                              // refresh
        {"sun.horizon", 0xE1C6},                                  // wb_twilight
        {"sun.max", 0xE430},                                      // wb_sunny
        {"speaker.wave.2", 0xE050},                               // volume_up
        {"power", 0xE8AC},                                        // power_settings_new
        {"chevron.down", 0xE5CF},                                 // expand_more
        {"star", 0xE83A},                                         // star_border
        {"star.fill", 0xE838},                                    // star
        {"magnifyingglass", 0xE8B6},                              // search
        {"arrow.uturn.backward", 0xE166},                         // undo
        {"gearshape", 0xE8B8},                                    // settings
        {"slider.horizontal.3", 0xE429},                          // tune
        {"arrow.up.left.and.arrow.down.right", 0xF1CE},           // open_in_full
        {"globe", 0xE894},                                        // language
        {"checkmark.circle", 0xE86C},                             // check_circle
        {"exclamationmark.triangle", 0xE002},                     // warning
        {"rectangle.on.rectangle", 0xE883},                       // flip_to_front
        {"pip", 0xE8AA},                                          // picture_in_picture
        {"rectangle.3.group", 0xE8F1},                            // view_quilt
        {"viewfinder", 0xE3B4},                                   // center_focus_strong
        {"plus.rectangle.on.rectangle", 0xE05C},                  // add_to_queue
        {"circle.lefthalf.filled", 0xE3AB},                       // brightness_6
        {"paintpalette", 0xE40A},                                 // palette
        {"arrow.down.circle", 0xE8D7},                            // system_update_alt
        {"safari", 0xE87A},                                       // explore
        {"scope", 0xE1B3},                                        // gps_fixed
        {"checkmark", 0xE5CA},                                    // check
        {"xmark.circle.fill", 0xE5C9},                            // cancel
        {"arrow.right.circle.fill", 0xE038},                      // play_circle_filled
        {"info.circle", 0xE88F},                                  // info_outline
        {"sun.max.fill", 0xE430},                                 // wb_sunny
        {"speaker.wave.2.fill", 0xE050},                          // volume_up
        {"book.fill", 0xE865},                                    // book
        {"moon.stars.fill", 0xEA46},                              // nights_stay
        {"plus", 0xE145},                                         // add
        {"minus.circle", 0xE15D},                                 // remove_circle_outline
        {"chevron.up", 0xE5CE},                                   // expand_less
        {"arrow.up.left.and.down.right.magnifyingglass", 0xE56B}, // zoom_out_map
        {"arrow.left", 0xE5C4},                                   // arrow_back
        {"arrow.right", 0xE5C8},                                  // arrow_forward
        {"arrow.up", 0xE5D8},                                     // arrow_upward
        {"arrow.down", 0xE5DB},                                   // arrow_downward
        {"chevron.left", 0xE5CB},                                 // chevron_left
        {"chevron.right", 0xE5CC},                                // chevron_right
        {"ellipsis", 0xE5D3},                                     // more_horiz
        {"sun.min", 0xE1AD},                                      // brightness_low
        {"return", 0xE31B},                                       // keyboard_return
        {"arrow.up.arrow.down", 0xE8D5},                          // swap_vert
        {"rectangle.dashed", 0xE3C2},                             // crop_free
        {"slider.horizontal.below.rectangle", 0xE8BD},            // settings_brightness
        {"checkmark.circle.fill", 0xE86C},                        // check_circle
        {"xmark.circle.fill", 0xE5C9},                            // cancel
        {"list.bullet", 0xE241},                                  // format_list_bulleted
        {"list.bullet.indent", 0xE23E},                           // format_indent_increase
        {"wifi", 0xE63E},                                         // wifi
        {"switch.2", 0xE9F6},                                     // toggle_on
    };
    return table;
}

// Compares whole names from the top of the table, so the first row wins where a name occurs twice.
std::optional<char32_t> symbolCodePoint(std::string_view symbol) {
    for (const auto& [name, code] : symbolTable())
        if (name == symbol) return code;
    return std::nullopt;
}

QFont symbolFont(qreal pixelSize) {
    QFont font(QStringLiteral("Material Icons"));
    // Qt refuses a pixel size of zero or less, which a collapsed rectangle would otherwise
    // produce.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    // Keeps Qt from taking a glyph this font lacks from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void paintSymbol(QPainter& painter, std::string_view symbol, const QRectF& rect, const QColor& color) {
    auto code = symbolCodePoint(symbol);
    // Leaves before save(), so an unknown symbol does not touch the painter.
    if (!code) return;
    painter.save();
    // The shorter side sets the size: in a 30 x 20 rectangle the glyph is 20 pixels and centred.
    painter.setFont(symbolFont(std::min(rect.width(), rect.height())));
    painter.setPen(color);
    char32_t text[] = {*code};
    painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(text, 1));
    painter.restore();
}

QIcon symbolIcon(std::string_view symbol, const QColor& color, int size) {
    // One icon per symbol, colour and size: views set their icons again on every publish, and Qt
    // keeps the sizes it draws of each icon in its pixmap cache under that icon's own key, so a
    // fresh icon each time would fill the cache with copies. Bounded however many colours come.
    // Never destroyed: at exit its pixmaps would go after the application object.
    using Key = std::tuple<std::string, QRgb, int>;
    static auto* made = new std::map<Key, QIcon>;
    // rgba() includes the alpha value, so two colours that differ only in opacity get separate
    // icons.
    Key key{std::string(symbol), color.rgba(), size};
    if (auto it = made->find(key); it != made->end()) return it->second;
    // A full cache is emptied as a whole before the next icon goes in. Icons already handed out
    // stay valid, because QIcon shares its data by reference count.
    if (made->size() >= 512) made->clear();
    // Twice the pixels at a ratio of 2 keep the glyph sharp on dense screens: size 16 gives a 32 x
    // 32 pixmap that is still painted in 16 x 16 coordinates.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintSymbol(p, symbol, QRectF(0, 0, size, size), color);
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return made->emplace(std::move(key), QIcon(pixmap)).first->second;
}

namespace {
// Draws the glyph when asked, in the colour the application's palette has then.
class SymbolIconEngine final : public QIconEngine {
public:
    // Stores the role instead of a colour, so nothing has to be rebuilt when the palette changes.
    SymbolIconEngine(std::string symbol, QPalette::ColorRole role, int size)
        : symbol_(std::move(symbol)), role_(role), size_(size) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Only the disabled mode is set apart; normal, active and selected icons all use the
        // active colours.
        auto group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        // Never larger than its own size, centred in a larger place, as a drawn icon would be.
        const int side = std::min({size_, rect.width(), rect.height()});
        QRectF glyph(0, 0, side, side);
        // Size 16 in a 24 x 20 place gives a glyph at (4, 2). The centre is taken from a QRectF
        // because that of a QRect is rounded to whole pixels.
        glyph.moveCenter(QRectF(rect).center());
        paintSymbol(*painter, symbol_, glyph, QGuiApplication::palette().color(group, role_));
    }
    // Reports the same limit that paint() keeps: asked for 32 x 32, an icon of size 16 answers 16
    // x 16, and asked for 12 x 12 it answers 12 x 12.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return size.boundedTo(QSize(size_, size_));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // `size` counts as logical pixels here: 16 x 16 at scale 2 makes a 32 x 32 pixmap, and
        // paint() still works in 16 x 16 because of the ratio set next.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap has undefined content, and the glyph covers only part of it.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    // QIcon asks for a copy when it detaches from shared data. The three values are the whole
    // state, so the copy draws the same.
    QIconEngine* clone() const override { return new SymbolIconEngine(symbol_, role_, size_); }

private:
    std::string symbol_;
    QPalette::ColorRole role_;
    int size_;
};
} // namespace

// The QIcon takes ownership of the engine. No cache is needed here, as no pixmap is made until one
// is asked for.
QIcon symbolIcon(std::string_view symbol, QPalette::ColorRole role, int size) {
    return QIcon(new SymbolIconEngine(std::string(symbol), role, size));
}

SymbolLabel::SymbolLabel(std::string symbol, QPalette::ColorRole role, int size, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), role_(role) {
    // The widget is a fixed square, so a new symbol never changes the layout and setSymbol() needs
    // only a repaint.
    setFixedSize(size, size);
    // Lets clicks through to the widget underneath, so a symbol laid over a button does not
    // swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolLabel::setSymbol(std::string symbol) {
    if (symbol == symbol_) return;
    symbol_ = std::move(symbol);
    update();
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // isEnabled() is also false when a parent is disabled, so the symbol dims along with its
    // surroundings. The colour comes from the widget's own palette, whereas the icon engine asks
    // the application's.
    auto group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    paintSymbol(p, symbol_, QRectF(rect()), palette().color(group, role_));
}

} // namespace veluna
