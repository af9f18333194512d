#pragma once
// The Display Modes page's catalogue for one display: the heading with the refresh-rate menu, the
// scale strip, the favourite modes, the toolbar (count, filter, search, density), and the capped
// list of sizes with their variants. What it shows is decided by `buildCatalogue`; this view maps
// it onto widgets that it keeps and updates in place on every publish, so the search keeps its
// focus, text and caret, an open menu stays open and the list does not jump.
//
// Choosing a mode only sets the dashboard's pending choice (`Selection`), which the selection bar
// applies or cancels; the star is the one intent the catalogue sends.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "app/console/DisplaySelection.h"
#include "app/pages/ModeCatalogue.h"
#include "app/ui/modes/ModeStyle.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;
class QHBoxLayout;

namespace veluna {

class ContentButton;
class FittedLabel;
class ModeRow;
class RefreshMenu;
class ScaleStrip;
class SymbolLabel;
class VariantsPanel;

class ModeBrowser : public QWidget {
public:
    using Filter = ModeFilter;
    // The dashboard's pending choice, which it owns.
    struct Selection {
        std::function<std::optional<FavoriteMode>()> get;
        std::function<void(std::optional<FavoriteMode>)> set;
    };

    ModeBrowser(DisplaySelection& model, const DisplayWindow::Panel& panel, Selection selected,
                QWidget* parent = nullptr);

    // The dashboard's choice changed outside the page (the selection bar, a palette command).
    void selectionChanged();
    // Rebuilds the catalogue from the newest snapshot and updates every widget in place.
    void refresh();

    const ModeBrowserState& state() const { return state_; }
    const ModeCatalogue& catalogue() const { return catalogue_; }
    QLineEdit* searchField() const { return search_; }
    const std::vector<ModeRow*>& rows() const { return rows_; }
    // The variants panel under each row (hidden unless its size is expanded).
    const std::vector<VariantsPanel*>& variantsPanels() const { return panels_; }
    ScaleStrip* strip() const { return strip_; }
    bool densityChanging() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refreshOnce();
    void show(const DisplayWindow::Panel& panel);
    void showFavourites();
    void showList();
    void fitFilter();
    void applyDensity();
    // Sends an intent for this page's display, as the newest snapshot names it.
    void send(const DisplayAction& action);
    // Runs a change of the page's own state, then hands a dropped choice to the dashboard.
    void change(const std::function<void()>& edit);

    DisplaySelection& model_;
    std::string uuid_;
    Selection selection_;
    ModeBrowserState state_;
    modes::Actions actions_;
    ModeCatalogue catalogue_;
    std::optional<CurrentModeMark> mark_;
    bool refreshing_ = false, again_ = false;
    double compactness_ = 0; // 1 for compact rows; between while the density changes
    QVariantAnimation* densityMotion_;

    QWidget* mirrored_;
    QLabel* mirroredText_;
    QPushButton* settings_;
    QWidget* catalogueBox_;
    QVBoxLayout* stack_;
    QWidget* heading_;
    QLabel* headingTitle_;
    QLabel* rateCaption_;
    RefreshMenu* refresh_;
    ScaleStrip* strip_;
    QWidget* favourites_;
    QWidget* favouriteScroller_;
    QHBoxLayout* favouriteButtons_;
    std::vector<QPushButton*> favouriteList_;
    FittedLabel* title_;
    QLabel* badge_;
    QWidget* segments_;
    QButtonGroup* segmentGroup_;
    QComboBox* filterMenu_;
    QWidget* searchBox_;
    QLineEdit* search_;
    QToolButton* findHint_;
    QToolButton* clear_;
    QShortcut* find_;
    QToolButton* density_;
    QWidget* empty_;
    SymbolLabel* emptySymbol_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QPushButton* showAll_;
    QWidget* list_;
    FittedLabel* headLooks_;
    FittedLabel* headScaling_;
    FittedLabel* headRate_;
    QVBoxLayout* rowsBox_;
    std::vector<ModeRow*> rows_;
    std::vector<VariantsPanel*> panels_;
    ContentButton* more_;
    QLabel* moreText_;
    QPushButton* collapse_;
};

} // namespace veluna
