#pragma once
// Views every surface of the console shares: the product mark, the display list label with its
// artwork, section titles, notices, the card look, the language menu and the identity actions.
// None holds display logic; texts are looked up when the view is built or updated.

#include <optional>
#include <string>

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QWidget>

#include "app/console/DisplaySelection.h"
#include "app/ui/console/StudioDisplay.h"

class QMenu;
class QPainter;
class QPushButton;

namespace veluna {

// The second line of a display's list label.
std::string displaySubtitle(const DisplayWindow::Panel& panel);
// Pixel width over pixel height, each taken as at least 1.
double artworkAspect(const DisplayWindow::Panel& panel);

class ProductMark : public QWidget {
public:
    explicit ProductMark(bool compact, QWidget* parent = nullptr);
};

// A display's mock-up with its artwork, built from its snapshot (dimmed when it is off).
class ScreenArtwork : public QWidget {
public:
    ScreenArtwork(const DisplayWindow::Panel& panel, int width, QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel);
    void setPreviewScale(std::optional<double> scale);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StudioDisplaySpec spec_;
};

class DisplayListLabel : public QWidget {
public:
    explicit DisplayListLabel(const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts at the interface's leading edge, whatever the direction of the name itself.
    void showTexts();

    ScreenArtwork* artwork_;
    QLabel* title_;
    QLabel* subtitle_;
    std::string subtitle;
};

class SectionTitle : public QWidget {
public:
    SectionTitle(const std::string& title, const std::string& icon, QWidget* parent = nullptr);
    void setTitle(const std::string& title);

private:
    QLabel* text_;
};

class Notice : public QWidget {
public:
    explicit Notice(const std::string& text, QWidget* parent = nullptr);
    void setText(const std::string& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* text_;
};

// The look of a rounded surface of the console, every colour read from the palette when painting.
struct CardStyle {
    double radius = 14;
    QPalette::ColorRole fill = QPalette::Base;
    double fillOpacity = 0.78;
    std::optional<QPalette::ColorRole> edge = QPalette::Mid; // none: no outline
    double edgeOpacity = 0.45;
    double shadowOpacity = 0; // a black shadow one point below; 0: none

    // A page section (scenes, the screen test, the arrangement, colour and hardware).
    static CardStyle section() { return {}; }
    // A notice: a quiet fill and no outline.
    static CardStyle notice() { return {9, QPalette::AlternateBase, 1, std::nullopt, 0, 0}; }
    // A surface over other content: the palette, the identity marker.
    static CardStyle floating(double radius, double fillOpacity, std::optional<QPalette::ColorRole> edge,
                              double edgeOpacity) {
        return {radius, QPalette::Window, fillOpacity, edge, edgeOpacity, 0};
    }
};
// The one painter of rounded surfaces: fill (the style's, or `brush` instead), outline inside the
// border, shadow below.
void paintCard(QPainter& painter, const QRectF& rect, const QPalette& palette, const CardStyle& style = {},
               const std::optional<QBrush>& brush = std::nullopt);
class Card : public QWidget {
public:
    explicit Card(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The globe menu that picks the interface language.
class LanguageMenu : public QToolButton {
public:
    explicit LanguageMenu(QWidget* parent = nullptr);
    // Re-reads the choice and the texts.
    void refresh();

private:
    QMenu* menu_;
};

// The thin line between sections, in the palette's mid colour.
QFrame* divider(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);
// A button that opens its menu shows no arrow beside its icon.
void hideMenuIndicator(QToolButton* button);

// The identity entries of a display's menus.
void identityActions(QMenu* menu, DisplaySelection& model, const DisplayWindow::Panel& panel);

// The look of a window's main action (Keep, Apply Mode, New Scene): filled with the accent and
// lettered in white, paler while disabled. The two colours hold in light and dark alike.
void makeProminent(QPushButton* button);

// Outside text for a tooltip, shown as plain text (line breaks kept).
QString plainToolTip(const QString& text);
QString plainToolTip(const std::string& text);

// The alignment that puts a plain label's text at the interface's leading edge: by itself a plain
// label aligns by its text's own direction, which puts a Latin name at the left of a right-to-left row.
Qt::Alignment leadingEdge(const QWidget* widget);

// A label that never interprets its text.
QLabel* plainLabel(const std::string& text, QWidget* parent = nullptr);

} // namespace veluna
