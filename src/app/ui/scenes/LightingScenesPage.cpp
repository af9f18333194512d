/*
 * Lays out the page once in the constructor and afterwards brings it in line with the shared
 * DisplaySelection. The model's changed signal and a locale change both lead to refresh(), which
 * sets texts and visibility and then calls rebuildCards() and rebuildRows(). Those two compare a
 * stored key or id list with the current state, so widgets are replaced just when that differs.
 * User actions go the other way: they apply, store or send through the model, or open a
 * SceneEditor through edit(), which allows one at a time.
 */
#include "app/ui/scenes/LightingScenesPage.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/console/NumberFormat.h"
#include "app/levels/SceneRules.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/levels/ValueSlider.h"
#include "app/ui/scenes/GroupBrightness.h"
#include "app/ui/scenes/Horizon.h"
#include "app/ui/scenes/SceneEditor.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kSpacing = 18;
constexpr int kHorizonHeight = 94;
constexpr double kBrightnessFloor = 0.05;

// Built-in is tested first, so it wins for a panel that is also marked virtual.
std::string rowSymbol(const DisplayWindow::Panel& panel) {
    return panel.builtIn ? "laptopcomputer" : (panel.isVirtual ? "macwindow" : "display");
}

// Returns a copy, so callers hold no pointer into the model's panels.
std::optional<DisplayWindow::Panel> panelOf(const DisplaySelection& model, const std::string& uuid) {
    if (const auto* panel = model.panel(uuid)) return *panel;
    return std::nullopt;
}
} // namespace

LightingScenesPage::LightingScenesPage(DisplaySelection& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("scenesPage");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    title_ = plainLabel({}, this);
    QFont tf = title_->font();
    tf.setPixelSize(24);
    tf.setWeight(QFont::DemiBold);
    title_->setFont(tf);
    header->addWidget(title_);
    header->addStretch(1);
    undo_ = new QPushButton(this);
    PressFeedback::install(undo_, 0.975);
    undo_->setObjectName("undo");
    connect(undo_, &QPushButton::clicked, this, [this] {
        // Copies the optional before applying, so the argument does not depend on the model
        // keeping its previous scene unchanged during the call.
        if (auto previous = model_.previousScene(); previous && model_.canApply(*previous))
            model_.applyScene(*previous, true);
    });
    header->addWidget(undo_);
    create_ = new QPushButton(this);
    PressFeedback::install(create_, 0.975);
    create_->setObjectName("newScene");
    create_->setDefault(true);
    makeProminent(create_);
    connect(create_, &QPushButton::clicked, this, [this] {
        // Reads the lights at the click rather than at the last refresh. With none there is
        // nothing to save and no editor opens; otherwise the draft gets a fresh id, an empty name
        // and the current levels as its targets.
        if (auto lights = model_.lights(); !lights.empty()) edit(LightScene{QUuid::createUuid(), "", lights});
    });
    header->addWidget(create_);
    column->addLayout(header);

    error_ = new Notice({}, this);
    error_->setObjectName("sceneError");
    column->addWidget(error_);
    empty_ = new Notice({}, this);
    empty_->setObjectName("noLights");
    column->addWidget(empty_);

    presets_ = new QWidget(this);
    presets_->setObjectName("presets");
    auto* presetColumn = new QVBoxLayout(presets_);
    presetColumn->setContentsMargins(0, 0, 0, 0);
    presetColumn->setSpacing(kSpacing);
    auto* intro = plainLabel({}, presets_);
    intro->setObjectName("intro");
    intro->setWordWrap(true);
    intro->setForegroundRole(QPalette::PlaceholderText);
    presetColumn->addWidget(intro);
    auto* cardsRow = new QHBoxLayout;
    cardsRow->setSpacing(14);
    for (const auto& preset : scenePresets()) {
        auto* card = new QPushButton(presets_);
        PressFeedback::install(card, 0.975);
        // This name and the two label names below are lookup keys: refresh() finds the widgets by
        // them and pairs them with scenePresets() by position. Renaming one here without changing
        // it there breaks the pairing.
        card->setObjectName("preset");
        card->setFlat(true);
        // A QPushButton takes its size hint from its own text and icon, not from a layout placed
        // inside it, so the height is reserved by hand: 94 for the picture plus 34, of which 9 is
        // spacing, 6 the bottom margin and 19 is left for the text line.
        card->setMinimumHeight(kHorizonHeight + 34);
        auto* face = new QVBoxLayout(card);
        face->setContentsMargins(0, 0, 0, 6);
        face->setSpacing(9);
        auto* horizon = new Horizon(preset.level, card);
        horizon->setFixedHeight(kHorizonHeight);
        auto* symbol = new QLabel(horizon);
        symbol->setPixmap(symbolIcon(preset.symbol, Qt::white, 20).pixmap(20, 20));
        symbol->move(11, 11);
        face->addWidget(horizon);
        auto* line = new QHBoxLayout;
        line->setContentsMargins(3, 0, 3, 0);
        auto* name = plainLabel({}, card);
        name->setObjectName("presetName");
        line->addWidget(name, 1);
        auto* level = plainLabel({}, card);
        level->setObjectName("presetLevel");
        level->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(level);
        face->addLayout(line);
        // The preset is captured by value, as the loop reference ends with the loop. L() runs at
        // the click, so the new scene is named in the language of that moment.
        connect(card, &QPushButton::clicked, this,
                [this, preset] { start(L(preset.nameKey), preset.level); });
        cardsRow->addWidget(card, 1);
    }
    presetColumn->addLayout(cardsRow);
    presetColumn->addWidget(divider(presets_));
    column->addWidget(presets_);

    heading_ = plainLabel({}, this);
    QFont hf = heading_->font();
    hf.setWeight(QFont::DemiBold);
    heading_->setFont(hf);
    column->addWidget(heading_);
    cardsHost_ = new QWidget(this);
    cards_ = new QVBoxLayout(cardsHost_);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(kSpacing);
    column->addWidget(cardsHost_);

    group_ = new GroupBrightness(model_, this);
    column->addWidget(group_);
    auto* rowsHost = new QWidget(this);
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(kSpacing);
    column->addWidget(rowsHost);
    column->addStretch(1);

    connect(&model_, &DisplaySelection::changed, this, [this](DisplaySelection::Fields fields) {
        using F = DisplaySelection::Field;
        // Publishes that touch none of these fields skip the refresh. The group row has its own
        // connection to the same signal.
        if (fields.intersects({F::panels, F::scenes, F::previousScene, F::sceneError, F::confirmation}))
            refresh();
    });
    // Labels and notices were created empty; this fills them and builds the first cards and rows.
    refresh();
}

void LightingScenesPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The preset percentages are formatted with locale(), so they have to be written again when it
    // changes.
    if (event->type() == QEvent::LocaleChange) refresh();
}

void LightingScenesPage::refresh() {
    const auto lights = model_.lights();
    title_->setText(QString::fromStdString(L("光线场景")));
    const auto& previous = model_.previousScene();
    undo_->setText(menuText(L("撤销亮度更改")));
    undo_->setVisible(previous.has_value());
    // Without a previous scene the short circuit keeps the empty optional from being dereferenced.
    undo_->setEnabled(previous && model_.canApply(*previous));
    create_->setText(menuText(L("新建场景")));
    create_->setIcon(symbolIcon("plus", create_->palette().color(QPalette::ButtonText), 14));
    create_->setEnabled(!lights.empty());
    error_->setVisible(model_.sceneError().has_value());
    // The text is set only when there is an error, since the optional may not be read otherwise;
    // the notice is hidden in that case.
    if (model_.sceneError()) error_->setText(*model_.sceneError());
    empty_->setText(L("尚未检测到可调亮度的屏幕。外接显示器请检查 DDC/CI 开关和连接方式。"));
    empty_->setVisible(lights.empty());
    presets_->setVisible(!lights.empty());
    presets_->findChild<QLabel*>("intro")->setText(
        QString::fromStdString(L("选用模板或保存当前亮度。每块屏幕都可以单独调整。")));
    auto names = presets_->findChildren<QLabel*>("presetName");
    auto levels = presets_->findChildren<QLabel*>("presetLevel");
    auto cards = presets_->findChildren<QPushButton*>("preset");
    // Pairs presets with their widgets by index. The constructor makes one name, one level label
    // and one button for each preset, in the same order, so the bound taken from names also holds
    // for the other two lists.
    for (std::size_t i = 0; i < scenePresets().size() && i < std::size_t(names.size()); ++i) {
        names[qsizetype(i)]->setText(QString::fromStdString(L(scenePresets()[i].nameKey)));
        levels[qsizetype(i)]->setText(
            QString::fromStdString(formatPercent(scenePresets()[i].level, locale())));
        cards[qsizetype(i)]->setToolTip(plainToolTip(L("用此模板新建场景")));
    }
    heading_->setText(QString::fromStdString(L("我的场景")));
    heading_->setVisible(!model_.scenes().empty());
    rebuildCards();
    // With a single light the group row would move the same display as its own slider, so it
    // appears from two lights on.
    group_->setVisible(lights.size() >= 2);
    // One light has its title above its row; kept and re-read, not made anew on every publish.
    if (lights.size() == 1 && !single_) {
        single_ = new SectionTitle({}, "sun.max", this);
        single_->setObjectName("singleTitle");
        // Index 0 keeps the title above the sliders, which rebuildRows() appends to this same
        // layout.
        rows_->insertWidget(0, single_);
    } else if (lights.size() != 1 && single_) {
        // Deleting the widget also takes it out of the layout. The pointer must be cleared, as
        // both conditions here and the setTitle call below test it.
        delete single_;
        single_ = nullptr;
    }
    if (single_) single_->setTitle(L("当前亮度"));
    rebuildRows();
}

// Joins what the cards depend on into one string and compares it with the one from the last build.
// If they are equal, the existing cards and any open menu on them stay; otherwise all cards are
// discarded and made again.
void LightingScenesPage::rebuildCards() {
    const auto lights = model_.lights();
    // The cards change only with the scenes, the levels or whether a scene can be applied.
    std::string key = L("使用中");
    for (const auto& scene : model_.scenes()) {
        key += scene.id.toString().toStdString() + scene.name;
        for (const auto& t : scene.targets)
            key += t.id + std::to_string(t.level);
        // Light levels enter the key just through these three answers. Dragging a brightness
        // slider therefore leaves the cards alone until one of the answers flips, for example when
        // a scene stops matching.
        key += std::to_string(scene.matches(lights)) + std::to_string(model_.canApply(scene)) +
               std::to_string(scene.previousLevels(lights).has_value());
    }
    if (key == cardsKey_) return;
    cardsKey_ = key;
    // takeAt returns null once the layout is empty, which ends the loop, and hands over the item
    // but not the widget, so both need freeing. deleteLater matters because a rebuild may run
    // while a click on one of the card's own buttons is still being handled; deleting at once
    // would destroy the sender.
    while (auto* item = cards_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const auto& scene : model_.scenes()) {
        auto* card = new Card(cardsHost_);
        card->setObjectName("sceneCard");
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        auto* top = new QHBoxLayout;
        auto* name = plainLabel(scene.name, card);
        QFont nf = name->font();
        nf.setWeight(QFont::DemiBold);
        name->setFont(nf);
        top->addWidget(name);
        top->addStretch(1);
        // The waiting label appears when previousLevels gives no value for the current lights.
        if (!scene.previousLevels(lights)) {
            auto* waiting = plainLabel(L("等待设备"), card);
            waiting->setObjectName("waiting");
            waiting->setForegroundRole(QPalette::PlaceholderText);
            top->addWidget(waiting);
        }
        // A matching scene shows the in-use text and its button is disabled, since applying it
        // again would change nothing; otherwise canApply decides.
        const bool matching = scene.matches(lights);
        auto* apply = new QPushButton(menuText(L(matching ? "使用中" : "应用")), card);
        PressFeedback::install(apply, 0.975);
        apply->setObjectName("apply");
        apply->setEnabled(!matching && model_.canApply(scene));
        // Captures the scene by value. The loop variable refers into the model's list, which may
        // change before the click; the menu actions below copy it for the same reason.
        connect(apply, &QPushButton::clicked, this, [this, scene] { model_.applyScene(scene, false); });
        top->addWidget(apply);
        auto* menuButton = new QToolButton(card);
        PressFeedback::install(menuButton, 0.975);
        RowHighlight::install(menuButton);
        menuButton->setObjectName("sceneMenu");
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setIcon(symbolIcon("ellipsis.circle", QPalette::ButtonText, 16));
        menuButton->setAccessibleName(QString::fromStdString(L("管理场景")));
        auto* menu = new QMenu(menuButton);
        menu->addAction(menuText(L("编辑场景…")), this, [this, scene] { edit(scene); })
            ->setObjectName("edit");
        menu->addAction(menuText(L("删除场景…")), this, [this, scene] { remove(scene); })
            ->setObjectName("delete");
        menuButton->setMenu(menu);
        top->addWidget(menuButton);
        column->addLayout(top);
        for (const auto& target : scene.targets) {
            auto* line = new QHBoxLayout;
            line->addWidget(plainLabel(target.name, card), 1);
            auto* bar = new QProgressBar(card);
            // The bar takes whole numbers, so a range of 1000 gives steps of a tenth of a percent.
            // A level of 0.4567 becomes 457, and one of 1.2 is clamped to 1000.
            bar->setRange(0, 1000);
            bar->setValue(int(std::lround(std::clamp(target.level, 0.0, 1.0) * 1000)));
            bar->setTextVisible(false);
            bar->setFixedHeight(6);
            QPalette orange = bar->palette();
            orange.setColor(QPalette::Highlight, QColor(0xFF, 0x95, 0x00));
            bar->setPalette(orange);
            line->addWidget(bar, 1);
            auto* percent = plainLabel(formatPercent(target.level, locale()), card);
            // One fixed width with right alignment lines up the numbers and bar ends of all
            // targets on the card.
            percent->setFixedWidth(48);
            percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(percent);
            column->addLayout(line);
        }
        cards_->addWidget(card);
    }
}

// Works in two stages: the widgets are replaced only when the list of ids differs, in content or
// order, and then every row gets its current label, value and state. A changed level alone thus
// reaches the existing slider.
void LightingScenesPage::rebuildRows() {
    const auto lights = model_.lights();
    std::vector<std::string> ids;
    for (const auto& light : lights)
        ids.push_back(light.id);
    if (ids != rowIDs_) {
        for (auto& row : rowWidgets_) {
            // Deletion is deferred because a slider may be in the middle of sending its own change
            // when the rebuild is triggered.
            row.slider->deleteLater();
            row.message->deleteLater();
        }
        rowWidgets_.clear();
        // Stored together with the new widgets: rowIDs_, rowWidgets_ and lights must keep the same
        // length and order, because the loop below uses one index for all of them.
        rowIDs_ = ids;
        for (const auto& light : lights) {
            auto panel = panelOf(model_, light.id);
            // The symbol is chosen once here, with "display" as the fallback when the model has no
            // panel for this id.
            auto* slider = new ValueSlider(light.name, std::nullopt, panel ? rowSymbol(*panel) : "display",
                                           light.level, kBrightnessFloor, 1, true, nullptr, this);
            slider->setObjectName("row");
            auto* message = new Notice({}, this);
            rows_->addWidget(slider);
            rows_->addWidget(message);
            rowWidgets_.push_back({slider, message});
        }
    }
    // Lets the callback below capture the model itself instead of this page; the model must then
    // outlive the sliders.
    DisplaySelection& model = model_;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        auto& row = rowWidgets_[i];
        auto panel = panelOf(model_, lights[i].id);
        row.slider->setVisible(panel.has_value());
        row.message->setVisible(panel && panel->message);
        // A light without a panel has just had its slider and message hidden, and the rest would
        // dereference an empty optional.
        if (!panel) continue;
        row.slider->setLabel(displayTitle(*panel));
        row.slider->setValue(lights[i].level);
        // A panel that is disconnected or still has something pending shows its value but accepts
        // no input.
        row.slider->setEnabled(panel->connected && !panel->pending);
        // Set again on each refresh, because the callback holds its own copy of the panel's
        // display value, which may change while the id stays the same. The final flag is passed on
        // to the model unchanged.
        row.slider->setApply([&model, display = panel->display](double level, bool final) {
            model.send(display, DisplayAction{DisplayAction::Level{LevelKind::brightness, level, final}});
        });
        if (panel->message) row.message->setText(*panel->message);
    }
}

// Uses the lights at the time of the call. As it goes through edit(), it has no effect while an
// editor exists.
void LightingScenesPage::start(const std::string& name, double level) {
    edit(startScene(name, level, model_.lights()));
}

// Null when no editor exists.
SceneEditor* LightingScenesPage::editor() const {
    return editor_.data();
}

void LightingScenesPage::edit(const LightScene& scene) {
    // While an editor exists, a further request is dropped, so the draft in it is not replaced.
    if (editor_) return;
    editor_ = new SceneEditor(model_, scene, this);
    // Closing has to destroy the editor, as that is what clears editor_. If it were merely hidden,
    // the check above would refuse every later request.
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    // Qt does not pass layout direction and locale from a parent widget on to a separate window,
    // so both are handed over by hand.
    editor_->setLayoutDirection(layoutDirection());
    editor_->setLocale(locale());
    editor_->open();
}

// Has three outcomes: true deletes at once, false returns with nothing changed, and no value opens
// the question and returns before it is answered.
void LightingScenesPage::remove(const LightScene& scene, std::optional<bool> confirmed) {
    if (confirmed) {
        if (*confirmed) model_.storeScenes(removingScene(model_.scenes(), scene.id));
        return;
    }
    // Window-modal and answered later: the main thread never waits in a loop of its own. The
    // question is the alert's text, not only its title, which no window manager may show; Cancel
    // is the default, so Return or Escape keeps the scene.
    auto* box = new QMessageBox(this);
    box->setIcon(QMessageBox::Warning);
    box->setObjectName("deleteScene");
    box->setWindowTitle(QString::fromStdString(L("删除这个光线场景？")));
    box->setTextFormat(Qt::PlainText);
    box->setText(box->windowTitle());
    // Must come before the label lookup below, because QMessageBox creates that label when
    // informative text is set. Looked up earlier, it would be null and the format would not be
    // applied.
    box->setInformativeText(QString::fromStdString(L("删除「%@」不会改变当前亮度。", scene.name)));
    // The scene's name is the user's own text: never read as markup.
    if (auto* detail = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
        detail->setTextFormat(Qt::PlainText);
    // The box is a child of the page, so without this each closed question would stay in memory
    // until the page goes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    auto* erase = box->addButton(menuText(L("删除")), QMessageBox::DestructiveRole);
    erase->setObjectName("delete");
    auto* cancel = box->addButton(menuText(L("取消")), QMessageBox::RejectRole);
    cancel->setObjectName("cancel");
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Keeps just the scene's id and reads the list when the answer comes, so scenes added or
    // edited while the question was open are not overwritten by an old copy. The erase pointer is
    // only compared, and any other button leaves the list as it is.
    connect(box, &QMessageBox::buttonClicked, this, [this, erase, id = scene.id](QAbstractButton* button) {
        if (button == erase) model_.storeScenes(removingScene(model_.scenes(), id));
    });
    box->open();
}

} // namespace veluna
