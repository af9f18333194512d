/*
 * Draws one display mode as a row that can be chosen, expanded, given another variant from a menu,
 * or starred. The constructor builds the child widgets and connections once; set() then pours a
 * CatalogueRow into them and can be called again with a new row, so a widget outlives the data it
 * shows. Click handlers and the rates menu read row_ when they fire and report through the
 * callbacks in actions_, leaving the row's own flags alone until the next set(). Call set() before
 * showing the row, since it decides which of the paired label and button controls is visible.
 */
#include "app/ui/modes/ModeRow.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>

#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/modes/ContentButton.h"
#include "app/ui/modes/FittedLabel.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
// The fills are passed to modes::accentAt; a pending row gets nearly twice the value of a current
// one, so the two differ even without their symbols.
constexpr double kCorner = 8, kPendingFill = 0.13, kCurrentFill = 0.07, kBadgeFill = 0.09;
// The two paddings are the ends of the range that setCompactness() interpolates over.
constexpr int kChevron = 11, kChevronGap = 5, kPadding = 7, kCompactPadding = 4;

constexpr int kExpandMilliseconds = 180, kBounceMilliseconds = 320, kStarIcon = 15;

// The expand button's chevron, turned over (animated) while the row is expanded.
class Chevron : public QWidget {
public:
    explicit Chevron(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this)) {
        setFixedSize(kChevron, kChevron);
        // Lets a press on the arrow fall through to the button beneath it, so the arrow is not a
        // dead spot.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        turn_->setDuration(kExpandMilliseconds);
        turn_->setEasingCurve(QEasingCurve::InOutQuad);
        QObject::connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        });
    }
    // Animates towards 180 or 0 degrees from the angle shown now, so a reversal never jumps:
    // called with false at 120 degrees on the way up, it runs from 120 back to 0.
    void setTurned(bool turned) {
        const double target = turned ? 180 : 0;
        // While a turn is running, the target is compared with where it will end, not with the
        // passing angle. Repeated set() calls during a turn therefore return here instead of
        // restarting it.
        if (turn_->state() == QAbstractAnimation::Running ? turn_->endValue().toDouble() == target
                                                          : angle_ == target)
            return;
        turn_->stop();
        // A hidden chevron, or one under reduced motion, takes its final angle at once, so a row
        // does not play a stale turn when it appears.
        if (reduceMotion() || !isVisible()) {
            angle_ = target;
            update();
            return;
        }
        turn_->setStartValue(angle_);
        turn_->setEndValue(target);
        turn_->start();
    }
    double angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the centre and back, so the symbol rotates in place rather than
        // about its top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(angle_);
        p.translate(-width() / 2.0, -height() / 2.0);
        paintSymbol(p, "chevron.down", QRectF(rect()), palette().color(foregroundRole()));
    }

private:
    QVariantAnimation* turn_;
    double angle_ = 0;
};

// The "In use" and "Pending" capsule.
modes::CapsuleLabel* badge(QWidget* parent) {
    auto* label =
        new modes::CapsuleLabel([](const QPalette&) { return modes::accentAt(kBadgeFill); }, parent);
    label->setContentsMargins(5, 1, 5, 1);
    label->setFont(modes::font(textStyle::caption2, QFont::Medium));
    modes::tint(label, true);
    return label;
}
} // namespace

ModeRow::ModeRow(modes::Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setObjectName("modeRow");
    RowHighlight::install(this);
    auto* line = new QHBoxLayout(this);
    // Vertical margins stay zero because the row's height padding lives inside main_, where
    // setCompactness() changes it.
    line->setContentsMargins(7, 0, 7, 0);
    line->setSpacing(4);

    main_ = new ContentButton(this);
    main_->setObjectName("modeMain");
    main_->setCheckable(true);
    PressFeedback::install(main_, 0.99);
    auto* label = new QHBoxLayout(main_);
    label->setSpacing(9);
    status_ = new SymbolLabel({}, QPalette::WindowText, 14, main_);
    status_->setFixedWidth(kStatusWidth);
    modes::tint(status_, true);
    label->addWidget(status_);
    size_ = new FittedLabel(13, QFont::Normal, 0.8, main_);
    size_->setObjectName("modeSize");
    label->addWidget(size_, 0);
    badge_ = badge(main_);
    badge_->setObjectName("modeBadge");
    label->addWidget(badge_);
    label->addStretch(1);
    main_->passClicks();
    // Looks up the id at click time; capturing it here would pin the button to the row's first
    // mode.
    QObject::connect(main_, &QAbstractButton::clicked, this, [this] { actions_.choose(row_.choice.id); });
    line->addWidget(main_, 1);

    scaling_ = plainLabel({}, this);
    scaling_->setObjectName("modeScaling");
    // The label and expand_ share this fixed width and replace each other, so the column stays
    // aligned between rows with one variant and rows with several. rate_ and rates_ follow the
    // same rule.
    scaling_->setFixedWidth(kScalingWidth);
    scaling_->setFont(modes::font(textStyle::callout));
    scaling_->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(scaling_);
    expand_ = new ContentButton(this);
    expand_->setObjectName("modeExpand");
    expand_->setFixedWidth(kScalingWidth);
    PressFeedback::install(expand_, 0.975);
    auto* expandRow = new QHBoxLayout(expand_);
    expandRow->setContentsMargins(0, 0, 0, 0);
    expandRow->setSpacing(kChevronGap);
    expandText_ = new FittedLabel(textStyle::callout, QFont::Normal, 0.72, expand_);
    expandRow->addWidget(expandText_, 0);
    chevron_ = new Chevron(expand_);
    expandRow->addWidget(chevron_, 0);
    expandRow->addStretch(1);
    expand_->passClicks();
    QObject::connect(expand_, &QAbstractButton::clicked, this,
                     [this] { actions_.toggleExpanded(row_.choice.size); });
    line->addWidget(expand_);

    rate_ = plainLabel({}, this);
    rate_->setObjectName("modeRate");
    rate_->setFixedWidth(kRateWidth);
    rate_->setAlignment(Qt::AlignCenter);
    rate_->setFont(modes::font(textStyle::callout));
    rate_->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(rate_);
    rates_ = new QToolButton(this);
    rates_->setObjectName("modeRates");
    rates_->setAutoRaise(true);
    rates_->setPopupMode(QToolButton::InstantPopup);
    rates_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    rates_->setFixedWidth(kRateWidth);
    rates_->setFont(modes::font(textStyle::callout));
    hideMenuIndicator(rates_);
    ratesMenu_ = new QMenu(rates_);
    rates_->setMenu(ratesMenu_);
    // Filling on aboutToShow means the entries match the newest row without rebuilding the menu on
    // every set().
    QObject::connect(ratesMenu_, &QMenu::aboutToShow, this, [this] { fillRates(); });
    line->addWidget(rates_);

    star_ = new QToolButton(this);
    star_->setObjectName("modeStar");
    star_->setAutoRaise(true);
    star_->setFixedSize(kStarWidth, 24);
    star_->setIconSize(QSize(kStarIcon, kStarIcon));
    PressFeedback::install(star_, 0.8);
    // The star bounces once when its row becomes or stops being a favourite (never under Reduce
    // Motion): its icon grows a little and springs back.
    bounce_ = new QVariantAnimation(star_);
    bounce_->setDuration(kBounceMilliseconds);
    // The easing applies to the whole run, so the peak at 0.4 comes early: OutQuad reaches 0.4
    // after about 23% of the time, roughly 72 of the 320 ms. The 15 px icon grows to about 20 px
    // there, then settles for the remainder.
    bounce_->setKeyValueAt(0, 1.0);
    bounce_->setKeyValueAt(0.4, 1.3);
    bounce_->setKeyValueAt(1, 1.0);
    bounce_->setEasingCurve(QEasingCurve::OutQuad);
    QObject::connect(bounce_, &QVariantAnimation::valueChanged, star_, [this](const QVariant& v) {
        const int side = int(std::lround(kStarIcon * v.toDouble()));
        star_->setIconSize(QSize(side, side));
    });
    QObject::connect(star_, &QAbstractButton::clicked, this, [this] { actions_.star(row_.choice); });
    line->addWidget(star_);
}

// Maps 0 to 7 px and 1 to 4 px of padding above and below, rounded to whole pixels; halfway gives
// 5.5, which becomes 6. It touches nothing else, so a density animation can call it for each step.
void ModeRow::setCompactness(double compactness) {
    const int padding = int(std::lround(kPadding - (kPadding - kCompactPadding) * compactness));
    main_->layout()->setContentsMargins(0, padding, 0, padding);
}

void ModeRow::set(const CatalogueRow& row, double compactness) {
    // Must be read before row_ is overwritten; afterwards the ids would always match.
    const bool sameRow = row_.choice.id == row.choice.id;
    row_ = row;
    const auto& c = row.choice;
    const auto& f = row.flags;
    const bool marked = f.pending || f.current;
    setCompactness(compactness);
    // Pending wins over current for the symbol, as it does for the fill in paintEvent(). An
    // unmarked row gets an empty symbol, while the fixed width of status_ keeps the sizes lined
    // up.
    status_->setSymbol(f.pending ? "arrow.right.circle.fill" : marked ? "checkmark.circle.fill" : "");
    size_->setText(isolatedLTR(c.size.label()));
    size_->setWeight(marked ? QFont::DemiBold : QFont::Normal);
    badge_->setVisible(marked);
    if (marked) badge_->setText(QString::fromStdString(L(f.current ? "使用中" : "待应用")));
    // A click toggles a checkable button by itself, so this puts the state back to what the row's
    // flags say. setChecked() does not emit clicked, so it cannot call choose again.
    main_->setChecked(f.announcedSelected);
    main_->setAccessibleName(QString::fromStdString(modeSearchText(c)));

    // With two or more variants the scaling and rate become buttons; with one there is nothing to
    // expand or pick, so plain labels stand in their place.
    const bool several = row.variants.size() >= 2;
    scaling_->setVisible(!several);
    expand_->setVisible(several);
    const QString scaling = QString::fromStdString(scalingText(c.scaling));
    if (several) {
        expandText_->setText(scaling);
        modes::tint(expandText_, f.expanded, QPalette::PlaceholderText);
        // The cast relies on the constructor having stored a Chevron in chevron_.
        static_cast<Chevron*>(chevron_)->setTurned(f.expanded);
        modes::tint(chevron_, f.expanded, QPalette::PlaceholderText);
        expand_->setToolTip(plainToolTip(L("展开同尺寸的全部模式")));
    } else {
        scaling_->setText(scaling);
    }

    const QString rate = isolatedLTR(rateLabel(c.rate));
    rate_->setVisible(!several);
    rates_->setVisible(several);
    if (several) {
        rates_->setText(rate);
        rates_->setAccessibleName(QString::fromStdString(L("选择缩放方式和刷新率，当前") + " " + c.detail()));
        rates_->setToolTip(plainToolTip(L("选择缩放方式和刷新率")));
    } else {
        rate_->setText(rate);
    }

    const bool bouncing = f.favourite && !reduceMotion();
    // The id check keeps a widget that has just been handed another mode from bouncing merely
    // because the two modes differ in favourite state.
    if (sameRow && bouncing != bouncing_ && isVisible()) bounce_->start();
    bouncing_ = bouncing;
    star_->setIcon(f.favourite ? symbolIcon("star.fill", kOrange, 2 * kStarIcon)
                               : symbolIcon("star", QPalette::PlaceholderText, 2 * kStarIcon));
    star_->setAccessibleName(QString::fromStdString(starLabel(c, f.favourite)));
    star_->setToolTip(plainToolTip(L(f.favourite ? "取消收藏" : "收藏模式")));
    // The child setters do not repaint the row itself, whose background depends on the flags just
    // stored.
    update();
}

double ModeRow::chevronAngle() const {
    return static_cast<Chevron*>(chevron_)->angle();
}

bool ModeRow::starBouncing() const {
    return bounce_->state() == QAbstractAnimation::Running;
}

void ModeRow::fillRates() {
    // Made from the row as it is when the menu opens; a publish while it is open leaves it be.
    clearMenu(ratesMenu_);
    for (const auto& variant : row_.variants) {
        QAction* action = ratesMenu_->addAction(menuText(isolateMetrics(variant.variantLabel())));
        // Ticks the variant that the row currently stands for.
        if (variant.id == row_.choice.id) action->setIcon(symbolIcon("checkmark", QPalette::Text, 16));
        // Copies the id into the handler, because set() may replace row_, and with it the
        // variants, while the menu is still open.
        QObject::connect(action, &QAction::triggered, this, [this, id = variant.id] { actions_.choose(id); });
    }
}

void ModeRow::paintEvent(QPaintEvent*) {
    const double fill = row_.flags.pending ? kPendingFill : row_.flags.current ? kCurrentFill : 0;
    // An unmarked row paints no background of its own; the exact comparison works because fill is
    // then the literal 0.
    if (fill == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCorner, kCorner);
    p.fillPath(path, modes::accentAt(fill));
}

} // namespace veluna
