/*
 * Builds the popover's content: a fixed header above a scrolling column of display tiles, group
 * brightness, the arrangement map and a notice. Apart from the tiles, the widgets are made once,
 * and refresh() fills them from the model, first at the end of construction and then when one of
 * the watched fields changes. Clicks go the other way, as actions or a new selection sent to the
 * model. Folding is view state kept outside the model, so tapped() refreshes by hand when the
 * selection stays the same. Refreshes and layout requests both end in measure(), which reports the
 * height the content wants.
 */
#include "app/ui/popover/CompactDashboard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/WorkspaceMenu.h"
#include "app/ui/popover/ArrangementPreview.h"
#include "app/ui/popover/CompactModePicker.h"
#include "app/ui/popover/ConfirmationBar.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
QToolButton* iconButton(QWidget* parent, const char* name, QSize size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    button->setIconSize(QSize(18, 18));
    return button;
}

// The buttons given this help show only an icon, so one text serves as both tooltip and name for
// screen readers.
void setHelp(QWidget* widget, const std::string& text) {
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleName(QString::fromStdString(text));
}

// The tile's select button: the artwork, title, subtitle and chevron in one hit area.
class TileButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // The child labels and artwork draw everything visible; an override is still needed because
    // QAbstractButton leaves painting pure virtual.
    void paintEvent(QPaintEvent*) override {}
};
} // namespace

// One display's card in the popover.
class CompactTile : public QWidget {
public:
    // Builds the rows once and connects handlers that read panel_ and expanded_ when they fire, so
    // they act on the latest setPanel call. Title, subtitle and fold state are still unset
    // afterwards; refresh() calls setPanel in the same pass that makes the tile.
    CompactTile(DisplaySelection& model, const DisplayWindow::Panel& panel, CompactDashboard* owner)
        : QWidget(owner), model_(model), panel_(panel) {
        setObjectName(QString::fromStdString("tile-" + panel.display.uuid));
        column_ = new QVBoxLayout(this);
        column_->setSpacing(11);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        button_ = new TileButton(this);
        button_->setObjectName("tileButton");
        PressFeedback::install(button_, 0.975);
        auto* label = new QHBoxLayout(button_);
        label->setContentsMargins(0, 3, 0, 3);
        label->setSpacing(9);
        artwork_ = new ScreenArtwork(panel, 45, button_);
        artwork_->setFixedSize(45, 32);
        label->addWidget(artwork_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        title_ = plainLabel({}, button_);
        title_->setObjectName("tileTitle");
        subtitle_ = plainLabel({}, button_);
        subtitle_->setObjectName("tileSubtitle");
        QFont sf = subtitle_->font();
        sf.setPointSizeF(sf.pointSizeF() * 0.85);
        subtitle_->setFont(sf);
        subtitle_->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(title_);
        texts->addWidget(subtitle_);
        label->addLayout(texts, 1);
        chevron_ = new SymbolLabel("chevron.down", QPalette::PlaceholderText, 14, button_);
        label->addWidget(chevron_);
        row->addWidget(button_, 1);
        button_->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(button_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu menu(this);
            identityActions(&menu, model_, panel_);
            menu.exec(button_->mapToGlobal(at));
        });
        QObject::connect(button_, &QAbstractButton::clicked, this,
                         [this, owner] { owner->tapped(panel_.display.uuid, expanded_); });

        more_ = new QToolButton(this);
        more_->setObjectName("moreMenu");
        more_->setAutoRaise(true);
        more_->setPopupMode(QToolButton::InstantPopup);
        more_->setFixedSize(22, 26);
        hideMenuIndicator(more_);
        auto* moreMenu = new QMenu(more_);
        more_->setMenu(moreMenu);
        // Filled just before each showing, so the actions match the current panel and a refresh
        // leaves an open menu alone.
        QObject::connect(moreMenu, &QMenu::aboutToShow, this, [this, moreMenu] {
            clearMenu(moreMenu);
            identityActions(moreMenu, model_, panel_);
        });
        row->addWidget(more_);
        power_ = makePowerToggle(model, panel, this);
        row->addWidget(power_.widget);
        column_->addLayout(row);

        // What an unfolded tile adds below its row; folding animates its height.
        detail_ = new QWidget(this);
        detail_->setObjectName("tileDetail");
        auto* detail = new QVBoxLayout(detail_);
        detail->setContentsMargins(0, 0, 0, 0);
        detail->setSpacing(11);
        divider_ = divider(detail_, Qt::Horizontal);
        detail->addWidget(divider_);
        controls_ = makeDisplayControls(model, panel, detail_);
        detail->addWidget(controls_.widget);
        picker_ = new CompactModePicker(model, panel, detail_);
        detail->addWidget(picker_);
        message_ = new Notice({}, detail_);
        message_->setObjectName("tileMessage");
        detail->addWidget(message_);
        column_->addWidget(detail_);
        fold_ = new QVariantAnimation(this);
        fold_->setDuration(kFoldMilliseconds);
        fold_->setEasingCurve(QEasingCurve::InOutCubic);
        // Only the maximum height is animated; the layout then squeezes the detail and moves
        // whatever lies below it.
        QObject::connect(fold_, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& height) { detail_->setMaximumHeight(height.toInt()); });
        QObject::connect(fold_, &QVariantAnimation::finished, this, [this] { settleFold(); });
    }

    void setPanel(const DisplayWindow::Panel& panel, bool expanded, bool selected) {
        // Stored before the rest because showDetailRows and settleFold read these members further
        // down.
        panel_ = panel;
        expanded_ = expanded;
        selected_ = selected;
        artwork_->setPanel(panel);
        QString title = QString::fromStdString(displayTitle(panel));
        QFont tf = title_->font();
        tf.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        title_->setFont(tf);
        // Measured with the weight just chosen, since it changes the text's width. Beyond 220
        // pixels the middle is cut out, and the tooltip keeps the full title.
        title_->setText(QFontMetrics(tf).elidedText(title, Qt::ElideMiddle, 220));
        title_->setToolTip(plainToolTip(title));
        title_->setAlignment(leadingEdge(this));
        subtitle_->setAlignment(leadingEdge(this));
        subtitle_->setText(QString::fromStdString(
            inReadingOrder(compactSubtitle(panel), layoutDirection() == Qt::RightToLeft)));
        chevron_->setSymbol(expanded ? "chevron.up" : "chevron.down");
        button_->setAccessibleName(title);
        more_->setIcon(symbolIcon("ellipsis", QPalette::ButtonText));
        more_->setAccessibleName(QString::fromStdString(L("显示器标识")));
        more_->setToolTip(plainToolTip(L("编辑或识别显示器")));
        power_.update(panel);
        controls_.update(panel);
        picker_->setPanel(panel);
        // The old text stays when the message is gone, so a tile that folds for that reason keeps
        // its words while it shrinks.
        if (panel.message) message_->setText(*panel.message);
        // A disconnected panel without a message has nothing to unfold, so its detail stays closed
        // even when the tile is expanded.
        const bool open = expanded && (panel.connected || panel.message.has_value());
        // Goes straight to the final state for the first panel, with reduced motion, while not
        // visible, or when the open state is unchanged. The last case includes a refresh during a
        // running fold, which then ends at once. Stopping early does not emit finished, so
        // settleFold is called directly.
        if (!shaped_ || open == open_ || reduceMotion() || !isVisible()) {
            fold_->stop();
            shaped_ = true;
            open_ = open;
            settleFold();
        } else {
            // Unfolding shows the new rows at once and grows to them; folding keeps them while it
            // shrinks, and hides them at the end.
            open_ = open;
            // The rows must be shown before the target height is read below, because hidden rows
            // do not count in the size hint.
            if (open) showDetailRows();
            // Starting from the height on screen lets a fold turn round midway: reversed at 80
            // pixels, it runs from 80 and does not jump.
            const int from = detail_->isVisible() ? detail_->height() : 0;
            // The cap goes on before the detail is shown, otherwise it could appear at full height
            // first.
            detail_->setMaximumHeight(from);
            detail_->show();
            fold_->stop();
            fold_->setStartValue(from);
            // Opening ends at the full size hint and closing at 0; settleFold then lifts the cap,
            // or hides the detail.
            fold_->setEndValue(open ? detail_->sizeHint().height() : 0);
            fold_->start();
        }
        // The margins follow the expanded flag and change at once; they are not part of the
        // animation.
        int vertical = expanded ? 12 : 6;
        column_->setContentsMargins(12, vertical, 12, vertical);
        update();
    }

    bool expanded() const { return expanded_; }
    QWidget* button() const { return button_; }

    static constexpr int kFoldMilliseconds = 190;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!selected_) return;
        QPainter p(this);
        paintCard(p, QRectF(rect()).adjusted(0, 0, 0, -1), palette(),
                  {16, QPalette::Base, 0.85, QPalette::Mid, 0.42, 0.045});
    }

private:
    // The rows an unfolded tile shows for its panel.
    void showDetailRows() {
        // The controls need a connected display, and the mode picker also needs one that is not
        // mirrored. The message depends on neither, so a disconnected display can still show it.
        const bool controls = expanded_ && panel_.connected;
        divider_->setVisible(controls);
        controls_.widget->setVisible(controls);
        picker_->setVisible(controls && !panel_.mirrored);
        message_->setVisible(expanded_ && panel_.message.has_value());
    }
    void settleFold() {
        // After a fold this is where the rows are finally hidden; they were left visible while the
        // detail shrank.
        showDetailRows();
        // Lifts the animation's cap. Otherwise an open detail would stay clamped at its last
        // height and cut off a message that later grows longer.
        detail_->setMaximumHeight(QWIDGETSIZE_MAX);
        detail_->setVisible(open_);
    }

    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    bool expanded_ = false;
    bool open_ = false;   // the detail shows, or is unfolding
    bool shaped_ = false; // the first panel was shown (it never animates)
    bool selected_ = false;
    QVBoxLayout* column_;
    TileButton* button_;
    ScreenArtwork* artwork_;
    QLabel* title_;
    QLabel* subtitle_;
    SymbolLabel* chevron_;
    QToolButton* more_;
    PanelRow power_;
    QWidget* detail_;
    QVariantAnimation* fold_;
    QFrame* divider_;
    PanelRow controls_;
    CompactModePicker* picker_;
    Notice* message_;
};

// The header sits outside the scroll area, so it stays in place while the tiles scroll. Most texts
// and icons are left empty here, since refresh() sets them.
CompactDashboard::CompactDashboard(DisplaySelection& model, HeightReport onContentHeightChange,
                                   QWidget* parent)
    : QWidget(parent), model_(model), onContentHeightChange_(std::move(onContentHeightChange)) {
    setObjectName("compact");
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName("compactHeader");
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(15, 11, 15, 11);
    buttons->setSpacing(6);
    buttons->addWidget(new ProductMark(true, header_));
    buttons->addStretch(1);
    language_ = new LanguageMenu(header_);
    RowHighlight::install(language_);
    buttons->addWidget(language_);
    scenes_ = iconButton(header_, "scenesMenu", QSize(28, 28));
    scenes_->setPopupMode(QToolButton::InstantPopup);
    hideMenuIndicator(scenes_);
    auto* sceneMenu = new QMenu(scenes_);
    scenes_->setMenu(sceneMenu);
    RowHighlight::install(scenes_);
    QObject::connect(sceneMenu, &QMenu::aboutToShow, this, [this, sceneMenu] {
        clearMenu(sceneMenu);
        fillMenu(sceneMenu, model_.sceneCommands());
    });
    buttons->addWidget(scenes_);
    refresh_ = iconButton(header_, "refreshDisplays", QSize(28, 28));
    PressFeedback::install(refresh_, 0.9);
    RowHighlight::install(refresh_);
    QObject::connect(refresh_, &QToolButton::clicked, this,
                     [this] { model_.send(WorkspaceAction{WorkspaceAction::Refresh{}}); });
    buttons->addWidget(refresh_);
    tools_ = new WorkspaceMenu(model_, true, header_);
    tools_->setObjectName("toolsMenu");
    tools_->setFixedSize(28, 28);
    RowHighlight::install(tools_);
    buttons->addWidget(tools_);
    auto* rule = divider(header_, Qt::Vertical);
    rule->setFixedHeight(15);
    rule->setContentsMargins(4, 0, 4, 0);
    buttons->addSpacing(4);
    buttons->addWidget(rule);
    buttons->addSpacing(4);
    open_ = iconButton(header_, "openConsole", QSize(27, 25));
    open_->setIconSize(QSize(14, 14));
    open_->setAutoRaise(false);
    PressFeedback::install(open_, 0.975);
    QObject::connect(open_, &QToolButton::clicked, this,
                     [this] { model_.send(WorkspaceAction{WorkspaceAction::Show{}}); });
    buttons->addWidget(open_);
    headerColumn->addLayout(buttons);
    confirmation_ = new ConfirmationBar(model_, true, header_);
    headerColumn->addWidget(confirmation_);
    body->addWidget(header_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("compactList");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    column_ = new QWidget;
    column_->setObjectName("compactColumn");
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(12, 2, 12, 12);
    column->setSpacing(8);
    // Stays first in the column even while hidden, because refresh() inserts the tiles from index
    // 1.
    empty_ = plainLabel({}, column_);
    empty_->setObjectName("noDisplays");
    empty_->setContentsMargins(16, 16, 16, 16);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(empty_);
    // Tiles go straight into the column (after the empty state): a nested layout would keep a
    // stale size while the tiles change, and the height report would fall short.
    tiles_ = column;
    group_ = makeGroupBrightness(model_, column_);
    group_.widget->setContentsMargins(7, 0, 7, 0);
    column->addWidget(group_.widget);

    arrangement_ = new QWidget(column_);
    arrangement_->setObjectName("arrangementSection");
    auto* section = new QVBoxLayout(arrangement_);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(4, 8, 4, 0);
    arrangementTitle_ = plainLabel({}, arrangement_);
    QFont af = arrangementTitle_->font();
    af.setWeight(QFont::DemiBold);
    arrangementTitle_->setFont(af);
    titleRow->addWidget(arrangementTitle_);
    titleRow->addStretch(1);
    fine_ = new QToolButton(arrangement_);
    fine_->setObjectName("fineAdjustments");
    fine_->setAutoRaise(true);
    fine_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PressFeedback::install(fine_, 0.975);
    QObject::connect(fine_, &QToolButton::clicked, this, [this] {
        // The page is chosen before the console is asked to show, so it is already set when the
        // window comes up.
        model_.setPage(ConsolePage::arrangement);
        model_.send(WorkspaceAction{WorkspaceAction::Show{}});
    });
    titleRow->addWidget(fine_);
    section->addLayout(titleRow);
    preview_ = new ArrangementPreview(
        {}, {},
        [this](const std::string& id) {
            // Cleared before the selection changes, because the refresh that follows the change
            // reads the fold state.
            state_.collapsed = false;
            model_.setSelectedID(id);
        },
        arrangement_);
    preview_->setFixedHeight(128);
    section->addWidget(preview_);
    placement_ = new CompactArrangementControls(model_, arrangement_);
    section->addWidget(placement_);
    column->addWidget(arrangement_);
    notice_ = new Notice({}, column_);
    column->addWidget(notice_);
    // Takes up spare height, so short content stays at the top and is not spread out.
    column->addStretch(1);
    scroll_->setWidget(column_);
    body->addWidget(scroll_, 1);

    // Installed once both widgets are built, since measure() reads their two size hints together.
    header_->installEventFilter(this);
    column_->installEventFilter(this);
    connect(&model_, &DisplaySelection::changed, this, [this](DisplaySelection::Fields fields) {
        using F = DisplaySelection::Field;
        // A change to any other field does not refresh this view, so a new value shown by
        // refresh() may need its field added here.
        if (fields.intersects(
                {F::panels, F::selectedID, F::confirmation, F::notice, F::references, F::scenes}))
            refresh();
    });
    refresh();
}

// Uses the column's own hint, not the scroll area's, so this is the height at which nothing has to
// scroll.
QSize CompactDashboard::sizeHint() const {
    return {kWidth, header_->sizeHint().height() + column_->sizeHint().height()};
}

void CompactDashboard::refresh() {
    const auto panels = model_.panels();
    // Ids are compared in order, so two displays changing places also rebuild the tiles: A, B
    // differs from B, A.
    std::vector<std::string> ids;
    for (const auto& panel : panels)
        ids.push_back(panel.display.uuid);
    // Tiles are made anew only when the set of displays changed, so an open menu survives a publish.
    if (ids != tileIDs_) {
        for (auto* tile : tileViews_) {
            tiles_->removeWidget(tile);
            // Hidden at once but deleted later: a refresh can start inside a click on this very
            // tile, through tapped(), and deleting it there would destroy the button while its
            // signal is still being delivered.
            tile->hide();
            tile->deleteLater();
        }
        tileViews_.clear();
        for (const auto& panel : panels) {
            auto* tile = new CompactTile(model_, panel, this);
            tile->setParent(column_);
            // Index 0 is the empty label, so the first tile goes to 1 and the third to 3, ahead of
            // group brightness and the sections after it.
            tiles_->insertWidget(int(1 + tileViews_.size()), tile);
            tileViews_.push_back(tile);
        }
        tileIDs_ = ids;
    }
    const std::string selectedID = model_.selectedID();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const auto& uuid = panels[i].display.uuid;
        // Tiles and panels run in step here: either the tiles were just built from this list, or
        // the ids were found equal above.
        tileViews_[i]->setPanel(panels[i], state_.expanded(uuid, selectedID), uuid == selectedID);
    }

    language_->refresh();
    scenes_->setIcon(symbolIcon("sun.horizon", QPalette::ButtonText));
    setHelp(scenes_, L("光线场景"));
    refresh_->setIcon(symbolIcon("arrow.clockwise", QPalette::ButtonText));
    setHelp(refresh_, L("刷新显示器"));
    tools_->refresh();
    open_->setIcon(symbolIcon("arrow.up.left.and.arrow.down.right", QPalette::ButtonText, 14));
    setHelp(open_, L("打开控制台"));
    confirmation_->setVisible(model_.confirmation().has_value());
    if (auto confirmation = model_.confirmation()) confirmation_->setConfirmation(*confirmation);

    empty_->setVisible(panels.empty());
    empty_->setText(QString::fromStdString(L("未检测到显示器")));
    // Group brightness appears from two lights on, and the arrangement section below from two
    // tiles on.
    group_.widget->setVisible(model_.lights().size() >= 2);
    group_.update();

    auto tiles = model_.arrangementTiles();
    arrangement_->setVisible(tiles.size() >= 2);
    arrangementTitle_->setText(QString::fromStdString(L("屏幕排列")));
    fine_->setText(menuText(L("精细调整")));
    fine_->setIcon(symbolIcon("slider.horizontal.3", QPalette::PlaceholderText));
    preview_->setTiles(tiles, selectedID);
    auto selected = model_.selected();
    std::optional<DisplayWindow::Reference> reference;
    // Placement is offered only when the selected display is connected, not mirrored, and the
    // model returns a reference for it. Otherwise the controls are hidden and keep their previous
    // panel.
    if (selected && selected->connected && !selected->mirrored)
        reference = model_.arrangementReference(*selected);
    placement_->setVisible(reference.has_value());
    if (reference) placement_->setPanel(*selected, *reference);

    notice_->setVisible(model_.notice().has_value());
    if (model_.notice()) notice_->setText(*model_.notice());
    // Comes last because the steps above can show or hide rows and so change the size hints.
    measure();
}

// Gives null for an id without a tile. The button lasts only until refresh() next rebuilds the
// tiles.
QWidget* CompactDashboard::tileButton(const std::string& uuid) const {
    for (std::size_t i = 0; i < tileIDs_.size(); ++i)
        if (tileIDs_[i] == uuid) return tileViews_[i]->button();
    return nullptr;
}

// An unknown id counts as folded.
bool CompactDashboard::tileExpanded(const std::string& uuid) const {
    for (std::size_t i = 0; i < tileIDs_.size(); ++i)
        if (tileIDs_[i] == uuid) return tileViews_[i]->expanded();
    return false;
}

void CompactDashboard::tapped(const std::string& uuid, bool expanded) {
    // The fold state is updated first and yields the id to select, so whichever refresh follows
    // already reads the new state.
    std::string id = state_.tap(uuid, expanded);
    // Folding the selected tile changes no field of the model, so nothing would tell this view.
    if (id == model_.selectedID())
        refresh();
    else
        model_.setSelectedID(id);
}

void CompactDashboard::measure() {
    // state_ receives both heights and may answer with nothing, in which case the callback is not
    // called; a missing callback is allowed too.
    auto report = state_.measured(header_->sizeHint().height(), column_->sizeHint().height());
    if (report && onContentHeightChange_) onContentHeightChange_(*report);
}

bool CompactDashboard::eventFilter(QObject* watched, QEvent* event) {
    // Changes within the column, the steps of a fold among them, arrive as layout requests, so the
    // reported height can follow the animation. The event is only observed here and still reaches
    // its widget.
    if ((watched == header_ || watched == column_) && event->type() == QEvent::LayoutRequest) measure();
    return QWidget::eventFilter(watched, event);
}

} // namespace veluna
