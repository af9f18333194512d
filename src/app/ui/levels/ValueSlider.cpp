/*
 * Combines slider movement, typed percentages and published values into one shown level and passes
 * the user's levels to apply_. Slider signals go to drag_, which answers with what to send and
 * whether it is final. render() draws from drag_.shown(value_), so it must follow any change of
 * the value, the drag or the editor. The popup editor reports through the same callback. When the
 * widget is hidden or destroyed in mid-drag, flushDraft() still delivers the drafted level, from
 * the event loop.
 */
#include "app/ui/levels/ValueSlider.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/console/NumberFormat.h"
#include "app/levels/LevelEntry.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/levels/LevelEditor.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
// The slider's integer steps per whole level: fine enough that a drag looks continuous.
constexpr int kResolution = 1000;
constexpr int kIconSize = 18;
constexpr int kPercentMinWidth = 42;

// Converts a level to slider steps: 0.756 becomes 756. The clamp comes first so that the result
// fits an int, at most 1e6 * 1000 = 1e9.
int ticks(double level) {
    return int(std::lround(std::clamp(level, -1e6, 1e6) * kResolution));
}
} // namespace

QColor accentColor() {
    return QColor(0x00, 0x7A, 0xFF);
}

// The level's symbol, larger (and for the sun turned) while a drag is in progress.
class ValueSlider::Icon : public QWidget {
public:
    Icon(std::string symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
        setFixedSize(kIconSize + 4, kIconSize + 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setActive(bool active) {
        if (active_ == active) return;
        active_ = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the origin in the middle, the scaling and the turn below keep the symbol centred.
        p.translate(width() / 2.0, height() / 2.0);
        if (active_) {
            p.scale(1.16, 1.16);
            if (symbol_ == "sun.max") p.rotate(45);
        }
        QColor color = symbol_ == "sun.max" ? QColor(0xFF, 0x95, 0x00) : accentColor();
        if (!isEnabled()) color.setAlphaF(0.4);
        // The symbol's box is 16 wide. Enlarged during a drag it is 16 * 1.16 = 18.56, still
        // within the widget's 22.
        double half = 14 / 2.0 + 1;
        paintSymbol(p, symbol_, QRectF(-half, -half, 2 * half, 2 * half), color);
    }

private:
    std::string symbol_;
    bool active_ = false;
};

ValueSlider::ValueSlider(std::string label, std::optional<std::string> detail, std::string icon, double value,
                         double lower, double upper, bool enabled, Apply apply, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), value_(value), lower_(lower), upper_(upper),
      apply_(std::move(apply)) {
    setObjectName("valueSlider");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    icon_ = new Icon(std::move(icon), this);
    header->addWidget(icon_);
    title_ = plainLabel(label_, this);
    title_->setObjectName("label");
    QFont lf = title_->font();
    lf.setPixelSize(13);
    lf.setWeight(QFont::Medium);
    title_->setFont(lf);
    header->addWidget(title_);
    // The caption exists only when a detail is given here; without one, setDetail() finds no child
    // of that name and does nothing.
    if (detail) {
        auto* caption = plainLabel(*detail, this);
        caption->setObjectName("detail");
        QFont cf = caption->font();
        cf.setPixelSize(11);
        caption->setFont(cf);
        caption->setForegroundRole(QPalette::PlaceholderText);
        header->addWidget(caption);
    }
    header->addStretch(1);
    percent_ = new QToolButton(this);
    PressFeedback::install(percent_, 0.9);
    RowHighlight::install(percent_);
    percent_->setObjectName("percent");
    percent_->setAutoRaise(true);
    percent_->setMinimumWidth(kPercentMinWidth);
    QFont pf = percent_->font();
    pf.setPixelSize(12);
    pf.setWeight(QFont::DemiBold);
    pf.setStyleHint(QFont::Monospace);
    percent_->setFont(pf);
    connect(percent_, &QToolButton::clicked, this, [this] { openEditor(); });
    header->addWidget(percent_);
    column->addLayout(header);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("slider");
    // Set before valueChanged is connected: a range of 200 to 1000 lifts the slider's initial 0 to
    // 200, which would otherwise be sent as a level chosen by the user.
    slider_->setRange(ticks(lower_), ticks(upper_));
    // 10 of 1000 steps, so an arrow key moves one percent; the page step below moves ten.
    slider_->setSingleStep(kResolution / 100);
    slider_->setPageStep(kResolution / 10);
    slider_->setAccessibleName(QString::fromStdString(label_));
    column->addWidget(slider_);

    connect(slider_, &QSlider::sliderPressed, this, [this] {
        if (auto s = drag_.setEditing(true)) send(*s);
        render();
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        auto s = drag_.setEditing(false);
        render();
        // Sent after rendering, so nothing in this handler touches the slider once the owner's
        // callback has run.
        if (s) send(*s);
    });
    // Keys and the wheel arrive here too, without a press or release around them; drag_ decides
    // whether such a level is final.
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        auto s = drag_.changed(double(v) / kResolution);
        render();
        send(s);
    });
    // Comes after the children are made, because disabling raises changeEvent(), which renders
    // them.
    setEnabled(enabled);
    render();
}

ValueSlider::~ValueSlider() {
    flushDraft();
    // Its destruction would otherwise re-render this half-destroyed slider.
    if (editor_) {
        disconnect(editor_, nullptr, this, nullptr);
        delete editor_;
    }
}

// Stores the published level even during a drag; it becomes visible once drag_ no longer shows its
// own.
void ValueSlider::setValue(double value) {
    value_ = value;
    render();
}

void ValueSlider::setLabel(const std::string& label) {
    if (label == label_) return;
    label_ = label;
    title_->setText(QString::fromStdString(label));
    render();
}

void ValueSlider::setDetail(const std::string& detail) {
    if (auto* caption = findChild<QLabel*>("detail")) caption->setText(QString::fromStdString(detail));
}

void ValueSlider::send(const LevelDrag::Send& s) {
    if (apply_) apply_(s.level, s.final);
}

void ValueSlider::render() {
    double shown = drag_.shown(value_);
    // The level the caller knows is written as it is; only the knob stays within the limits.
    auto text = QString::fromStdString(formatPercent(shown, QLocale::system()));
    percent_->setText(text);
    // The colour goes to the button's own palette. This widget's palette stays as it is, so no
    // PaletteChange calls render() again.
    QPalette pal = percent_->palette();
    pal.setColor(QPalette::ButtonText,
                 drag_.editing() || editor_ ? accentColor() : palette().color(QPalette::WindowText));
    percent_->setPalette(pal);
    QString help = QString::fromStdString(L("精确设置") + " " + label_);
    percent_->setToolTip(plainToolTip(help));
    percent_->setAccessibleName(help);
    slider_->setAccessibleName(QString::fromStdString(label_));
    slider_->setAccessibleDescription(text);
    icon_->setActive(drag_.editing());
    // While the knob is held it belongs to the user, and a published level must not pull it away.
    if (!slider_->isSliderDown()) {
        // Without the block, setValue() would emit valueChanged and a merely published level would
        // go out through send().
        QSignalBlocker block(slider_);
        slider_->setValue(std::clamp(ticks(shown), slider_->minimum(), slider_->maximum()));
    }
}

void ValueSlider::openEditor() {
    if (editor_ || !isEnabled()) return;
    // The editor may outlive a change of callback, so the current one is looked up on applying.
    // The copy taken here serves when this slider is gone or has none.
    auto apply = [self = QPointer<ValueSlider>(this), apply = apply_](double level) {
        // The slider's owner may have rebuilt it meanwhile; its apply still stands for the display.
        if (self && self->apply_)
            self->apply_(level, true);
        else if (apply)
            apply(level, true);
    };
    editor_ =
        new LevelEditor(label_, lower_, upper_, apply, LevelEntry::initialInput(drag_.shown(value_)), this);
    editor_->setLayoutDirection(layoutDirection());
    editor_->setLocale(locale());
    // Clearing the pointer first lets render() drop the accent colour and openEditor() open a new
    // editor.
    connect(editor_, &QObject::destroyed, this, [this] {
        editor_ = nullptr;
        render();
    });
    // The size must be settled before the centring below uses it: at a width of 185 the editor
    // starts 92 left of the button's middle.
    editor_->adjustSize();
    QPoint below = percent_->mapToGlobal(QPoint(percent_->width() / 2, percent_->height()));
    editor_->move(below.x() - editor_->width() / 2, below.y() + 4);
    editor_->show();
    render();
}

void ValueSlider::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    flushDraft();
}

void ValueSlider::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The percentage button carries a colour copied from this palette, so it must be copied again
    // when the palette changes.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) render();
}

void ValueSlider::flushDraft() {
    // Yields a level only when a drag was cut short, so hiding an idle slider sends nothing.
    auto level = drag_.disappeared();
    if (!level || !apply_) return;
    // render() skips the knob while the slider counts as pressed, which would last since no mouse
    // release may come. The call also emits sliderReleased.
    if (slider_) slider_->setSliderDown(false);
    // Runs from the event loop with its own copies and with the application as context, so it
    // still arrives when this slider has been destroyed.
    QTimer::singleShot(0, qApp, [apply = apply_, level = *level] { apply(level, true); });
}

} // namespace veluna
