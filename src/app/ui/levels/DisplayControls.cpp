/*
 * Shows one display's power switch and its brightness and volume sliders, and sends the user's
 * changes to the model as actions. Data comes in through setPanel, which each widget calls once
 * while it is built and which is to be called again with each newer panel. DisplayControls first
 * reduces the panel to a Shape; if that differs from the last one the sliders are recreated,
 * otherwise the existing ones get new values. Callbacks are renewed on each call too, so an action
 * goes to the display of the latest panel.
 */
#include "app/ui/levels/DisplayControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/levels/QuickControls.h"
#include "app/ui/SharedViews.h"
#include "app/ui/levels/ValueSlider.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
// Lower end of the brightness slider's range; volume goes down to 0.
constexpr double kBrightnessFloor = 0.05;
constexpr int kDividerHeight = 32;
} // namespace

DisplayPowerToggle::DisplayPowerToggle(DisplaySelection& model, const DisplayWindow::Panel& panel,
                                       QWidget* parent)
    : QCheckBox(parent), model_(model) {
    setObjectName("powerToggle");
    // The switch follows the next snapshot, not the click.
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        // Qt has already flipped the box when clicked arrives, so it is set back to the last known
        // state. If a disconnected display is clicked, on is true, the switch returns to off and
        // Power{true} is sent; it turns on once setPanel brings connected = true.
        setChecked(panel_.connected);
        // Copied because sending may bring a new panel, and setPanel would then overwrite panel_
        // during the call.
        auto display = panel_.display;
        model_.send(display, DisplayAction{DisplayAction::Power{on}});
    });
    setPanel(panel);
}

// While a change is pending the switch is disabled, so a second request cannot be sent from it.
// Virtual displays show no switch at all.
void DisplayPowerToggle::setPanel(const DisplayWindow::Panel& panel) {
    panel_ = panel;
    setVisible(!panel.isVirtual);
    setChecked(panel.connected);
    setEnabled(panel.canTogglePower && !panel.pending);
    setToolTip(plainToolTip(L(powerHelpKey(panel))));
    setAccessibleName(QString::fromStdString(L("开启%@", displayTitle(panel))));
}

void DisplayPowerToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At a size of 38 x 22 the track is 36 x 20 and the knob 16 wide, with 2 around it: its left
    // edge is at 3 on the left side and at 37 - 2 - 16 = 19 on the right.
    QRectF track(1, 1, width() - 2, height() - 2);
    double r = track.height() / 2;
    QColor on = accentColor(), off = palette().color(QPalette::Mid);
    QColor fill = isChecked() ? on : off;
    if (!isEnabled()) fill.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    double d = track.height() - 4;
    // Checked means right in a left-to-right layout and left in a mirrored one; the inequality
    // swaps the sides.
    bool right = isChecked() != (layoutDirection() == Qt::RightToLeft);
    double x = right ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

DisplayControls::DisplayControls(DisplaySelection& model, const DisplayWindow::Panel& panel, bool compact,
                                 QWidget* parent)
    : QWidget(parent), model_(model), panel_(panel), compact_(compact) {
    setObjectName("displayControls");
    column_ = new QVBoxLayout(this);
    column_->setSpacing(compact ? 9 : 13);
    if (compact)
        column_->setContentsMargins(0, 0, 0, 0);
    else
        column_->setContentsMargins(4, 1, 4, 1);
    probing_ = new QWidget(this);
    probing_->setObjectName("probing");
    auto* row = new QHBoxLayout(probing_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    auto* spinner = new QProgressBar(probing_);
    // An empty range makes the bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 6);
    row->addWidget(spinner);
    probingText_ = plainLabel({}, probing_);
    QFont f = probingText_->font();
    f.setPixelSize(11);
    probingText_->setFont(f);
    probingText_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(probingText_, 1);
    column_->addWidget(probing_);
    // Building the sliders here lets the setPanel call below find an unchanged shape and just fill
    // in values and callbacks.
    shape_ = shapeOf(panel);
    rebuild(shape_);
    setPanel(panel);
}

// The side-by-side row needs the full layout, a brightness value and hasVolume. hasVolume is asked
// apart from volumeSlider, so a row can exist without a volume slider. The volume's source is part
// of the shape, so a switch between system and display recreates the slider.
DisplayControls::Shape DisplayControls::shapeOf(const DisplayWindow::Panel& panel) const {
    Shape s;
    s.brightness = panel.brightness.has_value();
    auto volume = volumeSlider(panel, model_.volume());
    s.volume = volume.has_value();
    s.systemVolume = volume && volume->system;
    bool has = hasVolume(panel, model_.volume());
    s.row = !compact_ && s.brightness && has;
    s.divider = s.row;
    return s;
}

void DisplayControls::rebuild(const Shape& shape) {
    // Deletes both sliders with their container, so the pointers to them are cleared at once. On
    // the first call sliders_ is null and the delete does nothing.
    delete sliders_;
    brightness_ = volume_ = nullptr;
    sliders_ = new QWidget(this);
    sliders_->setObjectName("sliders");
    QBoxLayout* box = shape.row ? static_cast<QBoxLayout*>(new QHBoxLayout(sliders_))
                                : static_cast<QBoxLayout*>(new QVBoxLayout(sliders_));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(shape.row ? 18 : (compact_ ? 9 : 13));
    if (shape.brightness) {
        brightness_ = new ValueSlider(L("亮度"), L("硬件"), "sun.max", panel_.brightness.value_or(0),
                                      kBrightnessFloor, 1, levelsUsable(panel_), nullptr, sliders_);
        brightness_->setObjectName("brightness");
        box->addWidget(brightness_, 1);
    }
    if (shape.divider) {
        auto* line = divider(sliders_, Qt::Vertical);
        line->setFixedHeight(kDividerHeight);
        box->addWidget(line, 0, Qt::AlignVCenter);
    }
    if (shape.volume) {
        // Starts with placeholder values and no callback; the code that runs after either call of
        // rebuild sets the real ones.
        volume_ = new ValueSlider(L("音量"), L(shape.systemVolume ? "系统输出" : "显示器"), "speaker.wave.2",
                                  0, 0, 1, true, nullptr, sliders_);
        volume_->setObjectName("volume");
        box->addWidget(volume_, 1);
    } else if (shape.divider) {
        // Stands in for the missing volume slider with the same stretch, so brightness does not
        // spread over the whole row.
        box->addStretch(1);
    }
    // Index 0 keeps the sliders above the probing line, which stays in the column across rebuilds.
    column_->insertWidget(0, sliders_);
    sliders_->setVisible(shape.brightness || shape.volume || shape.divider);
}

void DisplayControls::setPanel(const DisplayWindow::Panel& panel) {
    // Has to come before rebuild, which reads the brightness and usability from panel_.
    panel_ = panel;
    if (auto shape = shapeOf(panel); shape != shape_) {
        shape_ = shape;
        rebuild(shape);
    }
    const bool usable = levelsUsable(panel);
    // The intents go to the display of the newest snapshot, copied: an outlet may republish.
    auto display = panel.display;
    DisplaySelection& model = model_;
    // The texts are re-read on every publish, so a language change shows at once.
    if (brightness_) {
        brightness_->setLabel(L("亮度"));
        brightness_->setDetail(L("硬件"));
        // The value is present: brightness_ exists just when the shape found one, and the shape
        // was matched to this panel above. The same holds for source in the volume branch.
        brightness_->setValue(*panel.brightness);
        brightness_->setEnabled(usable);
        brightness_->setApply([&model, display](double level, bool final) {
            model.send(display, DisplayAction{DisplayAction::Level{LevelKind::brightness, level, final}});
        });
    }
    if (volume_) {
        auto source = volumeSlider(panel, model_.volume());
        volume_->setLabel(L("音量"));
        volume_->setDetail(L(source->system ? "系统输出" : "显示器"));
        volume_->setValue(source->level);
        // System volume does not depend on the display's own levels being usable.
        volume_->setEnabled(source->system || usable);
        if (source->system)
            volume_->setApply([&model](double level, bool final) {
                // System volume is sent with the final value alone: calls with (0.3, false) and
                // (0.5, true) send one Volume{0.5}. A display's level is sent on both calls, with
                // the flag passed along.
                if (final) model.send(WorkspaceAction{WorkspaceAction::Volume{level}});
            });
        else
            volume_->setApply([&model, display](double level, bool final) {
                model.send(display, DisplayAction{DisplayAction::Level{LevelKind::volume, level, final}});
            });
    }
    probingText_->setText(QString::fromStdString(L("正在检测显示器硬件控制…")));
    probing_->setVisible(panel.probingHardware);
    // With nothing to show, the whole control hides and takes no space in its parent's layout.
    setVisible(panel.probingHardware || panel.brightness || hasVolume(panel, model_.volume()));
}

} // namespace veluna
