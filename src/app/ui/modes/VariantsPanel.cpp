/*
 * Draws the variants of one size as lines of a scaling title and a grid of rate cells, and fades
 * the whole panel in and out. set() keeps the lines, titles and grids in step and passes each grid
 * its cells; a grid computes its own columns and reports a height that depends on its width. A
 * click on a cell goes out through the panel's choose action. setShown() runs separately from the
 * content: it animates a cover over the panel and hides the panel itself once a fade-out has
 * ended.
 */
#include "app/ui/modes/VariantsPanel.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/modes/ContentButton.h"

namespace veluna {

namespace {
constexpr int kPadding = 12, kLineSpacing = 9, kTitleWidth = 82, kCellMin = 88, kGap = 6, kCellHeight = 26;
constexpr int kFadeMilliseconds = 180;
constexpr double kCorner = 11, kFill = 0.03, kCellFill = 0.065, kCellCorner = 7;

// One rate button of a grid. Its fill shows the highlight and its tick is set separately, so a
// cell can have either, both or neither.
class RateCell : public ContentButton {
public:
    explicit RateCell(QWidget* parent) : ContentButton(parent) {
        setObjectName("variantCell");
        setCheckable(true);
        PressFeedback::install(this, 0.975);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 0, 6, 0);
        row->setSpacing(3);
        row->addStretch(1);
        tick_ = new SymbolLabel("checkmark", QPalette::WindowText, 11, this);
        tick_->setFixedSize(11, 11);
        row->addWidget(tick_);
        rate_ = plainLabel({}, this);
        rate_->setFont(modes::font(textStyle::callout, QFont::Medium));
        row->addWidget(rate_);
        row->addStretch(1);
        passClicks();
        // The colour is worked out from highlighted_ when the fill is asked for, so set() just
        // changes the flag and requests a repaint.
        setFill(
            [this](const QPalette& palette) {
                return highlighted_ ? kAccent : modes::faded(palette.color(QPalette::WindowText), kCellFill);
            },
            kCellCorner);
    }

    void set(const VariantCell& cell) {
        mode_ = cell.mode;
        highlighted_ = cell.highlighted;
        // A hidden tick takes no room in the layout, and the stretches on both sides then centre
        // the rate alone.
        tick_->setVisible(cell.ticked);
        rate_->setText(isolatedLTR(rateLabel(cell.mode.rate)));
        // White on the accent holds in light and dark alike.
        for (QWidget* w : {static_cast<QWidget*>(rate_), static_cast<QWidget*>(tick_)}) {
            if (highlighted_) {
                QPalette palette;
                palette.setColor(QPalette::WindowText, Qt::white);
                w->setPalette(palette);
            } else {
                // An empty palette drops the white set earlier and lets the colours be inherited
                // again, which a cell that loses its highlight needs.
                w->setPalette(QPalette());
            }
        }
        setToolTip(plainToolTip(cell.mode.variantLabel()));
        setAccessibleName(QString::fromStdString(cell.mode.size.label() + " \u00B7 " + cell.mode.detail()));
        setChecked(highlighted_);
        update();
    }
    const ModeChoice& mode() const { return mode_; }

private:
    ModeChoice mode_;
    bool highlighted_ = false;
    SymbolLabel* tick_;
    QLabel* rate_;
};
} // namespace

// The fade: the page's own background laid over the panel, from opaque to clear as the panel
// enters and back as it leaves. (An opacity effect over the cells, which carry press effects of
// their own, cannot be painted: Qt draws no effect inside another.)
class VariantsPanel::Cover : public QWidget {
public:
    // The cover lies over the cells during a fade, so it passes the mouse on to them.
    explicit Cover(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    double level() const { return level_; }
    void setLevel(double level) {
        level_ = level;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), modes::faded(palette().color(QPalette::Window), level_));
    }

private:
    double level_ = 0;
};

// Cells at least 88 wide, as many columns as fit, 6 apart.
class VariantsPanel::Grid : public QWidget {
public:
    // The actions are held by reference and not copied: the panel passes its own actions_, which
    // must still exist when a cell is clicked.
    Grid(modes::Actions& actions, QWidget* parent) : QWidget(parent), actions_(actions) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void set(const std::vector<VariantCell>& cells) {
        while (cells_.size() > cells.size()) {
            modes::retire(cells_.back());
            cells_.pop_back();
        }
        while (cells_.size() < cells.size()) {
            auto* cell = new RateCell(this);
            QObject::connect(cell, &QAbstractButton::clicked, this,
                             [this, cell] { actions_.choose(cell->mode().id); });
            // No layout manages these cells, and Qt leaves a child added to a visible parent
            // hidden until it is shown.
            cell->show();
            cells_.push_back(cell);
        }
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells_[i]->set(cells[i]);
        // The number of rows may have changed, so the line's layout must ask for the height again.
        // place() is called as well because no resize event comes when the grid keeps its size.
        updateGeometry();
        place();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int n = int(cells_.size());
        // Rounds up to whole rows: 7 cells at width 276 make 3 columns and (7 + 2) / 3 = 3 rows,
        // so 3 * 26 + 2 * 6 = 90 high. With no cells there are 0 rows, and the max keeps the gaps
        // from making the height negative.
        const int rows = (n + columns(width) - 1) / columns(width);
        return rows * kCellHeight + std::max(0, rows - 1) * kGap;
    }
    QSize sizeHint() const override {
        return {4 * kCellMin + 3 * kGap, heightForWidth(4 * kCellMin + 3 * kGap)};
    }
    QSize minimumSizeHint() const override { return {kCellMin, kCellHeight}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // The last column needs no gap after it, hence the extra gap in the sum: 276 gives 282 / 94 =
    // 3 columns, 275 gives 2. At least one column is kept, so the divisions by this count hold at
    // any width.
    static int columns(int width) { return std::max(1, (width + kGap) / (kCellMin + kGap)); }
    void place() {
        const int cols = columns(width());
        // The width left after the gaps is shared evenly: at 300 there are 3 columns of 96, at x
        // 0, 102 and 204. It stays fractional until each position is computed, so rounding does
        // not add up along the row.
        const double cellWidth = (width() - (cols - 1) * kGap) / double(cols);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            const int col = int(i) % cols, row = int(i) / cols;
            int x = int(col * (cellWidth + kGap));
            // Qt mirrors layouts but not geometry set by hand. At width 300 the first cell, 96
            // wide, moves from x 0 to x 204.
            if (rtl) x = width() - x - int(cellWidth);
            cells_[i]->setGeometry(x, row * (kCellHeight + kGap), int(cellWidth), kCellHeight);
        }
    }

    modes::Actions& actions_;
    std::vector<RateCell*> cells_;
};

VariantsPanel::VariantsPanel(modes::Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName("variantsPanel");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column_->setSpacing(kLineSpacing);
    // Hidden explicitly, so that showing the parent does not bring the panel up before
    // setShown(true).
    hide();
    cover_ = new Cover(this);
    cover_->hide();
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(kFadeMilliseconds);
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    // The animated value is how far the panel is in, from 0 to 1; the cover gets the complement.
    QObject::connect(fade_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& v) { cover_->setLevel(1 - v.toDouble()); });
    // Qt sends this when a fade runs to its end, not when stop() cuts it short. The panel stays
    // visible through a fade-out and is hidden here, by the latest shown_.
    QObject::connect(fade_, &QVariantAnimation::finished, this, [this] {
        cover_->hide();
        if (!shown_) hide();
    });
}

void VariantsPanel::resizeEvent(QResizeEvent*) {
    // The cover is outside the layout, so it has to follow the panel's size by hand.
    cover_->setGeometry(rect());
}

bool VariantsPanel::fading() const {
    return fade_->state() == QAbstractAnimation::Running;
}

void VariantsPanel::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // A fade that is reversed midway goes on from what is on screen: with the cover at 0.4 the
    // panel is 0.6 in, and hiding then runs from 0.6 to 0. The state must be read before stop()
    // below ends it.
    const double from = fade_->state() == QAbstractAnimation::Running ? 1 - cover_->level()
                        : shown                                       ? 0.0
                                                                      : 1.0;
    fade_->stop();
    // Without a visible parent a fade could not be seen, so the end state is applied at once, as
    // under reduced motion.
    if (reduceMotion() || !parentWidget() || !parentWidget()->isVisible()) {
        cover_->hide();
        setVisible(shown);
        return;
    }
    // The cover gets its starting level and place before the panel is shown, so the cells do not
    // flash at full strength. It is raised because lines added since the last fade are stacked
    // above it.
    cover_->setLevel(1 - from);
    cover_->setGeometry(rect());
    cover_->show();
    cover_->raise();
    show();
    fade_->setStartValue(from);
    fade_->setEndValue(shown ? 1.0 : 0.0);
    fade_->start();
}

void VariantsPanel::set(const std::vector<VariantLine>& lines) {
    while (lines_.size() > lines.size()) {
        // The title and the grid are children of the line and go with it, so their lists just drop
        // the pointers. The three lists must keep the same length, since one index is used for all
        // of them below.
        modes::retire(lines_.back());
        lines_.pop_back();
        titles_.pop_back();
        grids_.pop_back();
    }
    while (lines_.size() < lines.size()) {
        auto* line = new QWidget(this);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* title = plainLabel({}, line);
        title->setFixedWidth(kTitleWidth);
        title->setContentsMargins(0, 5, 0, 0);
        title->setFont(modes::font(textStyle::callout, QFont::Medium));
        row->addWidget(title, 0, Qt::AlignTop);
        auto* grid = new Grid(actions_, line);
        row->addWidget(grid, 1);
        column_->addWidget(line);
        lines_.push_back(line);
        titles_.push_back(title);
        grids_.push_back(grid);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        titles_[i]->setText(QString::fromStdString(scalingText(lines[i].scaling)));
        grids_[i]->set(lines[i].cells);
    }
}

void VariantsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCorner, kCorner);
    p.fillPath(path, modes::faded(palette().color(QPalette::WindowText), kFill));
}

} // namespace veluna
