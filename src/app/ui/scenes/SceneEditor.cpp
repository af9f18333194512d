/*
 * Builds and runs the dialog that edits one LightScene held in scene_. The name field, sliders and
 * buttons write straight into scene_. A change to the set of targets goes through
 * rebuildTargets(), which recreates the rows, while a change of name or level only needs
 * refresh(), which brings the warning and the Save and read buttons in line. The model's scenes
 * stay untouched until save() hands it a new list.
 */
#include "app/ui/scenes/SceneEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/console/NumberFormat.h"
#include "app/levels/SceneDraft.h"
#include "app/ui/Interaction.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kWidth = 420;
constexpr int kPadding = 24;
// Slider units for a level of 1.0, as QSlider holds integers: a level of 0.37 sits at 370, and 620
// reads back as 0.62.
constexpr int kResolution = 1000;
} // namespace

// The model is kept by reference and has to outlive the dialog. The fixed texts are left out here
// and filled in by readTexts(), so a language change can run the same code again.
SceneEditor::SceneEditor(DisplaySelection& model, LightScene scene, QWidget* parent)
    : QDialog(parent), model_(model), scene_(std::move(scene)) {
    setObjectName("sceneEditor");
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(16);
    title_ = plainLabel({}, this);
    QFont tf = title_->font();
    tf.setPixelSize(17);
    tf.setBold(true);
    title_->setFont(tf);
    column->addWidget(title_);
    name_ = new QLineEdit(QString::fromStdString(scene_.name), this);
    name_->setObjectName("name");
    // Connected after the initial text is in place: refresh() touches duplicate_, save_ and read_,
    // which do not exist yet at this point.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        scene_.name = text.toStdString();
        refresh();
    });
    column->addWidget(name_);
    duplicate_ = plainLabel({}, this);
    duplicate_->setObjectName("duplicate");
    QPalette red = duplicate_->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x3B, 0x30));
    duplicate_->setPalette(red);
    column->addWidget(duplicate_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("targets");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the row width the same whether or not the list overflows.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_);
    note_ = plainLabel({}, this);
    note_->setWordWrap(true);
    note_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note_);
    auto* buttons = new QHBoxLayout;
    read_ = new QPushButton(this);
    PressFeedback::install(read_, 0.975);
    read_->setObjectName("read");
    // Buttons in a QDialog are auto-default unless told otherwise; this is switched off for the
    // other buttons so that Enter stays with Save.
    read_->setAutoDefault(false);
    connect(read_, &QPushButton::clicked, this, [this] {
        // Asked again at the click, since the lights may have changed since refresh() enabled the
        // button. A result replaces the whole target list, so the rows are rebuilt; without one
        // the scene stays as it was.
        if (auto levels = SceneDraft::currentLevels(scene_, model_.lights())) {
            scene_.targets = *levels;
            rebuildTargets();
        }
    });
    buttons->addWidget(read_);
    buttons->addStretch(1);
    cancel_ = new QPushButton(this);
    PressFeedback::install(cancel_, 0.975);
    cancel_->setObjectName("cancel");
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    save_ = new QPushButton(this);
    PressFeedback::install(save_, 0.975);
    save_->setObjectName("save");
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(save_);
    column->addLayout(buttons);
    setFixedWidth(kWidth + 2 * kPadding);
    readTexts();
    rebuildTargets();
    // A sheet is a window of its own: it takes a new interface language itself, keeping the edits.
    language_ = AppLanguage::shared().observe([this] {
        LanguageEnvironment::current().apply(this);
        readTexts();
        rebuildTargets();
    });
}

void SceneEditor::readTexts() {
    setWindowTitle(QString::fromStdString(L("编辑光线场景")));
    title_->setText(windowTitle());
    name_->setPlaceholderText(QString::fromStdString(L("场景名称")));
    duplicate_->setText(QString::fromStdString(L("已有同名场景，请换一个名称。")));
    note_->setText(QString::fromStdString(L("保存只更新场景。应用时需要所有选中的显示器在线。")));
    read_->setText(menuText(L("读取当前亮度")));
    cancel_->setText(menuText(L("取消")));
    save_->setText(menuText(L("保存")));
}

// Recreates the rows from scene_.targets, adds a button per addable light, and ends with refresh()
// because the targets bear on what can be saved or read.
void SceneEditor::rebuildTargets() {
    if (list_) list_->deleteLater();
    list_ = new QWidget;
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(12);
    for (const auto& target : scene_.targets) {
        // The handlers below outlive this loop, and targets can be erased or moved within the
        // vector, so they keep the id and look the target up by it.
        const std::string id = target.id;
        auto* line = new QHBoxLayout;
        line->addWidget(plainLabel(target.name, list_), 1);
        auto* percent = plainLabel(formatPercent(target.level, locale()), list_);
        percent->setObjectName("percent");
        line->addWidget(percent);
        auto* remove = new QToolButton(list_);
        PressFeedback::install(remove, 0.975);
        RowHighlight::install(remove);
        remove->setObjectName("remove");
        remove->setAutoRaise(true);
        remove->setIcon(symbolIcon("minus.circle", QPalette::ButtonText, 14));
        remove->setAccessibleName(QString::fromStdString(L("移除显示器")));
        connect(remove, &QToolButton::clicked, this, [this, id] {
            std::erase_if(scene_.targets, [&](const LightScene::Target& t) { return t.id == id; });
            rebuildTargets();
        });
        line->addWidget(remove);
        column->addLayout(line);
        auto* slider = new QSlider(Qt::Horizontal, list_);
        slider->setObjectName("level");
        // The range comes before the value: a new QSlider ends at 99 and would cut 370 down to
        // that.
        slider->setRange(int(std::lround(SceneDraft::sliderLower(target.level) * kResolution)), kResolution);
        slider->setSingleStep(kResolution / 100);
        slider->setValue(int(std::lround(target.level * kResolution)));
        slider->setAccessibleName(QString::fromStdString(target.name));
        // Connected after setValue(), so building a row writes nothing back. The row is updated in
        // place rather than rebuilt, which keeps the slider alive during a drag, and the range is
        // left alone while the handle is held.
        connect(slider, &QSlider::valueChanged, this, [this, id, percent, slider](int v) {
            for (auto& t : scene_.targets)
                if (t.id == id) {
                    t.level = double(v) / kResolution;
                    percent->setText(QString::fromStdString(formatPercent(t.level, locale())));
                    // The floor follows the level: once above 5 %, the range is 5 % to 100 %.
                    if (!slider->isSliderDown())
                        slider->setMinimum(int(std::lround(SceneDraft::sliderLower(t.level) * kResolution)));
                }
            refresh();
        });
        column->addWidget(slider);
    }
    for (const auto& light : SceneDraft::addable(scene_, model_.lights())) {
        auto* add = new QPushButton(menuText(L("添加 %@", light.name)), list_);
        PressFeedback::install(add, 0.975);
        add->setObjectName("add");
        add->setAutoDefault(false);
        // The light is captured by copy, because the list it comes from is gone once the loop
        // ends.
        connect(add, &QPushButton::clicked, this, [this, light] {
            scene_.targets.push_back(light);
            rebuildTargets();
        });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    scroll_->setWidget(list_);
    scroll_->setFixedHeight(SceneDraft::listHeight(scene_.targets.size(), model_.lights().size()));
    refresh();
}

void SceneEditor::refresh() {
    const auto scenes = model_.scenes();
    duplicate_->setVisible(SceneDraft::duplicate(scene_, scenes));
    save_->setEnabled(SceneDraft::canSave(scene_, scenes));
    read_->setEnabled(SceneDraft::currentLevels(scene_, model_.lights()).has_value());
}

void SceneEditor::save() {
    // Checked again, since the model's scenes may have changed after the last refresh() enabled
    // the button.
    if (!SceneDraft::canSave(scene_, model_.scenes())) return;
    model_.storeScenes(SceneDraft::saved(scene_, model_.scenes()));
    // A refused list keeps the sheet open with the edits; the page shows why.
    if (!model_.sceneError()) accept();
}

} // namespace veluna
