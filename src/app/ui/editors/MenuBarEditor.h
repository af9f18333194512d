#pragma once
// The sheet in which the user picks the status item's mark and the text beside it, with the result
// shown live on a light and a dark mock of the menu bar's right end. It holds no copy of the
// design: every change is written to the console model at once (which hands it to the controller,
// so the real status item follows), and closing the sheet loses nothing.

#include <array>
#include <vector>

#include <QDialog>

#include "app/console/DisplaySelection.h"
#include "core/NotificationCenter.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace veluna {

class MarkButton;
class SelectionRing;

// One mock strip: the status item with its text, then the wifi and control symbols, at the
// trailing end of a menu bar. Its colours are fixed, light or dark, whatever the appearance.
class MenuBarStrip : public QWidget {
public:
    static constexpr int kHeight = 48;
    static constexpr double kRadius = 11;
    // The strip's own colours: its background, and the ink of its icons and text.
    static QColor background(bool dark);
    static QColor ink(bool dark);

    MenuBarStrip(bool dark, QWidget* parent = nullptr);
    void setDesign(const MenuBarDesign& design, const std::vector<DisplayWindow::Panel>& panels);
    bool dark() const { return dark_; }
    // What the strip shows beside the mark; empty for the icon alone.
    const QString& text() const { return text_; }
    MenuMark mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    MenuMark mark_ = MenuMark::wave;
    QString text_;
};

class MenuBarEditor : public QDialog {
public:
    static constexpr int kWidth = 448;
    static constexpr int kPadding = 24;
    static constexpr int kSpacing = 18;
    // The ring's spring: response 0.25 s, damping fraction 0.92, run until it has settled.
    static constexpr double kSpringResponse = 0.25, kSpringDamping = 0.92;
    static constexpr int kSpringMilliseconds = 450;

    explicit MenuBarEditor(DisplaySelection& model, QWidget* parent = nullptr);

    MenuBarStrip* strip(bool dark) const { return dark ? dark_ : light_; }
    // The ring around the current mark (moving there while its spring runs).
    QWidget* ring() const;
    bool ringMoving() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readTexts();
    void refresh();
    // Puts the ring on the current mark's button, sliding there when `animate` and motion is on.
    void placeRing(bool animate);
    void choose(std::optional<MenuBarDesign> design);

    DisplaySelection& model_;
    QLabel* title_;
    MenuBarStrip* light_;
    MenuBarStrip* dark_;
    QWidget* marks_;
    std::array<MarkButton*, 3> markButtons_{};
    SelectionRing* ring_;
    QVariantAnimation* ringAnimation_;
    std::optional<MenuMark> ringMark_;
    QLabel* detailLabel_;
    QComboBox* detail_;
    QPushButton* reset_;
    QLabel* saved_;
    QPushButton* done_;
    NotificationCenter::Token language_;
};

} // namespace veluna
