/*
 * Builds the page's three cards once, with empty texts, and from then on rewrites them in place.
 * Data comes in through setPanel(), which stores the snapshot and calls refresh(); that derives
 * cards_ from the snapshot and the model's preview state and pushes it into the widgets. Control
 * goes out through send(), which hands an action and the shown display to the model. The HDR, mute
 * and rotation handlers put their widget back to the known state before sending, so a change shows
 * once a later snapshot carries it. The profile and preview menus are filled each time they open.
 */
#include "app/ui/advanced/AdvancedControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/ConsoleStyle.h"
#include "app/ui/levels/ValueSlider.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kPageSpacing = 15;
constexpr int kCardPadding = 16;
constexpr int kCardSpacing = 12;
constexpr int kMetricSpacing = 14;

// Returns the framed card and hands its layout back through `column`, a reference to the caller's
// pointer. The card owns the layout; the caller still has to add the card to the page.
Card* card(const char* name, QWidget* parent, QVBoxLayout*& column) {
    auto* c = new Card(parent);
    c->setObjectName(name);
    column = new QVBoxLayout(c);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(kCardSpacing);
    return c;
}

QPushButton* pushButton(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    PressFeedback::install(b, 0.975);
    return b;
}

// A button that opens its menu, the arrow drawn clear of its text.
QPushButton* menuButton(const char* name, QMenu*& menu, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    // QPushButton::setMenu() does not take ownership, so the menu is made a child of the button
    // and is deleted with it.
    menu = new QMenu(b);
    b->setMenu(menu);
    PressFeedback::install(b, 0.975);
    return b;
}

// degrees(90) gives "90°".
std::string degrees(std::int32_t value) {
    return std::to_string(value) + "\u00B0";
}
} // namespace

// The caption sits at the leading edge and the value at the trailing one, pushed apart by the
// stretch. Both start empty and are filled by refresh(). The value label has the same object name
// in each row, so a lookup by name has to start from the row, whose own name differs.
AdvancedControls::Row AdvancedControls::labelledRow(const char* name, QWidget* parent) {
    Row r;
    r.row = new QWidget(parent);
    r.row->setObjectName(name);
    auto* line = new QHBoxLayout(r.row);
    line->setContentsMargins(0, 0, 0, 0);
    r.caption = plainLabel({}, r.row);
    line->addWidget(r.caption);
    line->addStretch(1);
    r.value = plainLabel({}, r.row);
    r.value->setObjectName("value");
    r.value->setForegroundRole(QPalette::PlaceholderText);
    r.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(r.value);
    return r;
}

// copy_ gets a callback into refresh() before the widgets below exist. refresh() dereferences
// nearly all of them, so the callback must not run until the constructor has made them.
AdvancedControls::AdvancedControls(DisplaySelection& model, const DisplayWindow::Panel& panel,
                                   QWidget* parent)
    : QWidget(parent), model_(model), panel_(panel),
      copy_(model.pasteboard().clipboard, model.pasteboard().scheduler, [this] { refresh(); }) {
    setObjectName("advancedControls");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(kPageSpacing);

    // Card 1: colour and hardware.
    QVBoxLayout* c1 = nullptr;
    colour_ = card("colourCard", this, c1);
    colourTitle_ = new SectionTitle({}, "slider.horizontal.below.rectangle", colour_);
    c1->addWidget(colourTitle_);
    c1->addWidget(divider(colour_));
    hdr_ = new SwitchToggle(colour_);
    hdr_->setObjectName("hdr");
    // QCheckBox::clicked comes from a user's click and not from setChecked(), so neither the reset
    // here nor the one in refresh() sends an action.
    connect(hdr_, &QCheckBox::clicked, this, [this](bool on) {
        // The switch follows the next snapshot, not the click.
        hdr_->setChecked(cards_.hdr == true);
        send(AdvancedCards::hdrAction(on));
    });
    c1->addWidget(hdr_);
    rotationRow_ = new QWidget(colour_);
    auto* rotationLine = new QHBoxLayout(rotationRow_);
    rotationLine->setContentsMargins(0, 0, 0, 0);
    rotationLabel_ = plainLabel({}, rotationRow_);
    rotationLine->addWidget(rotationLabel_);
    rotationLine->addStretch(1);
    rotation_ = new QComboBox(rotationRow_);
    rotation_->setObjectName("rotation");
    // Each item carries its angle as data, which refresh() uses to find the current one. The items
    // also stand in the order of `rotations`, which lets the handler below index that array with
    // the picked row.
    for (auto value : AdvancedCards::rotations)
        rotation_->addItem(QString::fromStdString(degrees(value)), value);
    connect(rotation_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || std::size_t(index) >= AdvancedCards::rotations.size()) return;
        const auto degrees = AdvancedCards::rotations[std::size_t(index)];
        refresh(); // the picker too follows the next snapshot
        send(AdvancedCards::rotationAction(degrees));
    });
    rotationLine->addWidget(rotation_);
    c1->addWidget(rotationRow_);
    // Level and `final` go on unchanged into the action. Unlike the switches, the slider is not
    // put back to the known value first.
    contrast_ = new ValueSlider(
        {}, std::string("DDC/CI"), "circle.lefthalf.filled", 0, 0, 1, true,
        [this](double level, bool final) { send(AdvancedCards::contrastAction(level, final)); }, colour_);
    contrast_->setObjectName("contrast");
    c1->addWidget(contrast_);
    mute_ = new SwitchToggle(colour_);
    mute_->setObjectName("mute");
    // As with HDR, the box goes back to the snapshot's value before the request is sent; an
    // unknown mute state counts as unchecked.
    connect(mute_, &QCheckBox::clicked, this, [this](bool on) {
        mute_->setChecked(cards_.muted == true);
        send(AdvancedCards::muteAction(on));
    });
    c1->addWidget(mute_);
    profile_ = labelledRow("profile", colour_);
    c1->addWidget(profile_.row);
    note_ = plainLabel({}, colour_);
    note_->setObjectName("supportNote");
    note_->setFont(sized(note_->font(), 12));
    note_->setForegroundRole(QPalette::PlaceholderText);
    note_->setWordWrap(true);
    c1->addWidget(note_);
    auto* profileLine = new QHBoxLayout;
    profileButton_ = menuButton("profileMenu", profileMenu_, colour_);
    profileLine->addWidget(profileButton_);
    systemSettings_ = pushButton("systemSettings", colour_);
    connect(systemSettings_, &QPushButton::clicked, this,
            [this] { send({DisplayAction::DisplaySettings{}}); });
    profileLine->addWidget(systemSettings_);
    profileLine->addStretch(1);
    c1->addLayout(profileLine);
    // Filling the menu on opening gives its entries the language in force at that moment, so
    // refresh() need not touch them.
    connect(profileMenu_, &QMenu::aboutToShow, this, [this] {
        clearMenu(profileMenu_);
        profileMenu_->addAction(menuText(L("选择 ICC 文件…")), this,
                                [this] { send({DisplayAction::Profile{}}); });
        profileMenu_->addAction(menuText(L("恢复系统默认")), this,
                                [this] { send({DisplayAction::ResetProfile{}}); });
    });
    page->addWidget(colour_);

    // Card 2: screen tools.
    QVBoxLayout* c2 = nullptr;
    auto* tools = card("toolsCard", this, c2);
    toolsTitle_ = new SectionTitle({}, "macwindow", tools);
    c2->addWidget(toolsTitle_);
    auto* toolsLine = new QHBoxLayout;
    stopPreview_ = pushButton("stopPreview", tools);
    connect(stopPreview_, &QPushButton::clicked, this,
            [this] { model_.send(WorkspaceAction{WorkspaceAction::StopPreview{}}); });
    toolsLine->addWidget(stopPreview_);
    previewButton_ = menuButton("openPreview", previewMenu_, tools);
    // The entries depend on the model's preview state and on the displays that can take a
    // full-screen preview, so they are worked out when the menu opens.
    connect(previewMenu_, &QMenu::aboutToShow, this, [this] { rebuildPreviewMenu(); });
    toolsLine->addWidget(previewButton_);
    toolsLine->addStretch(1);
    remove_ = pushButton("removeVirtual", tools);
    connect(remove_, &QPushButton::clicked, this, [this] { askRemoval(); });
    toolsLine->addWidget(remove_);
    c2->addLayout(toolsLine);
    page->addWidget(tools);

    // Card 3: diagnostics.
    QVBoxLayout* c3 = nullptr;
    auto* diagnostics = card("diagnosticsCard", this, c3);
    auto* header = new QHBoxLayout;
    diagnosticsTitle_ = new SectionTitle({}, "info.circle", diagnostics);
    header->addWidget(diagnosticsTitle_, 1);
    copyButton_ = pushButton("copyDiagnostics", diagnostics);
    // The text is derived again at the click instead of being taken from cards_, so it reflects
    // the model's preview state at that moment.
    connect(copyButton_, &QPushButton::clicked, this,
            [this] { copy_.copy(AdvancedCards::of(panel_, model_.preview()).diagnostics); });
    header->addWidget(copyButton_);
    c3->addLayout(header);
    metrics_ = new QWidget(diagnostics);
    metrics_->setObjectName("metrics");
    auto* cells = new QHBoxLayout(metrics_);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(kMetricSpacing);
    // Three equal columns with a vertical line before the second and third. The index ties a
    // column to its caption and value in refresh(): 0 is the interface size, 1 the rendered
    // pixels, 2 the scale.
    for (std::size_t i = 0; i < 3; ++i) {
        if (i) cells->addWidget(divider(metrics_, Qt::Vertical));
        auto* cell = new QWidget(metrics_);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        metricCaptions_[i] = plainLabel({}, cell);
        metricCaptions_[i]->setFont(sized(metricCaptions_[i]->font(), 11));
        metricCaptions_[i]->setForegroundRole(QPalette::PlaceholderText);
        stack->addWidget(metricCaptions_[i]);
        metricValues_[i] = plainLabel({}, cell);
        metricValues_[i]->setObjectName(QString("metric%1").arg(i));
        metricValues_[i]->setFont(sized(metricValues_[i]->font(), 14, QFont::DemiBold));
        stack->addWidget(metricValues_[i]);
        cells->addWidget(cell, 1);
    }
    c3->addWidget(metrics_);
    metricsDivider_ = divider(diagnostics);
    c3->addWidget(metricsDivider_);
    brightness_ = labelledRow("brightnessControl", diagnostics);
    c3->addWidget(brightness_.row);
    ddc_ = labelledRow("ddc", diagnostics);
    c3->addWidget(ddc_.row);
    page->addWidget(diagnostics);

    // Has to come last: refresh() writes to widgets of all three cards, and their pointers are not
    // initialised before the lines above assign them.
    refresh();
}

// The display is copied first because setPanel() overwrites panel_. Should the send lead to a new
// snapshot before it returns, the model still works on the display it was given.
void AdvancedControls::send(const DisplayAction& action) {
    PhysicalDisplay display = panel_.display;
    model_.send(display, action);
}

// panel_ is replaced before refresh(), which derives the cards from it.
void AdvancedControls::setPanel(const DisplayWindow::Panel& panel) {
    panel_ = panel;
    refresh();
}

// Together with hideEvent() this keeps copy_ informed of whether the page can be seen, also when
// it is a parent that is shown or hidden.
void AdvancedControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    copy_.setOnScreen(true);
}

void AdvancedControls::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    copy_.setOnScreen(false);
}

// A change of locale brings no new snapshot, so the texts are rebuilt from the stored one.
void AdvancedControls::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) refresh();
}

// Works from freshly derived cards, since the preview may have started or stopped since the last
// refresh(). While one runs the menu stays empty, which matches refresh() showing the stop button
// in place of this one.
void AdvancedControls::rebuildPreviewMenu() {
    clearMenu(previewMenu_);
    const auto cards = AdvancedCards::of(panel_, model_.preview());
    if (cards.stopPreview) return;
    previewMenu_->addAction(menuText(L("悬浮窗")), this,
                            [this] { send({DisplayAction::Preview{PreviewStyle::floating()}}); });
    previewMenu_->addAction(menuText(L("灰度滤镜")), this,
                            [this] { send({DisplayAction::Preview{PreviewStyle::grayscale()}}); });
    // With no display to offer, the section heading is left out as well.
    if (cards.fullScreen.empty()) return;
    addMenuSection(previewMenu_, L("在另一块显示器上全屏预览"));
    // Each entry captures its reference by value, because `cards` is a local that is gone when the
    // entry is picked.
    for (const auto& reference : cards.fullScreen) {
        // The name comes from the display: shown as it is, "&" included.
        auto* entry = previewMenu_->addAction(menuText(reference.name), this, [this, reference] {
            send(AdvancedCards::fullScreenAction(reference));
        });
        // The reference's key makes the object name distinct per target, where display names may
        // repeat.
        entry->setObjectName(QString::fromStdString("fullScreen-" + reference.key));
    }
}

// Without an answer this opens the dialog and returns at once; the removal is sent later from the
// button handler. With an answer no dialog appears: true sends the removal, false does nothing.
// Either way a display that cannot be removed, or a page that is not usable, ends the call first.
void AdvancedControls::askRemoval(std::optional<bool> confirmed) {
    if (!AdvancedCards::of(panel_, model_.preview()).remove || !cards_.usable) return;
    if (confirmed) {
        if (*confirmed) send({DisplayAction::Remove{}});
        return;
    }
    // One dialog at a time. removal_ is a QPointer, so it turns null by itself when the closed box
    // is deleted, and the question can then be asked again.
    if (removal_) return;
    auto* box = new QMessageBox(this);
    box->setObjectName("removeVirtualDisplay");
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QString::fromStdString(L("移除这块虚拟显示器？")));
    box->setTextFormat(Qt::PlainText);
    // Without a window manager a title is never seen: the question is the text too.
    box->setText(box->windowTitle());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    auto* remove = box->addButton(menuText(L("移除")), QMessageBox::DestructiveRole);
    remove->setObjectName("remove");
    auto* cancel = box->addButton(menuText(L("取消")), QMessageBox::RejectRole);
    cancel->setObjectName("cancel");
    // Cancel is both the default and the escape button, so neither Return on the fresh dialog nor
    // Escape removes anything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Compares the button itself and not its role or text; a different button sends nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* button) {
        if (button == remove) send({DisplayAction::Remove{}});
    });
    removal_ = box;
    // open() does not block, so snapshots keep arriving while the question stands, and refresh()
    // can withdraw it.
    box->open();
}

// Writes the whole page from one set of cards. An empty optional hides its row, and the row's old
// value may stay in the hidden widget until a value comes again. The texts are set on each run,
// which is how a change of language reaches them.
void AdvancedControls::refresh() {
    cards_ = AdvancedCards::of(panel_, model_.preview());
    const auto& c = cards_;
    // copy_ gets the new text before copied() and canCopy() are asked further down, so that the
    // button's label and state belong to this text.
    copy_.show(c.diagnostics);

    // Disabling the card disables its child widgets too, so the switches and the rotation picker
    // need no call of their own.
    colour_->setEnabled(c.usable);
    colourTitle_->setTitle(L("色彩与硬件"));
    hdr_->setVisible(c.hdr.has_value());
    hdr_->setText(menuText(L("高动态范围（HDR）")));
    // An empty optional compared with true is false, so an unknown state reads as off without
    // being dereferenced.
    hdr_->setChecked(c.hdr == true);
    rotationRow_->setVisible(c.rotation.has_value());
    rotationLabel_->setText(QString::fromStdString(L("旋转")));
    rotation_->setAccessibleName(rotationLabel_->text());
    // findData() gives -1 for an angle that is not in the list. As with an unknown rotation, the
    // picker then shows no choice instead of a wrong one.
    rotation_->setCurrentIndex(c.rotation ? rotation_->findData(*c.rotation) : -1);
    contrast_->setVisible(c.contrast.has_value());
    contrast_->setLabel(L("对比度"));
    contrast_->setEnabled(c.usable);
    if (c.contrast) contrast_->setValue(*c.contrast);
    mute_->setVisible(c.muted.has_value());
    mute_->setText(menuText(L("显示器静音")));
    mute_->setChecked(c.muted == true);
    profile_.row->setVisible(c.profile.has_value());
    profile_.caption->setText(QString::fromStdString(L("色彩描述文件")));
    if (c.profile) profile_.value->setText(QString::fromStdString(*c.profile));
    // The note depends on the profile alone: it can stand beside a visible HDR or rotation row
    // when the profile is unknown.
    note_->setVisible(!c.profile);
    note_->setText(QString::fromStdString(L("仅在 macOS 报告支持时显示 HDR、旋转和硬件控制。")));
    profileButton_->setVisible(c.profileMenu);
    profileButton_->setText(menuText(L("色彩描述文件")));
    systemSettings_->setText(menuText(L("系统设置…")));

    toolsTitle_->setTitle(L("屏幕工具"));
    // The stop button and the preview menu's button take turns: exactly one of them is shown.
    stopPreview_->setVisible(c.stopPreview);
    stopPreview_->setText(menuText(L("停止预览")));
    previewButton_->setVisible(!c.stopPreview);
    previewButton_->setText(menuText(L("打开预览")));
    remove_->setVisible(c.remove);
    remove_->setEnabled(c.usable);
    remove_->setText(menuText(L("移除虚拟屏")));
    // The display stopped being removable while the question was open, so the question is
    // withdrawn. Closing the box is not a click on its remove button, so no removal is sent.
    if (removal_ && !c.remove) removal_->close();

    diagnosticsTitle_->setTitle(L("显示器诊断"));
    copyButton_->setText(menuText(copy_.copied() ? L("已复制") : L("复制诊断信息")));
    copyButton_->setEnabled(copy_.canCopy());
    metrics_->setVisible(c.metrics.has_value());
    metricsDivider_->setVisible(c.metrics.has_value());
    // These are the source texts that L() looks up, in the same order as the values set below.
    // Both follow the column index from the constructor.
    static constexpr const char* captions[] = {"界面尺寸", "渲染像素", "渲染倍率"};
    for (std::size_t i = 0; i < 3; ++i)
        metricCaptions_[i]->setText(QString::fromStdString(L(captions[i])));
    // Without metrics the labels keep their former texts, which is harmless as the whole strip was
    // hidden above.
    if (c.metrics) {
        metricValues_[0]->setText(QString::fromStdString(isolateMetrics(c.metrics->looksLike)));
        metricValues_[1]->setText(QString::fromStdString(isolateMetrics(c.metrics->rendered)));
        metricValues_[2]->setText(QString::fromStdString(isolateMetrics(c.metrics->scale)));
    }
    brightness_.caption->setText(QString::fromStdString(L("亮度控制")));
    brightness_.value->setText(QString::fromStdString(c.brightnessControl));
    ddc_.row->setVisible(c.ddc.has_value());
    ddc_.caption->setText("DDC/CI");
    if (c.ddc) ddc_.value->setText(QString::fromStdString(*c.ddc));
}

} // namespace veluna
