/*
 * Asks whether a new display mode should stay, with a ring and a number for the seconds left. The
 * code here neither counts down nor acts at zero: setConfirmation is called with each new count
 * and passes it to the ring and the question, then picks a wide or stacked layout for the new
 * text. The buttons only send ConfirmMode with true or false to the model. The compact form
 * differs in its side margins and in having no Escape shortcut.
 */
#include "app/ui/popover/ConfirmationBar.h"

#include <algorithm>
#include <utility>

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVariantAnimation>

#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/console/ConsoleStyle.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
// Side of the ring in pixels; chooseForm counts it too when it works out the width needed.
constexpr int kRing = 28;

// The digits show the new count at once while the arc follows: seconds is the exact count, shown_
// the fraction drawn at this moment.
class CountdownRing : public QWidget {
public:
    explicit CountdownRing(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
        setObjectName("countdownRing");
        setFixedSize(kRing, kRing);
        animation_->setDuration(320);
        animation_->setEasingCurve(QEasingCurve::Linear);
        QObject::connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            shown_ = value.toDouble();
            update();
        });
    }
    std::int64_t seconds = 0;

    // Each new count moves the ring over 0.32 s, or at once under Reduce Motion. A ring that
    // appears starts at its count.
    void setSeconds(std::int64_t value) {
        seconds = value;
        double target = countdownFraction(value);
        // Stopping first keeps an old run from overwriting shown_ and lets a new one start from
        // where the arc stands.
        animation_->stop();
        // The exchange runs only if the first two tests fail, so a count that arrives while the
        // ring is hidden leaves appearing_ set, and the first count after it is shown jumps as
        // well.
        if (reduceMotion() || !isVisible() || std::exchange(appearing_, false)) {
            shown_ = target;
            update();
            return;
        }
        // From 10 to 9 seconds the arc shrinks from about 0.667 to 0.6.
        animation_->setStartValue(shown_);
        animation_->setEndValue(target);
        animation_->start();
    }

protected:
    // Qt also sends this event when a parent is hidden, so closing the surrounding window or
    // popover is enough to set the flag.
    void hideEvent(QHideEvent*) override { appearing_ = true; }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half the pen width of 3, so that the stroke is not cut off at the widget's
        // edge.
        QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QColor faint = kOrange;
        faint.setAlphaF(0.22);
        p.setPen(QPen(faint, 3));
        p.drawEllipse(r);
        // From twelve o'clock, clockwise (Qt's angles run counter-clockwise in 1/16 degrees).
        p.setPen(QPen(kOrange, 3, Qt::SolidLine, Qt::RoundCap));
        // The negative span turns clockwise: at 5 seconds shown_ is 1/3, which gives -1920, or 120
        // degrees.
        p.drawArc(r, 90 * 16, -int(std::lround(shown_ * 360 * 16)));
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, QString::number(seconds));
    }

private:
    QVariantAnimation* animation_;
    double shown_ = 0;
    bool appearing_ = true;
};
} // namespace

// Full at 15 seconds or more and empty at zero or below: 6 gives 0.4, 20 gives 1. The cast avoids
// an integer division, which would give 0 for every count from 0 to 14.
double countdownFraction(std::int64_t seconds) {
    return std::clamp(double(seconds) / 15.0, 0.0, 1.0);
}

ConfirmationBar::ConfirmationBar(DisplaySelection& model, bool compact, QWidget* parent)
    : QWidget(parent), model_(model), compact_(compact) {
    setObjectName("confirmationBar");
    auto* outer = new QVBoxLayout(this);
    // chooseForm repeats these margins in its sum, so the two places must agree.
    int side = compact ? 12 : 18;
    outer->setContentsMargins(side, 10, side, 10);
    outer->setSpacing(7);
    form_ = new QBoxLayout(QBoxLayout::LeftToRight);
    outer->addLayout(form_);

    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    ring_ = new CountdownRing(this);
    // Aligned to the top, so the ring stays beside the first line when the question wraps.
    status->addWidget(ring_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    question_ = plainLabel({}, this);
    question_->setObjectName("confirmationQuestion");
    question_->setWordWrap(true);
    QFont qf = question_->font();
    qf.setWeight(QFont::Medium);
    question_->setFont(qf);
    name_ = plainLabel({}, this);
    name_->setObjectName("confirmationName");
    QFont nf = name_->font();
    nf.setPointSizeF(nf.pointSizeF() * 0.85);
    name_->setFont(nf);
    texts->addWidget(question_);
    texts->addWidget(name_);
    status->addLayout(texts, 1);
    form_->addLayout(status, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(7);
    revert_ = new QPushButton(this);
    PressFeedback::install(revert_, 0.975);
    revert_->setObjectName("revert");
    keep_ = new QPushButton(this);
    PressFeedback::install(keep_, 0.975);
    keep_->setObjectName("keep");
    keep_->setDefault(true);
    makeProminent(keep_);
    buttons->addWidget(revert_);
    buttons->addWidget(keep_);
    // Keeps the buttons together at the leading edge when the stacked form gives them the full
    // width.
    buttons->addStretch(1);
    form_->addLayout(buttons);
    DisplaySelection* m = &model_;
    QObject::connect(revert_, &QPushButton::clicked, this,
                     [m] { m->send(WorkspaceAction{WorkspaceAction::ConfirmMode{false}}); });
    QObject::connect(keep_, &QPushButton::clicked, this,
                     [m] { m->send(WorkspaceAction{WorkspaceAction::ConfirmMode{true}}); });
    // Escape reverts from the console window. A button's own shortcut would not do: each new text
    // replaces it with the text's mnemonic. In the popover Escape closes the popover instead.
    if (!compact) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setObjectName("revertShortcut");
        // Goes through the button's click, so Escape sends the same request as the mouse.
        QObject::connect(escape, &QShortcut::activated, revert_, [this] {
            if (revert_->isEnabled()) revert_->click();
        });
    }
}

void ConfirmationBar::setConfirmation(const DisplayWindow::ModeConfirmation& confirmation) {
    // The cast holds because the constructor puts nothing but a CountdownRing into ring_.
    static_cast<CountdownRing*>(ring_)->setSeconds(confirmation.seconds);
    question_->setText(
        QString::fromStdString(L("保留新模式？%@ 秒后恢复", std::to_string(confirmation.seconds))));
    name_->setText(QString::fromStdString(confirmation.name));
    revert_->setText(menuText(L("恢复")));
    keep_->setText(menuText(L("保留")));
    // Comes after the texts are set, since their widths decide the form, and a shorter count such
    // as 9 after 10 can change it.
    chooseForm(width());
}

void ConfirmationBar::chooseForm(int width) {
    // The wide form when the status on one line, 7 points and the buttons fit the width offered.
    int side = compact_ ? 12 : 18;
    QFontMetrics fm(question_->font());
    // Measures the question unwrapped, with the 8 points between ring and text; the mode's name is
    // not counted. In a compact bar 370 wide, a question of 150 and two buttons of 60 need 186 + 7
    // + 127 + 24 = 344 and fit; a question of 180 needs 374 and stacks.
    int status = kRing + 8 + fm.horizontalAdvance(question_->text());
    int buttons = revert_->sizeHint().width() + 7 + keep_->sizeHint().width();
    // A width of zero or less means no size is known yet and counts as wide.
    bool wide = width <= 0 || status + 7 + buttons + 2 * side <= width;
    // Without this return each resize would ask for a new layout through updateGeometry, even when
    // the form stays the same.
    if (wide == wide_ && form_->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    wide_ = wide;
    form_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    form_->setSpacing(wide ? 7 : 8);
    // The layout's direction follows the widget's, so right to left mirrors it as well.
    updateGeometry();
}

void ConfirmationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Chooses again here because the width can change between two counts, with the text unchanged.
    chooseForm(width());
}

// A faint tint over whatever lies behind the bar; the child widgets are painted on top of it.
void ConfirmationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor fill = kOrange;
    fill.setAlphaF(0.11);
    p.fillRect(rect(), fill);
}

} // namespace veluna
