/*
 * Shows the displays as tiles and lets the user propose a new place for the shown one, then apply
 * or cancel it. setPanel() stores the snapshot, lets editor_ follow its geometry and calls
 * refresh(), which computes view_ from model, panel and editor and writes it into the widgets.
 * Side, alignment and nudge clicks compute the view anew, take a target from it and hand it to
 * propose(), which changes editor_ and refreshes again. Within refresh(), showTiles() springs the
 * shown display's tile to its new frame. Nothing reaches the system until Apply sends an action to
 * the model.
 */
#include "app/ui/arrangement/ArrangementControls.h"

#include <cmath>

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/ConsoleStyle.h"
#include "app/ui/levels/ValueSlider.h"
#include "app/ui/popover/ArrangementPreview.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kPadding = 16;
constexpr int kSpacing = 14;
constexpr int kEditorSpacing = 12;
constexpr int kPickerMaxWidth = 240;
constexpr double kSideRadius = 8;
constexpr int kSideVerticalPadding = 7;

// Interpolates origin and size separately, without clamping `t`. The spring overshoots, so values
// above 1 are expected: from x = 0 to x = 100, t = 1.05 gives 105.
Rect mix(const Rect& a, const Rect& b, double t) {
    auto at = [t](double x, double y) { return x + (y - x) * t; };
    return {{at(a.origin.x, b.origin.x), at(a.origin.y, b.origin.y)},
            {at(a.size.width, b.size.width), at(a.size.height, b.size.height)}};
}

QPushButton* button(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    PressFeedback::install(b, 0.975);
    return b;
}
} // namespace

// One side of the reference, as wide as its share of the row: accent on a pale accent when it is
// the current side, else the text colour on a faint fill; the whole rounded rectangle takes clicks.
class SideButton : public QAbstractButton {
public:
    // Not checkable, so a click does not change how the button looks. The selection is set from
    // the view by refresh(), through setSelected().
    SideButton(DisplaySide side, QWidget* parent) : QAbstractButton(parent), side_(side) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCheckable(false);
        PressFeedback::install(this, 0.975);
    }
    // refresh() calls this on each run, so an unchanged state returns early and costs no repaint.
    // The description tells assistive tools what is otherwise shown by colour alone.
    void setSelected(bool selected) {
        if (selected == selected_) return;
        selected_ = selected;
        setAccessibleDescription(selected ? "selected" : "");
        update();
    }
    bool selected() const { return selected_; }
    // Icon 16, gap 6, then the text and 16 of margin: a text 50 wide asks for 88. The icon is not
    // counted in the height, which comes from the font and the padding.
    QSize sizeHint() const override {
        QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 16 + 6 + 16, fm.height() + 2 * kSideVerticalPadding};
    }
    // Far narrower than the hint, so that four long labels do not force the card wide;
    // paintEvent() elides the text instead.
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The button is drawn entirely here, so the disabled look has to be made here too.
        if (!isEnabled()) p.setOpacity(0.45);
        QColor ink = selected_ ? accentColor() : palette().color(QPalette::WindowText);
        QColor fill = selected_ ? accentColor() : palette().color(QPalette::PlaceholderText);
        fill.setAlphaF(selected_ ? 0.13f : 0.07f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kSideRadius, kSideRadius);
        p.fillPath(shape, fill);
        QFontMetrics fm(font());
        // Elided only when it does not fit: an advance rounded down would cut a text that does.
        const int advance = fm.horizontalAdvance(text()) + 1;
        // The 30 is the icon's 16, the gap's 6 and 8 of margin. With a width of 60 and an advance
        // of 50 the text gets 30 and is elided.
        const int textWidth = std::min(advance, width() - 30);
        const int total = 16 + 6 + textWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Icon and text are centred as one block. For a width of 100 and a text of 50 the block is
        // 72 wide and starts at 14: left to right the icon is at 14 and the text at 36; right to
        // left the text is at 14 and the icon at 70.
        int x = (width() - total) / 2;
        QRectF iconRect(rtl ? x + total - 16 : x, (height() - 16) / 2.0, 16, 16);
        paintSymbol(p, sideArrow(side_), iconRect, ink);
        p.setPen(ink);
        p.setFont(font());
        QRect textRect(rtl ? x : x + 22, 0, textWidth, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignHCenter,
                   advance <= textWidth ? text() : fm.elidedText(text(), Qt::ElideRight, textWidth));
    }

private:
    DisplaySide side_;
    bool selected_ = false;
};

// Progress of a damped spring released at rest, `t` in seconds: 0 at the start, tending to 1. It
// passes the target on the way: where damped * t reaches pi the cosine is -1 and the sine 0, so
// the result is 1 + decay. springDamping must be below 1, or `damped` becomes zero or not a number
// and the division fails.
double ArrangementControls::spring(double t) {
    if (t <= 0) return 0;
    const double omega = 2 * M_PI / springResponse;
    const double zeta = springDamping;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * t);
    return 1 - decay * (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
}

// Creates all widgets with empty texts and connects them; setPanel() at the end fills them. The
// click handlers work out the view afresh instead of reading view_, so they test what the model
// and editor allow at the moment of the click.
ArrangementControls::ArrangementControls(DisplaySelection& model, const DisplayWindow::Panel& panel,
                                         QWidget* parent)
    : Card(parent), model_(model), panel_(panel) {
    setObjectName("arrangementControls");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    title_ = new SectionTitle({}, "rectangle.3.group", this);
    header->addWidget(title_);
    header->addStretch(1);
    pickerLabel_ = plainLabel({}, this);
    header->addWidget(pickerLabel_);
    picker_ = new QComboBox(this);
    picker_->setObjectName("referencePicker");
    picker_->setMaximumWidth(kPickerMaxWidth);
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    header->addWidget(picker_);
    // `activated` reports a user's choice and not setCurrentIndex(), so refresh() can set the row
    // without coming back here. The index is valid for panel_.references because refresh() fills
    // the list in that order.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || std::size_t(index) >= panel_.references.size()) return;
        // The whole set is read, changed for this display and written back, which keeps the
        // references chosen for other displays.
        auto references = model_.references();
        references[panel_.display.uuid] = panel_.references[std::size_t(index)].key;
        model_.setReferences(references);
    });
    column->addLayout(header);

    // Picking a tile selects that display in the model; the tile's id is a display uuid, as the
    // comparisons in this class rely on.
    preview_ = new ArrangementPreview(
        {}, panel.display.uuid, [this](const std::string& id) { model_.setSelectedID(id); }, this);
    preview_->setFixedHeight(kPreviewHeight);
    column->addWidget(preview_);
    // The animation serves as a linear clock from 0 to 1; the movement itself comes from spring(),
    // which the handler below applies.
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(springMilliseconds);
    // Turns the clock into seconds: 0.5 with a duration of 400 ms is 0.2 s. Only the shown
    // display's tile gets the spring's frame. The others are taken from the current view_, so a
    // snapshot arriving during the run shows at once for them.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        auto tiles = view_.tiles;
        const double t = value.toDouble() * springMilliseconds / 1000.0;
        for (auto& tile : tiles)
            if (tile.id == panel_.display.uuid) tile.frame = mix(springFrom_, springTo_, spring(t));
        preview_->setTiles(std::move(tiles), panel_.display.uuid);
    });
    // spring() comes close to 1 but need not reach it, so the end sets the exact frames. This also
    // picks up a target that moved during the run.
    connect(animation_, &QVariantAnimation::finished, this,
            [this] { preview_->setTiles(view_.tiles, panel_.display.uuid); });

    // The editor.
    editorBox_ = new QWidget(this);
    editorBox_->setObjectName("arrangementEditor");
    auto* editor = new QVBoxLayout(editorBox_);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(kEditorSpacing);
    auto* sideRow = new QHBoxLayout;
    sideRow->setSpacing(8);
    // The arrow is fixed here from allCases(), while text, selection and target come from
    // view.sides[i]. The two lists must therefore keep the same order.
    for (std::size_t i = 0; i < 4; ++i) {
        const DisplaySide side = DisplaySide::allCases()[i];
        auto* b = new SideButton(side, editorBox_);
        b->setObjectName(QString("side-") +
                         QString::fromUtf8(side.rawValue().data(), qsizetype(side.rawValue().size())));
        connect(b, &QAbstractButton::clicked, this, [this, i] {
            auto view = ArrangementView::of(model_, panel_, editor_);
            if (view.editorEnabled && i < view.sides.size()) propose(view.sides[i].target);
        });
        sideRow->addWidget(b, 1);
        sides_[i] = b;
    }
    editor->addLayout(sideRow);

    auto* alignRow = new QHBoxLayout;
    alignRow->setSpacing(6);
    alignmentLabel_ = plainLabel({}, editorBox_);
    alignmentLabel_->setForegroundRole(QPalette::PlaceholderText);
    alignRow->addWidget(alignmentLabel_);
    // Named by position, not by title: refresh() takes the titles from the view.
    static constexpr const char* alignNames[] = {"align-start", "align-center", "align-end"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* b = button(alignNames[i], editorBox_);
        b->setFont(sized(b->font(), 12));
        connect(b, &QPushButton::clicked, this, [this, i] {
            auto view = ArrangementView::of(model_, panel_, editor_);
            if (view.editorEnabled && i < view.alignments.size()) propose(view.alignments[i].target);
        });
        alignRow->addWidget(b);
        alignments_[i] = b;
    }
    alignRow->addStretch(1);
    stepLabel_ = plainLabel({}, editorBox_);
    alignRow->addWidget(stepLabel_);
    stepPicker_ = new QComboBox(editorBox_);
    stepPicker_->setObjectName("stepPicker");
    stepPicker_->setFont(sized(stepPicker_->font(), 12));
    // The step is stored as item data, so the handler and refresh() work with the number and not
    // with the formatted title.
    for (auto step : ArrangementEditor::steps)
        stepPicker_->addItem(QString::fromStdString(leftToRight(stepTitle(step))),
                             QVariant::fromValue<qlonglong>(step));
    // The view is computed from editor_, so a new step needs a refresh before the nudge buttons
    // can show it.
    connect(stepPicker_, &QComboBox::activated, this, [this](int index) {
        editor_.setStep(stepPicker_->itemData(index).toLongLong());
        refresh();
    });
    alignRow->addWidget(stepPicker_);
    // Just two buttons for the view's two nudges; refresh() gives them their arrows and labels. A
    // nudge may be absent, hence the test for its presence before `enabled` is read.
    for (std::size_t i = 0; i < 2; ++i) {
        auto* b = new QToolButton(editorBox_);
        b->setObjectName(i == 0 ? "nudgeBackward" : "nudgeForward");
        PressFeedback::install(b, 0.975);
        RowHighlight::install(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            auto view = ArrangementView::of(model_, panel_, editor_);
            if (const auto& nudge = view.nudges[i]; nudge && nudge->enabled) propose(nudge->target);
        });
        alignRow->addWidget(b);
        nudges_[i] = b;
    }
    editor->addLayout(alignRow);

    auto* statusRow = new QHBoxLayout;
    overlap_ = new QWidget(editorBox_);
    overlap_->setObjectName("overlapWarning");
    auto* overlapRow = new QHBoxLayout(overlap_);
    overlapRow->setContentsMargins(0, 0, 0, 0);
    overlapRow->setSpacing(5);
    auto* warning = new QLabel(overlap_);
    warning->setPixmap(symbolIcon("exclamationmark.triangle", kOrange, 14).pixmap(14, 14));
    overlapRow->addWidget(warning);
    overlapText_ = plainLabel({}, overlap_);
    // Only this one role is set, so the label goes on inheriting the rest of its palette.
    QPalette orange;
    orange.setColor(QPalette::WindowText, kOrange);
    overlapText_->setPalette(orange);
    overlapRow->addWidget(overlapText_);
    statusRow->addWidget(overlap_);
    status_ = plainLabel({}, editorBox_);
    status_->setObjectName("placementStatus");
    status_->setForegroundRole(QPalette::PlaceholderText);
    statusRow->addWidget(status_);
    statusRow->addStretch(1);
    cancel_ = button("cancelPlacement", editorBox_);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        editor_.cancel();
        refresh();
    });
    statusRow->addWidget(cancel_);
    // Escape cancels while the proposal's Cancel is offered (kept off the button: a text set on it
    // would replace a shortcut of its own).
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window-wide, so that Escape works wherever the focus is within the window.
    escape_->setContext(Qt::WindowShortcut);
    // Goes through the button, so Escape takes the same path as the mouse. click() does nothing on
    // a disabled button.
    connect(escape_, &QShortcut::activated, cancel_, &QPushButton::click);
    apply_ = button("applyPlacement", editorBox_);
    makeProminent(apply_);
    // The action is worked out while the proposal still stands, since the view is derived from the
    // editor. The editor is then cancelled before the send, so a snapshot that comes back during
    // it is not met with the old proposal. Without an action nothing is cancelled.
    connect(apply_, &QPushButton::clicked, this, [this] {
        auto view = ArrangementView::of(model_, panel_, editor_);
        auto action = view.applyAction();
        if (!action) return;
        editor_.cancel();
        // A copy, because setPanel() replaces panel_ and the send may lead there before it
        // returns.
        PhysicalDisplay display = panel_.display;
        model_.send(display, *action);
        refresh();
    });
    statusRow->addWidget(apply_);
    editor->addLayout(statusRow);
    column->addWidget(editorBox_);

    note_ = new QWidget(this);
    note_->setObjectName("arrangementNote");
    auto* noteRow = new QHBoxLayout(note_);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    noteRow->addWidget(new SymbolLabel("info.circle", QPalette::PlaceholderText, 14, note_), 0, Qt::AlignTop);
    noteText_ = plainLabel({}, note_);
    noteText_->setFont(sized(noteText_->font(), 12));
    noteText_->setForegroundRole(QPalette::PlaceholderText);
    noteText_->setWordWrap(true);
    noteRow->addWidget(noteText_, 1);
    column->addWidget(note_);

    column->addWidget(divider(this));
    auto* actions = new QHBoxLayout;
    // Captures just `this`, and the connections below hold their own copies, so it may outlive the
    // constructor. panel_ is read when the click comes and not when the connection is made.
    auto send = [this](DisplayAction action) {
        PhysicalDisplay display = panel_.display;
        model_.send(display, action);
    };
    setMain_ = button("setMain", this);
    connect(setMain_, &QPushButton::clicked, this, [this, send] {
        if (ArrangementView::of(model_, panel_, editor_).setMainEnabled)
            send(ArrangementView::setMainAction());
    });
    actions->addWidget(setMain_);
    stopMirroring_ = button("stopMirroring", this);
    connect(stopMirroring_, &QPushButton::clicked, this, [this, send] {
        if (ArrangementView::of(model_, panel_, editor_).stopMirroringEnabled)
            send(ArrangementView::stopMirroringAction());
    });
    actions->addWidget(stopMirroring_);
    actions->addStretch(1);
    settings_ = button("displaySettings", this);
    connect(settings_, &QPushButton::clicked, this,
            [send] { send(ArrangementView::displaySettingsAction()); });
    actions->addWidget(settings_);
    column->addLayout(actions);

    // panel_ already holds this value; the call is needed for editor_.follow() and the first
    // refresh(), and comes last because refresh() uses the widgets made above.
    setPanel(panel);
}

// The order matters: the geometry is computed from the new panel_, and the editor must follow it
// before refresh() derives the view from both.
void ArrangementControls::setPanel(const DisplayWindow::Panel& panel) {
    panel_ = panel;
    editor_.follow(ArrangementGeometry::of(panel_, model_.arrangementReference(panel_)));
    refresh();
}

// Takes the draft into the editor only; the tiles and the Apply button change through refresh(),
// and the model hears of it when Apply is clicked.
void ArrangementControls::propose(const PlacementDraft& draft) {
    editor_.propose(draft);
    refresh();
}

// Expects view_ to be up to date, as it takes the target frames from there. The tile springs when
// the proposal has changed and moves at once otherwise.
void ArrangementControls::showTiles(bool animate) {
    const auto& draft = editor_.draft();
    const bool draftChanged = !(draft == shownDraft_);
    Rect from;
    bool found = false;
    // The start is the frame on show, not the last target. A new proposal made during a run thus
    // continues from where the tile is.
    for (const auto& tile : preview_->tiles())
        if (tile.id == panel_.display.uuid) from = tile.frame, found = true;
    // Recorded whether or not an animation follows, or the next snapshot would take the same draft
    // for a new one.
    shownDraft_ = draft;
    Rect to;
    for (const auto& tile : view_.tiles)
        if (tile.id == panel_.display.uuid) to = tile.frame;
    // A tile that was not on show has no frame to start from, and an unmoved one has nothing to
    // do. The visibility test also covers the first call from the constructor, where the tiles are
    // simply placed.
    if (animate && draftChanged && found && from != to && !reduceMotion() && isVisible()) {
        springFrom_ = from;
        springTo_ = to;
        animation_->stop();
        animation_->start();
        return;
    }
    // A snapshot with the same draft does not cut a running spring short: the run reads view_ on
    // each tick and sets its final frames when it finishes. A changed draft that cannot be
    // animated falls through and stops the old run.
    if (animation_->state() == QAbstractAnimation::Running && !draftChanged) return;
    animation_->stop();
    preview_->setTiles(view_.tiles, panel_.display.uuid);
}

// Stores the view before anything else, because showTiles() and the animation's handlers read
// view_. The widgets are written from that one view, so they agree with each other.
void ArrangementControls::refresh() {
    view_ = ArrangementView::of(model_, panel_, editor_);
    const auto& view = view_;
    title_->setTitle(L("屏幕排列"));
    pickerLabel_->setText(QString::fromStdString(L("参照屏")));
    pickerLabel_->setVisible(view.picker);
    picker_->setVisible(view.picker);
    if (view.picker) {
        // Rebuilt only when the names or keys change, so an open list survives a publish.
        QStringList names, keys;
        // Stays at the first row if no key matches. Reading view.reference relies on the view
        // having one whenever it asks for the picker.
        int current = 0;
        for (std::size_t i = 0; i < panel_.references.size(); ++i) {
            names << QString::fromStdString(model_.referenceName(panel_.references[i]));
            keys << QString::fromStdString(panel_.references[i].key);
            if (panel_.references[i].key == view.reference->key) current = int(i);
        }
        // The widget's own items serve as the record of what was last filled in, so no second copy
        // has to be kept in step.
        QStringList shownNames, shownKeys;
        for (int i = 0; i < picker_->count(); ++i) {
            shownNames << picker_->itemText(i);
            shownKeys << picker_->itemData(i).toString();
        }
        if (names != shownNames || keys != shownKeys) {
            picker_->clear();
            for (int i = 0; i < names.size(); ++i)
                picker_->addItem(names[i], keys[i]);
        }
        // Set even when the list was kept, since the reference can change while names and keys
        // stay the same.
        picker_->setCurrentIndex(current);
        picker_->setAccessibleName(pickerLabel_->text());
    }

    preview_->setVisible(!view.tiles.empty());
    showTiles(true);

    // The editor and the note exclude each other. When the note is shown, the editor's texts are
    // left as they were and are written again on the next run that shows it.
    const bool editing = view.body == ArrangementView::Body::editor;
    editorBox_->setVisible(editing);
    editorBox_->setEnabled(view.editorEnabled);
    note_->setVisible(!editing);
    noteText_->setText(QString::fromStdString(view.body == ArrangementView::Body::mirrored
                                                  ? L("请先停止系统镜像，再调整相对位置。")
                                                  : L("连接第二块显示器后，即可在这里调整位置和对齐方式。")));
    if (editing) {
        // Bounded by both lengths, so a view with fewer sides leaves the remaining buttons
        // untouched.
        for (std::size_t i = 0; i < sides_.size() && i < view.sides.size(); ++i) {
            sides_[i]->setText(QString::fromStdString(sideText(view.sides[i].side)));
            sides_[i]->setSelected(view.sides[i].selected);
            sides_[i]->setAccessibleName(sides_[i]->text());
        }
        alignmentLabel_->setText(QString::fromStdString(L("对齐")));
        for (std::size_t i = 0; i < alignments_.size() && i < view.alignments.size(); ++i)
            alignments_[i]->setText(menuText(view.alignments[i].title));
        stepLabel_->setText(QString::fromStdString(L("步长")));
        stepPicker_->setAccessibleName(stepLabel_->text());
        // Matches the stored number against the editor's step. With no match the picker keeps its
        // row.
        for (int i = 0; i < stepPicker_->count(); ++i)
            if (stepPicker_->itemData(i).toLongLong() == editor_.step()) stepPicker_->setCurrentIndex(i);
        for (std::size_t i = 0; i < nudges_.size(); ++i) {
            const auto& nudge = view.nudges[i];
            // An absent nudge leaves its button as it was; a click on it does nothing, as the
            // handler tests for the nudge again.
            if (!nudge) continue;
            nudges_[i]->setIcon(symbolIcon(sideArrow(nudge->direction), QPalette::ButtonText));
            const QString label = QString::fromStdString(nudge->label);
            nudges_[i]->setAccessibleName(label);
            nudges_[i]->setToolTip(plainToolTip(label));
            nudges_[i]->setEnabled(nudge->enabled);
        }
        // The warning and the plain status are two widgets for one text: the one that fits is
        // shown and gets it.
        const bool overlap = view.status == ArrangementView::Status::overlap;
        overlap_->setVisible(overlap);
        status_->setVisible(!overlap);
        (overlap ? overlapText_ : status_)->setText(QString::fromStdString(view.statusText));
        cancel_->setText(menuText(L("取消")));
        cancel_->setVisible(view.cancel);
        // An enabled shortcut takes Escape from the rest of the window, so it is on only while
        // there is a proposal that can be cancelled.
        escape_->setEnabled(view.cancel && view.editorEnabled);
        apply_->setText(menuText(L("应用排列")));
        apply_->setEnabled(view.apply);
    } else {
        // The shortcut belongs to the whole card, so hiding the editor does not switch it off.
        escape_->setEnabled(false);
    }

    // The two actions are hidden and disabled separately: one that applies here but is not
    // possible at the moment stays visible and greyed.
    setMain_->setText(menuText(L("设为主显示器")));
    setMain_->setVisible(view.setMain);
    setMain_->setEnabled(view.setMainEnabled);
    stopMirroring_->setText(menuText(L("停止系统镜像")));
    stopMirroring_->setVisible(view.stopMirroring);
    stopMirroring_->setEnabled(view.stopMirroringEnabled);
    settings_->setText(menuText(L("系统显示器设置…")));
}

} // namespace veluna
