#pragma once
// The quick-actions palette: a search field over the console's commands, moved through with the
// arrow keys, run with Return or a click, closed with Escape. Shown over the console window while
// the model's `palette` flag is set; each showing starts with an empty query.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QWidget>

#include "app/console/QuickItem.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace veluna {

class DisplaySelection;
class PaletteRow;

// The palette's text field. While an input method is composing, every key is the composition's.
class CommandField : public QLineEdit {
public:
    explicit CommandField(QWidget* parent = nullptr);
    std::function<void(int)> move;
    std::function<void()> submit, close;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool composing_ = false;
};

class QuickPalette : public QWidget {
public:
    static constexpr int kWidth = 530;
    using Catalogue = std::function<std::vector<QuickItem>()>;
    QuickPalette(Catalogue items, std::function<void()> close, QWidget* parent = nullptr);

    // Fresh state: empty query, the first row selected, nothing hovered; then the catalogue is read.
    void reset();
    // Reads the catalogue again (the console re-rendered).
    void reload();

    const std::vector<QuickItem>& matches() const { return matches_; }
    int index() const { return index_; }
    const std::optional<std::string>& hovered() const { return hovered_; }
    CommandField* field() const { return field_; }
    // The row of a match (tests click and hover it).
    QWidget* row(const std::string& id) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class PaletteRow;
    void setQuery(const QString& query);
    void rematch();
    void select(int index);
    void run();
    void refreshRows();

    Catalogue catalogue_;
    std::function<void()> close_;
    std::vector<QuickItem> items_;
    std::vector<QuickItem> matches_;
    std::string query_;
    int index_ = 0;
    std::optional<std::string> hovered_;
    CommandField* field_;
    QToolButton* esc_;
    QStackedWidget* list_;
    QScrollArea* scroll_;
    QWidget* rowsHost_;
    QVBoxLayout* rowsLayout_;
    std::vector<PaletteRow*> rows_;
    QLabel* emptyTitle_;
    QLabel* emptyDetail_;
    QLabel* count_;
    QLabel* selectHint_;
    QLabel* runHint_;
};

// Lays the palette over a window while the model's `palette` flag is set: the window dimmed
// behind it, the card in the middle, and a click anywhere off the card closes it.
class PaletteOverlay : public QWidget {
public:
    static constexpr double dimming = 0.21;
    PaletteOverlay(DisplaySelection& model, QuickPalette::Catalogue items, QWidget* window);
    QuickPalette* palette() const { return palette_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void follow();
    void place();

    DisplaySelection& model_;
    QuickPalette* palette_;
};

} // namespace veluna
