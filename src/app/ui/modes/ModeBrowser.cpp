/*
 * Shows the modes of one display and turns clicks into a choice or an action for the model. User
 * edits pass through change(), which alters state_ and hands the choice to selection_. refresh()
 * then rebuilds catalogue_ from the current panel and state_, and show() writes it into the
 * widgets. The fixed widgets are made once in the constructor, while favourite buttons, rows and
 * panels are added or retired to match the catalogue. The row density is the exception: its
 * animation goes straight to the rows through applyDensity().
 */
#include "app/ui/modes/ModeBrowser.h"

#include <cmath>

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/modes/ContentButton.h"
#include "app/ui/modes/FittedLabel.h"
#include "app/ui/modes/ModeRow.h"
#include "app/ui/modes/ScaleStrip.h"
#include "app/ui/modes/VariantsPanel.h"
#include "app/ui/popover/CompactModePicker.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kBodySpacing = 13, kSpacing = 12, kCompactSpacing = 9, kToolbarSpacing = 7;
constexpr int kDensityMilliseconds = 200;
constexpr int kSearchMin = 104, kSearchMax = 156, kFilterMenuMax = 115;
constexpr double kBadgeFill = 0.055, kSearchFill = 0.05, kSearchCorner = 8;

// The count beside the title, on a faint capsule.
modes::CapsuleLabel* countBadge(QWidget* parent) {
    auto* label = new modes::CapsuleLabel(
        [](const QPalette& palette) { return modes::faded(palette.color(QPalette::WindowText), kBadgeFill); },
        parent);
    label->setObjectName("modeCount");
    label->setContentsMargins(6, 2, 6, 2);
    label->setFont(modes::font(textStyle::caption));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The search field's rounded box, outlined in the accent while the field has focus.
class SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent) : QWidget(parent) {}
    // Focus events go to the field, not to this box, so the box has to listen in to know when its
    // outline changes.
    void watch(QWidget* field) {
        field_ = field;
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        // Only observes: the field still receives the event.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel outline wholly inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSearchCorner, kSearchCorner);
        p.fillPath(path, modes::faded(palette().color(QPalette::WindowText), kSearchFill));
        if (field_ && field_->hasFocus()) {
            p.setPen(QPen(kAccent, 1));
            p.drawPath(path);
        }
    }

private:
    QWidget* field_ = nullptr;
};

QToolButton* smallButton(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Reachable with the Tab key, but a click does not take the focus from the search field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

FittedLabel* heading(QWidget* parent, int width, Qt::Alignment alignment) {
    auto* label = new FittedLabel(11, QFont::Medium, 0.75, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    // A width of 0 leaves the heading free to stretch; the others are pinned to their column.
    if (width > 0) label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
} // namespace

// Builds the fixed widgets with most texts still empty, since show() writes them on each refresh.
// The order of the blocks added to stack_ is the order on screen.
ModeBrowser::ModeBrowser(DisplaySelection& model, const DisplayWindow::Panel& panel, Selection selected,
                         QWidget* parent)
    : QWidget(parent), model_(model), uuid_(panel.display.uuid), selection_(std::move(selected)) {
    setObjectName("modeBrowser");
    state_.compactRows = storedCompactRows(model_.defaults());
    // The density as a number from 0, standard, to 1, compact. An animation moves it between the
    // two, while state_.compactRows already holds the target.
    compactness_ = state_.compactRows ? 1 : 0;
    densityMotion_ = new QVariantAnimation(this);
    densityMotion_->setDuration(kDensityMilliseconds);
    densityMotion_->setEasingCurve(QEasingCurve::InOutQuad);
    // An animation step changes only spacing and row heights, so the catalogue is not rebuilt for
    // it.
    QObject::connect(densityMotion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        compactness_ = v.toDouble();
        applyDensity();
    });
    // Shared by the strip, the rows and the variant panels. Choosing and expanding change local
    // state through change(). The star only sends an action; the list is redrawn when the model
    // reports changed panels.
    modes::Actions actions{
        .choose = [this](const FavoriteMode& id) { change([&] { state_.selected = id; }); },
        .toggleExpanded = [this](const Rung& size) { change([&] { state_.toggleExpanded(size); }); },
        .star = [this](const ModeChoice& choice) { send(DisplayAction{DisplayAction::Favorite{choice.id}}); },
    };

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // The note that stands instead of the catalogue while the display mirrors another.
    mirrored_ = new QWidget(this);
    mirrored_->setObjectName("mirroredNote");
    {
        auto* column = new QVBoxLayout(mirrored_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kBodySpacing);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new SymbolLabel("rectangle.on.rectangle", QPalette::PlaceholderText, 14, mirrored_));
        mirroredText_ = plainLabel({}, mirrored_);
        mirroredText_->setWordWrap(true);
        mirroredText_->setFont(modes::font(textStyle::callout));
        mirroredText_->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(mirroredText_, 1);
        column->addLayout(line);
        settings_ = new QPushButton(mirrored_);
        settings_->setObjectName("openDisplaySettings");
        PressFeedback::install(settings_, 0.975);
        QObject::connect(settings_, &QPushButton::clicked, this,
                         [this] { send(DisplayAction{DisplayAction::DisplaySettings{}}); });
        column->addWidget(settings_, 0, Qt::AlignLeading);
    }
    body->addWidget(mirrored_);

    // Holds everything but the mirror note, so show() can swap the two with one visibility call
    // each.
    catalogueBox_ = new QWidget(this);
    stack_ = new QVBoxLayout(catalogueBox_);
    stack_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(catalogueBox_);

    // 1. The heading row.
    heading_ = new QWidget(catalogueBox_);
    heading_->setObjectName("modeHeading");
    {
        auto* row = new QHBoxLayout(heading_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        headingTitle_ = plainLabel({}, heading_);
        headingTitle_->setFont(modes::font(16, QFont::DemiBold));
        row->addWidget(headingTitle_);
        row->addStretch(1);
        rateCaption_ = plainLabel({}, heading_);
        rateCaption_->setFont(modes::font(textStyle::callout));
        rateCaption_->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(rateCaption_);
        refresh_ = new RefreshMenu(model_, panel, heading_);
        row->addWidget(refresh_);
    }
    stack_->addWidget(heading_);

    // 2. The scale strip.
    strip_ = new ScaleStrip(actions, catalogueBox_);
    stack_->addWidget(strip_);

    // 3. The favourite modes.
    favourites_ = new QWidget(catalogueBox_);
    favourites_->setObjectName("favouriteModes");
    {
        auto* row = new QHBoxLayout(favourites_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* star = new SymbolLabel("star.fill", QPalette::WindowText, 14, favourites_);
        star->setObjectName("favouritesStar");
        // Only this one role is set; the remaining colours are still inherited from the parent.
        QPalette orange;
        orange.setColor(QPalette::WindowText, kOrange);
        star->setPalette(orange);
        star->setFixedWidth(16);
        row->addWidget(star);
        auto* scroller = new QScrollArea(favourites_);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The inner widget fills the scroller, and the stretch at its end then keeps a few buttons
        // at the leading side.
        scroller->setWidgetResizable(true);
        scroller->viewport()->setAutoFillBackground(false);
        auto* strip = new QWidget;
        strip->setAutoFillBackground(false);
        favouriteButtons_ = new QHBoxLayout(strip);
        favouriteButtons_->setContentsMargins(0, 3, 0, 3);
        // Must stay the last item: showFavourites() inserts its buttons just before it.
        favouriteButtons_->addStretch(1);
        scroller->setWidget(strip);
        favouriteScroller_ = scroller;
        row->addWidget(scroller, 1);
    }
    stack_->addWidget(favourites_);

    // 4. The divider.
    {
        auto* line = new QWidget(catalogueBox_);
        auto* column = new QVBoxLayout(line);
        column->setContentsMargins(0, 4, 0, 4);
        column->addWidget(divider(line));
        stack_->addWidget(line);
    }

    // 5. The toolbar.
    {
        auto* bar = new QWidget(catalogueBox_);
        bar->setObjectName("modeToolbar");
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kToolbarSpacing);
        title_ = new FittedLabel(16, QFont::DemiBold, 0.78, bar);
        title_->setObjectName("modeTitle");
        row->addWidget(title_, 0);
        badge_ = countBadge(bar);
        row->addWidget(badge_, 0, Qt::AlignVCenter);
        row->addStretch(1);

        segments_ = new QWidget(bar);
        segments_->setObjectName("filterSegments");
        auto* segmentRow = new QHBoxLayout(segments_);
        segmentRow->setContentsMargins(0, 0, 0, 0);
        segmentRow->setSpacing(0);
        segmentGroup_ = new QButtonGroup(segments_);
        segmentGroup_->setExclusive(true);
        filterMenu_ = new QComboBox(bar);
        filterMenu_->setObjectName("filterMenu");
        filterMenu_->setMaximumWidth(kFilterMenuMax);
        // The same filters go into the segments and the menu, and fitFilter() shows one of the
        // two. show() uses int(f) as the menu's row as well as the button's id, so kModeFilters
        // has to yield 0, 1, 2 and so on in order.
        for (ModeFilter f : kModeFilters) {
            auto* segment = new QToolButton(segments_);
            segment->setObjectName(QString::fromUtf8("filter-%1").arg(int(f)));
            segment->setCheckable(true);
            segment->setFont(modes::font(11));
            segmentGroup_->addButton(segment, int(f));
            segmentRow->addWidget(segment);
            filterMenu_->addItem({}, int(f));
        }
        // Emitted for clicks only. The setChecked() calls in show() do not raise it, so a refresh
        // cannot set the filter again.
        QObject::connect(segmentGroup_, &QButtonGroup::idClicked, this,
                         [this](int id) { change([&] { state_.setFilter(ModeFilter(id)); }); });
        // Unlike a change of the current index, activation comes from the user alone, so show()
        // can set the index without coming back here.
        QObject::connect(filterMenu_, &QComboBox::activated, this, [this](int index) {
            change([&] { state_.setFilter(ModeFilter(filterMenu_->itemData(index).toInt())); });
        });
        row->addWidget(segments_);
        row->addWidget(filterMenu_);

        auto* box = new SearchBox(bar);
        searchBox_ = box;
        searchBox_->setObjectName("searchBox");
        searchBox_->setMinimumWidth(kSearchMin);
        searchBox_->setMaximumWidth(kSearchMax);
        auto* field = new QHBoxLayout(searchBox_);
        field->setContentsMargins(8, 6, 8, 6);
        field->setSpacing(6);
        field->addWidget(new SymbolLabel("magnifyingglass", QPalette::PlaceholderText, 14, searchBox_));
        search_ = new QLineEdit(searchBox_);
        search_->setObjectName("modeSearch");
        search_->setFrame(false);
        search_->setMinimumWidth(30);
        QPalette clear; // the box paints the field's fill
        clear.setColor(QPalette::Base, Qt::transparent);
        search_->setPalette(clear);
        box->watch(search_);
        field->addWidget(search_, 1);
        // Follows typing only. The text that show() writes does not raise this signal and so
        // starts no further refresh.
        QObject::connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
            change([&] { state_.setSearch(text.toStdString()); });
        });
        findHint_ = smallButton(searchBox_, "findHint");
        findHint_->setFont(modes::font(textStyle::caption));
        findHint_->setForegroundRole(QPalette::PlaceholderText);
        PressFeedback::install(findHint_, 0.975);
        field->addWidget(findHint_);
        clear_ = smallButton(searchBox_, "clearSearch");
        clear_->setIcon(symbolIcon("xmark.circle.fill", QPalette::PlaceholderText, 14));
        clear_->setIconSize(QSize(14, 14));
        // Empties the state, not the field; the refresh that follows finds the two different and
        // clears the field.
        QObject::connect(clear_, &QToolButton::clicked, this,
                         [this] { change([&] { state_.setSearch({}); }); });
        field->addWidget(clear_);
        // The platform's Find key focuses the field while it is empty.
        find_ = new QShortcut(QKeySequence(QKeySequence::Find), this);
        // The key works wherever the focus is in the window, not just inside this browser.
        find_->setContext(Qt::WindowShortcut);
        auto focusSearch = [this] { search_->setFocus(Qt::ShortcutFocusReason); };
        QObject::connect(find_, &QShortcut::activated, this, focusSearch);
        QObject::connect(findHint_, &QToolButton::clicked, this, focusSearch);
        row->addWidget(searchBox_);

        density_ = smallButton(bar, "densitySwitch");
        density_->setFixedSize(25, 26);
        density_->setIconSize(QSize(16, 16));
        PressFeedback::install(density_, 0.975);
        RowHighlight::install(density_);
        // The density does not touch the choice, so this calls refresh() directly instead of going
        // through change().
        QObject::connect(density_, &QToolButton::clicked, this, [this] {
            state_.compactRows = !state_.compactRows;
            storeCompactRows(model_.defaults(), state_.compactRows);
            const double target = state_.compactRows ? 1 : 0;
            // Stopping first lets a second click in mid-animation turn back from the density
            // reached so far instead of jumping to an end.
            densityMotion_->stop();
            // With reduced motion or while hidden no animation starts, and show() then finds none
            // running and sets the final density at once.
            if (!reduceMotion() && isVisible()) {
                densityMotion_->setStartValue(compactness_);
                densityMotion_->setEndValue(target);
                densityMotion_->start();
            }
            // Comes after the start, so show() sees the animation running and leaves the
            // intermediate value alone.
            refresh();
        });
        row->addWidget(density_);
        stack_->addWidget(bar);
    }

    // 6. The empty state.
    empty_ = new QWidget(catalogueBox_);
    empty_->setObjectName("modesEmpty");
    {
        auto* column = new QVBoxLayout(empty_);
        column->setContentsMargins(0, 18, 0, 18);
        column->setSpacing(10);
        emptySymbol_ =
            new SymbolLabel("magnifyingglass", QPalette::PlaceholderText, textStyle::title2 + 5, empty_);
        emptySymbol_->setFixedSize(28, 28);
        column->addWidget(emptySymbol_, 0, Qt::AlignHCenter);
        emptyTitle_ = plainLabel({}, empty_);
        emptyTitle_->setObjectName("emptyTitle");
        emptyTitle_->setFont(modes::font(textStyle::headline, QFont::DemiBold));
        emptyText_ = plainLabel({}, empty_);
        emptyText_->setObjectName("emptyText");
        emptyText_->setFont(modes::font(textStyle::callout));
        emptyText_->setWordWrap(true);
        for (auto* label : {emptyTitle_, emptyText_}) {
            label->setForegroundRole(QPalette::PlaceholderText);
            label->setAlignment(Qt::AlignCenter);
            column->addWidget(label);
        }
        showAll_ = new QPushButton(empty_);
        showAll_->setObjectName("showAllModes");
        PressFeedback::install(showAll_, 0.975);
        QObject::connect(showAll_, &QPushButton::clicked, this,
                         [this] { change([&] { state_.showAll(); }); });
        column->addWidget(showAll_, 0, Qt::AlignHCenter);
    }
    stack_->addWidget(empty_);

    // 7. The list.
    list_ = new QWidget(catalogueBox_);
    list_->setObjectName("modeList");
    {
        auto* column = new QVBoxLayout(list_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1);
        auto* heads = new QHBoxLayout;
        heads->setContentsMargins(7, 0, 7, 6);
        heads->setSpacing(4);
        headLooks_ = heading(list_, 0, Qt::AlignLeading);
        // The column widths come from ModeRow's constants, so a change there moves the headings
        // along with the cells.
        heads->addSpacing(ModeRow::kStatusWidth + 9);
        heads->addWidget(headLooks_, 1);
        headScaling_ = heading(list_, ModeRow::kScalingWidth, Qt::AlignLeading);
        heads->addWidget(headScaling_);
        headRate_ = heading(list_, ModeRow::kRateWidth, Qt::AlignHCenter);
        heads->addWidget(headRate_);
        auto* star = new SymbolLabel("star", QPalette::PlaceholderText, 12, list_);
        star->setFixedWidth(ModeRow::kStarWidth);
        star->setObjectName("favouritesHeading");
        heads->addWidget(star);
        column->addLayout(heads);
        column->addWidget(divider(list_));
        // showList() fills this with pairs: a row, then the panel that opens below it.
        rowsBox_ = new QVBoxLayout;
        rowsBox_->setSpacing(1);
        column->addLayout(rowsBox_);

        more_ = new ContentButton(list_);
        more_->setObjectName("moreSizes");
        PressFeedback::install(more_, 0.975);
        RowHighlight::install(more_);
        auto* moreRow = new QHBoxLayout(more_);
        moreRow->setContentsMargins(0, 5, 0, 5);
        moreRow->setSpacing(6);
        moreRow->addStretch(1);
        moreText_ = plainLabel({}, more_);
        moreText_->setFont(modes::font(textStyle::callout));
        moreText_->setForegroundRole(QPalette::PlaceholderText);
        moreRow->addWidget(moreText_);
        moreRow->addWidget(new SymbolLabel("chevron.down", QPalette::PlaceholderText, 12, more_));
        moreRow->addStretch(1);
        // Called once the label is complete, because it reaches only children that already exist.
        more_->passClicks();
        QObject::connect(more_, &QAbstractButton::clicked, this,
                         [this] { change([&] { state_.expandedList = true; }); });
        column->addWidget(more_);
        collapse_ = new QPushButton(list_);
        collapse_->setObjectName("collapseList");
        collapse_->setFlat(true);
        modes::tint(collapse_, true, QPalette::ButtonText);
        QObject::connect(collapse_, &QPushButton::clicked, this,
                         [this] { change([&] { state_.expandedList = false; }); });
        column->addWidget(collapse_, 0, Qt::AlignHCenter);
    }
    stack_->addWidget(list_);

    // Rows and panels are made as the list grows, and kept.
    actions_ = actions;

    connect(&model_, &DisplaySelection::changed, this, [this](DisplaySelection::Fields fields) {
        using F = DisplaySelection::Field;
        // Only these two fields affect what is shown, so other changes of the model cost no
        // rebuild.
        if (fields.intersects({F::panels, F::favoritesRequest})) refresh();
    });
    // Fills the widgets for the first time; until here the texts and rows are missing.
    refresh();
}

// Looks the display up anew by its id, so the action carries its current data. If the display has
// gone, the action is dropped.
void ModeBrowser::send(const DisplayAction& action) {
    if (const auto* panel = model_.panel(uuid_)) {
        auto display = panel->display; // the outlet may republish the panels
        model_.send(display, action);
    }
}

// The path for edits of the state. It takes in the shared choice first, so an edit that leaves the
// choice alone does not write back an outdated one. The choice is set only when it differs, and
// the refresh runs in either case, since a filter or search may have changed alone.
void ModeBrowser::change(const std::function<void()>& edit) {
    state_.selected = selection_.get();
    edit();
    if (selection_.get() != state_.selected) selection_.set(state_.selected);
    refresh();
}

void ModeBrowser::selectionChanged() {
    // state_ already holds a choice that this browser set itself, so its own echo ends here
    // without another refresh.
    if (selection_.get() != state_.selected) refresh();
}

// Brings the widgets up to date. It may be called while it is already running, because a pass can
// change the selection or the model and both can report back.
void ModeBrowser::refresh() {
    // A choice handed to the dashboard comes back here; that pass is taken up by this one.
    if (refreshing_) {
        again_ = true;
        return;
    }
    refreshing_ = true;
    // A nested call only sets again_ and returns, so passes follow one another instead of nesting.
    // The flag is cleared before the pass, so a request made during it is not lost.
    do {
        again_ = false;
        refreshOnce();
    } while (again_);
    refreshing_ = false;
}

void ModeBrowser::refreshOnce() {
    // A copy: handing the choice to the dashboard may publish anew.
    std::optional<DisplayWindow::Panel> panel;
    if (const auto* shown = model_.panel(uuid_)) panel = *shown;
    // The display is no longer listed; the widgets keep their last content.
    if (!panel) return;
    state_.selected = selection_.get();
    // A request to show the favourites is used up once. Clearing it changes the model, and the
    // refresh that this may trigger becomes another pass of the loop in refresh().
    if (model_.favoritesRequest()) {
        state_.openFavorites();
        model_.setFavoritesRequest(std::nullopt);
    }
    const auto mark = currentModeMark(*panel);
    // When the display has moved to another mode since the last pass, a pending choice no longer
    // refers to what the user saw and is dropped. On the first pass there is no earlier mark, so a
    // choice handed in stays.
    if (mark_ && *mark_ != mark) state_.selected.reset();
    mark_ = mark;
    catalogue_ = buildCatalogue(*panel, state_);
    // The chosen mode is not in the catalogue. Since the catalogue was built with that choice, it
    // is built again without it.
    if (state_.selected && !catalogue_.selectedChoice) {
        state_.selected.reset();
        catalogue_ = buildCatalogue(*panel, state_);
    }
    show(*panel);
    // Passes on a choice dropped above. By now the widgets already show the result, and an
    // unchanged choice is not reported.
    if (selection_.get() != state_.selected) selection_.set(state_.selected);
}

// Writes catalogue_ and state_ into the widgets. Texts are looked up on each call rather than
// kept, so a change of language is taken up by the next refresh.
void ModeBrowser::show(const DisplayWindow::Panel& panel) {
    mirroredText_->setText(QString::fromStdString(L("当前使用系统镜像。切换到扩展显示后即可调整模式。")));
    settings_->setText(menuText(L("打开系统显示器设置")));
    const auto& cat = catalogue_;
    mirrored_->setVisible(cat.mirrored);
    catalogueBox_->setVisible(!cat.mirrored);
    // Nothing below is visible while mirrored, so it keeps its old content until a later refresh.
    if (cat.mirrored) return;
    // A running animation owns the value; overwriting it would make the rows jump to the end.
    if (densityMotion_->state() != QAbstractAnimation::Running) compactness_ = state_.compactRows ? 1 : 0;
    // Goes from 12 at standard to 9 at compact: halfway, 12 - 3 * 0.5 = 10.5 is rounded to 11.
    stack_->setSpacing(int(std::lround(kSpacing - (kSpacing - kCompactSpacing) * compactness_)));

    heading_->setVisible(cat.headingTitle.has_value());
    if (cat.headingTitle) headingTitle_->setText(QString::fromStdString(*cat.headingTitle));
    rateCaption_->setVisible(cat.headingRateCaption);
    rateCaption_->setText(QString::fromStdString(L("刷新率")));
    refresh_->setPanel(panel);
    // Applied after setPanel() so that the catalogue has the last word. It can only hide or
    // disable the menu here, not bring it back.
    if (!cat.refreshMenu) refresh_->hide();
    if (cat.refreshDisabled) refresh_->setEnabled(false);
    refresh_->setToolTip(plainToolTip(L("直接调整当前模式的刷新率。预选时请先取消或应用模式。")));

    strip_->setVisible(cat.showStrip);
    if (cat.showStrip) strip_->set(cat.stripChoices, cat.stripActive, panel.identity.artwork);
    showFavourites();

    title_->setText(QString::fromStdString(L("显示模式")));
    badge_->setText(QString::number(cat.badge));
    for (ModeFilter f : kModeFilters) {
        const QString label = menuText(filterLabel(f));
        auto* segment = segmentGroup_->button(int(f));
        segment->setText(label);
        segment->setChecked(f == state_.filter);
        filterMenu_->setItemText(int(f), label);
    }
    filterMenu_->setCurrentIndex(int(state_.filter));
    filterMenu_->setAccessibleName(QString::fromStdString(L("筛选显示模式")));
    segments_->setAccessibleName(filterMenu_->accessibleName());
    const QString search = QString::fromStdString(state_.search);
    // Compared first, because writing the text again while the user types would throw the cursor
    // to the end.
    if (search_->text() != search) search_->setText(search);
    search_->setPlaceholderText(QString::fromStdString(L("搜索")));
    findHint_->setText(QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText));
    // The shortcut hint and the clear button take turns: the first stands in an empty field, the
    // second in a filled one.
    findHint_->setVisible(state_.search.empty());
    find_->setEnabled(state_.search.empty());
    clear_->setVisible(!state_.search.empty());
    clear_->setAccessibleName(QString::fromStdString(L("清除搜索")));
    // Names the density that a click would switch to, not the present one.
    const std::string densityText = L(state_.compactRows ? "使用标准行距" : "使用紧凑行距");
    density_->setIcon(state_.compactRows ? symbolIcon("list.bullet", kAccent, 16)
                                         : symbolIcon("list.bullet.indent", QPalette::PlaceholderText, 16));
    density_->setToolTip(plainToolTip(densityText));
    density_->setAccessibleName(QString::fromStdString(densityText));
    // Runs after the badge and the segments have their texts, since their widths decide which
    // filter control fits.
    fitFilter();

    // The empty state and the list exclude each other; the one not shown is not updated either.
    empty_->setVisible(cat.empty != ModeCatalogue::Empty::none);
    if (cat.empty != ModeCatalogue::Empty::none) {
        const auto texts = emptyTexts(cat.empty, state_);
        emptySymbol_->setSymbol(texts.symbol);
        emptyTitle_->setText(QString::fromStdString(texts.headline));
        emptyText_->setText(QString::fromStdString(texts.hint));
        showAll_->setText(menuText(L("查看全部模式")));
    }
    list_->setVisible(cat.empty == ModeCatalogue::Empty::none);
    if (cat.empty == ModeCatalogue::Empty::none) showList();
}

// Keeps one button for each favourite. Existing buttons are reused for whatever favourite now has
// their position, and only the surplus at the end is retired.
void ModeBrowser::showFavourites() {
    const auto& choices = catalogue_.favouriteChoices;
    favourites_->setVisible(!choices.empty());
    while (favouriteList_.size() > choices.size()) {
        modes::retire(favouriteList_.back());
        favouriteList_.pop_back();
    }
    while (favouriteList_.size() < choices.size()) {
        auto* button = new QPushButton(favouriteButtons_->parentWidget());
        button->setObjectName("favouriteMode");
        button->setFont(modes::font(11));
        PressFeedback::install(button, 0.975);
        // The button remembers its position, not a mode, because it is reused when the favourites
        // change. The mode is looked up at the click.
        const std::size_t index = favouriteList_.size();
        QObject::connect(button, &QPushButton::clicked, this, [this, index] {
            // Guards against a click on a button whose position the current catalogue no longer
            // has.
            if (index < catalogue_.favouriteChoices.size()) {
                // Copied, because change() rebuilds the catalogue that holds the original.
                auto id = catalogue_.favouriteChoices[index].id;
                change([&] { state_.selected = id; });
            }
        });
        // Just before the closing stretch: with two buttons the layout counts three items, and the
        // new one goes in at 2.
        favouriteButtons_->insertWidget(favouriteButtons_->count() - 1, button);
        favouriteList_.push_back(button);
    }
    if (auto* star = favourites_->findChild<QWidget*>("favouritesStar"))
        star->setAccessibleName(QString::fromStdString(L("常用模式")));
    for (std::size_t i = 0; i < choices.size(); ++i) {
        favouriteList_[i]->setText(menuText(inReadingOrder(
            modeSearchText(choices[i]), favouriteList_[i]->layoutDirection() == Qt::RightToLeft)));
        favouriteList_[i]->setToolTip(plainToolTip(choices[i].variantLabel()));
    }
    // The scroller shows one row of buttons, without scroll bars.
    favouriteScroller_->setFixedHeight(favouriteButtons_->parentWidget()->sizeHint().height());
}

// Fits the pool of rows to the catalogue and fills it. rows_ and panels_ run in parallel: index i
// in both belongs to catalogue row i, so they have to grow and shrink together.
void ModeBrowser::showList() {
    const auto& cat = catalogue_;
    headLooks_->setText(QString::fromStdString(L("界面尺寸")));
    headScaling_->setText(QString::fromStdString(L("缩放方式")));
    headRate_->setText(QString::fromStdString(L("刷新率")));
    if (auto* star = list_->findChild<QWidget*>("favouritesHeading"))
        star->setAccessibleName(QString::fromStdString(L("收藏")));
    while (rows_.size() > cat.rows.size()) {
        modes::retire(rows_.back());
        modes::retire(panels_.back());
        rows_.pop_back();
        panels_.pop_back();
    }
    while (rows_.size() < cat.rows.size()) {
        auto* row = new ModeRow(actions_, list_);
        auto* panel = new VariantsPanel(actions_, list_);
        // Added in pairs so that a panel always lies directly under its row.
        rowsBox_->addWidget(row);
        rowsBox_->addWidget(panel);
        rows_.push_back(row);
        panels_.push_back(panel);
    }
    std::optional<DisplayWindow::Panel> shown;
    // Copied once for all rows, so the variant lines below come from one state of the display.
    if (const auto* panel = model_.panel(uuid_)) shown = *panel;
    for (std::size_t i = 0; i < cat.rows.size(); ++i) {
        const auto& row = cat.rows[i];
        rows_[i]->set(row, compactness_);
        // Closed panels are only told to stay closed; their lines are not worked out until the row
        // is opened.
        panels_[i]->setShown(row.variantsPanel);
        if (row.variantsPanel && shown)
            panels_[i]->set(variantLines(cat.groups[row.group], *shown, state_.selected));
    }
    more_->setVisible(cat.moreCount > 0);
    if (cat.moreCount > 0)
        moreText_->setText(QString::fromStdString(L("显示其余 %@ 个尺寸", std::to_string(cat.moreCount))));
    collapse_->setVisible(cat.collapseButton);
    collapse_->setText(menuText(L("收起列表")));
}

bool ModeBrowser::densityChanging() const {
    return densityMotion_->state() == QAbstractAnimation::Running;
}

// The light update for an animation step: it resets the spacing as show() does and passes the
// value to the existing rows, without touching texts or the catalogue.
void ModeBrowser::applyDensity() {
    stack_->setSpacing(int(std::lround(kSpacing - (kSpacing - kCompactSpacing) * compactness_)));
    for (auto* row : rows_)
        row->setCompactness(compactness_);
}

// Adds up the least width the toolbar needs: the title shrunk to its minimum, the search box at
// 104 and five gaps of 7. With a title of 60, a badge of 24, segments of 220 and the switch at 25
// that is 468. The segments are measured even while hidden, so they return when the window widens.
void ModeBrowser::fitFilter() {
    // The segments when they fit beside the title, the count, the search and the switch; the
    // pop-up menu otherwise.
    const int needed = title_->minimumSizeHint().width() + badge_->sizeHint().width() +
                       segments_->sizeHint().width() + kSearchMin + density_->width() + 5 * kToolbarSpacing;
    const bool fits = width() >= needed;
    segments_->setVisible(fits);
    filterMenu_->setVisible(!fits);
}

void ModeBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The choice depends on the browser's width, so it is made again on each resize, without a
    // full refresh.
    fitFilter();
}

} // namespace veluna
