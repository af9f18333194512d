#pragma once
// Views every surface of the console shares: the product mark, the display list label with its
// artwork, section titles, notices, the card look, the language menu and the identity actions.
// None holds display logic; texts are looked up when the view is built or updated.

#include <string>

#include <QLabel>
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

private:
    ScreenArtwork* artwork_;
    QLabel* title_;
    QLabel* subtitle_;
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

// The card behind a page section.
void paintCard(QPainter& painter, const QRectF& rect, const QPalette& palette);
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

// The identity entries of a display's menus.
void identityActions(QMenu* menu, DisplaySelection& model, const DisplayWindow::Panel& panel);

// The look of a window's main action (Keep, Apply Mode, New Scene): filled with the accent and
// lettered in white, paler while disabled. The two colours hold in light and dark alike.
void makeProminent(QPushButton* button);

// A label that never interprets its text.
QLabel* plainLabel(const std::string& text, QWidget* parent = nullptr);

} // namespace veluna
