/*
 * Lays out a row of miniature desktops with one frame marking the active size. set() fits the
 * number of cells to the list, re-fills them, notes the active index and calls placeFrame(), which
 * reads the laid-out position of that cell's miniature and either jumps or glides the frame there.
 * Resizing and showing place it again without motion, since the target depends on the layout. A
 * click goes out through the choose action and leaves the frame alone; the frame moves when a
 * later set() names another active size.
 */
#include "app/ui/modes/ScaleStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "app/pages/ModeCatalogue.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/modes/ContentButton.h"
#include "app/ui/modes/DesktopSample.h"
#include "app/ui/modes/FittedLabel.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kMoveMilliseconds = 200;
constexpr double kFrameWidth = 2, kFrameCorner = 10;
} // namespace

class ScaleStrip::Cell : public ContentButton {
public:
    Cell(QWidget* parent) : ContentButton(parent) {
        setObjectName("stripCell");
        setCheckable(true);
        PressFeedback::install(this, 0.93);
        RowHighlight::install(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        sample_ = new DesktopSample(DisplayArt::silk, 1, 1, false, this);
        column->addWidget(sample_, 0, Qt::AlignHCenter);
        label_ = new FittedLabel(11, QFont::Normal, 0.75, this);
        label_->setAlignment(Qt::AlignCenter);
        column->addWidget(label_);
        passClicks();
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void set(const ModeChoice& choice, std::int64_t baseline, bool active, DisplayArt art) {
        choice_ = choice;
        sample_->set(art, choice.size.width, baseline, active);
        // The size label is isolated as left-to-right text so that its digits keep their order in
        // a right-to-left interface.
        label_->setText(isolatedLTR(choice.size.label()));
        label_->setWeight(active ? QFont::DemiBold : QFont::Normal);
        modes::tint(label_, active);
        const std::string text = modeSearchText(choice);
        setToolTip(plainToolTip(text));
        setAccessibleName(QString::fromStdString(text));
        // A click on a checkable button flips its check, so each refill puts it back in step with
        // the active size.
        setChecked(active);
    }
    const ModeChoice& choice() const { return choice_; }
    DesktopSample* sample() const { return sample_; }

private:
    ModeChoice choice_;
    DesktopSample* sample_;
    FittedLabel* label_;
};

// The active cell's frame, stroked inside the miniature's border; it moves from cell to cell.
class ScaleStrip::Frame : public QWidget {
public:
    // The frame lies above the cells, so it lets the mouse through; otherwise it would take the
    // clicks meant for the active cell.
    explicit Frame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kAccent, kFrameWidth));
        // The pen is centred on its path, so the path moves in by half the stroke: 1 for a width
        // of 2. The radius drops from 10 to 9 with it, which leaves the outer edge of the stroke
        // at a radius of 10.
        const double inset = kFrameWidth / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kFrameCorner - inset,
                          kFrameCorner - inset);
    }
};

ScaleStrip::ScaleStrip(modes::Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName("scaleStrip");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row_ = new QHBoxLayout;
    row_->setSpacing(6);
    column->addLayout(row_);
    auto* captions = new QHBoxLayout;
    captions->setContentsMargins(4, 5, 4, 0);
    larger_ = plainLabel({}, this);
    more_ = plainLabel({}, this);
    for (auto* caption : {larger_, more_}) {
        caption->setFont(modes::font(textStyle::caption));
        caption->setForegroundRole(QPalette::PlaceholderText);
    }
    captions->addWidget(larger_);
    captions->addStretch(1);
    captions->addWidget(more_);
    column->addLayout(captions);
    frame_ = new Frame(this);
    frame_->hide();
    // Animating the geometry moves and resizes the frame together, so it also fits a miniature of
    // another size.
    move_ = new QPropertyAnimation(frame_, "geometry", this);
    move_->setDuration(kMoveMilliseconds);
    move_->setEasingCurve(QEasingCurve::InOutQuad);
}

void ScaleStrip::placeFrame(bool animated) {
    frame_->setVisible(active_.has_value());
    if (!active_) return;
    // Cells may just have been added or re-filled, so the pending layout is applied before the
    // miniature's position is read.
    if (auto* top = layout()) top->activate();
    const auto* sample = cells_[*active_]->sample();
    const auto inner = sample->rect().adjusted(DesktopSample::kPadding, DesktopSample::kPadding,
                                               -DesktopSample::kPadding, -DesktopSample::kPadding);
    const QRect target(sample->mapTo(this, inner.topLeft()), inner.size());
    // Cells created after the frame are stacked above it until it is raised.
    frame_->raise();
    // It jumps when there is nothing to glide from or nobody to see it. The running glide is
    // stopped first, or its next step would overwrite the geometry set here.
    if (!animated || reduceMotion() || !isVisible() || frame_->geometry().isEmpty()) {
        move_->stop();
        frame_->setGeometry(target);
        return;
    }
    if (move_->state() == QAbstractAnimation::Running && move_->endValue().toRect() == target) return;
    move_->stop();
    // Starting from where the frame is now lets a glide that is interrupted halfway turn to its
    // new target without a jump.
    move_->setStartValue(frame_->geometry());
    move_->setEndValue(target);
    move_->start();
}

QAbstractButton* ScaleStrip::cell(int index) const {
    // An index out of range throws; a negative one becomes a huge unsigned value and throws too.
    return cells_.at(std::size_t(index));
}

bool ScaleStrip::frameMoving() const {
    return move_->state() == QAbstractAnimation::Running;
}

void ScaleStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFrame(false);
}

void ScaleStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeFrame(false);
}

void ScaleStrip::set(const std::vector<ModeChoice>& choices, const Rung& active, DisplayArt art) {
    while (cells_.size() > choices.size()) {
        modes::retire(cells_.back());
        cells_.pop_back();
    }
    while (cells_.size() < choices.size()) {
        auto* cell = new Cell(this);
        // Connected once per cell: the handler reads the cell's choice at the time of the click,
        // so a refill needs no new connection.
        QObject::connect(cell, &QAbstractButton::clicked, this,
                         [this, cell] { actions_.choose(cell->choice().id); });
        row_->addWidget(cell, 1);
        cells_.push_back(cell);
    }
    const auto baseline = stripBaseline(choices);
    std::optional<std::size_t> now;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        cells_[i]->set(choices[i], baseline, choices[i].size == active, art);
        if (choices[i].size == active) now = i;
    }
    // Indexes are compared, not sizes: going from cell 1 to cell 3 glides, while going from no
    // active cell to cell 2 jumps. active_ is replaced before placeFrame() uses it to look up a
    // cell.
    const bool moved = active_ && now && *active_ != *now;
    active_ = now;
    placeFrame(moved);
    larger_->setText(QString::fromStdString(L("文字更大")));
    more_->setText(QString::fromStdString(L("空间更多")));
}

} // namespace veluna
