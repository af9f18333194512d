/*
 * Builds the card once in the constructor, then updates it in place. The constructor ends by
 * calling refresh without a preview, so the first fill and later snapshots take the same path.
 * refresh stores the panel and the preview flag, which the click handlers and paintEvent read when
 * they run later. Edits and power changes go out through the shared model; nothing here changes
 * the panel's state itself. paintEvent draws the tinted card and the dot grid behind the child
 * widgets.
 */
#include "app/ui/console/DisplayHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/console/DashboardFacts.h"
#include "app/ui/Interaction.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/ConsoleStyle.h"
#include "app/ui/levels/DisplayControls.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
const QColor kIndigo{88, 86, 214};
const QColor kCyan{50, 173, 230};

// refresh writes `on` directly and must then call update(), because setting a plain field does not
// repaint the widget.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }
    bool on = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(on ? QColor(52, 199, 89) : palette().color(QPalette::PlaceholderText));
        p.drawEllipse(QRectF(rect()));
    }
};

// The button's badge: the palette symbol on a round plate.
class Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) {
        setFixedSize(24, 24);
        // The badge covers a corner of the identity button; letting mouse events through means a
        // press there still reaches the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor plate = palette().color(QPalette::Window);
        plate.setAlphaF(0.92f);
        p.setBrush(plate);
        p.drawEllipse(QRectF(rect()));
        paintSymbol(p, "paintpalette", QRectF(rect()).adjusted(5, 5, -5, -5),
                    palette().color(QPalette::WindowText));
    }
};

// Behind the mock-up: dots every 10 points, from 2 points down.
void paintDotGrid(QPainter& p, const QRectF& area, const QColor& ink) {
    if (area.width() <= 0) return;
    QColor dot = ink;
    dot.setAlphaF(0.14f);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    // The button's 152 by 104 area grown by 8 on each side is 168 by 120, which gives 17 columns
    // (x from 0 to 160) and 12 rows (y from 2 to 112).
    for (double x = 0; x < area.width(); x += 10)
        for (double y = 2; area.height() > 2 && y < area.height(); y += 10)
            p.drawEllipse(QRectF(area.left() + x, area.top() + y, 1.2, 1.2));
}
} // namespace

// The model is held by reference and must outlive the header, while the panel is copied and
// replaced at each refresh.
DisplayHeader::DisplayHeader(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent)
    : QWidget(parent), model_(model), panel_(panel) {
    setObjectName("displayHeader");
    auto* row = new QHBoxLayout(this);
    // The extra 8 on the left, top and bottom leaves room for the dot grid, which paintEvent
    // extends 8 beyond the identity button.
    row->setContentsMargins(17 + 8, 10 + 8, 17, 10 + 8);
    row->setSpacing(20);

    identity_ = new QPushButton(this);
    PressFeedback::install(identity_, 0.975);
    identity_->setObjectName("identityButton");
    identity_->setFlat(true);
    identity_->setFixedSize(152, 104);
    identity_->setStyleSheet("QPushButton { border: none; background: transparent; }");
    artwork_ = new ScreenArtwork(panel, 146, identity_);
    // The artwork fills the whole button, so without this it would take the clicks and
    // context-menu requests meant for the button.
    artwork_->setAttribute(Qt::WA_TransparentForMouseEvents);
    artwork_->setGeometry(0, 0, 152, 104);
    auto* badge = new Badge(identity_);
    badge->move(152 - 24, 104 - 24);
    identity_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Reads panel_ at click time, so the edit applies to the panel of the latest refresh and not
    // to the constructor's argument.
    QObject::connect(identity_, &QPushButton::clicked, this, [this] { model_.edit(panel_); });
    QObject::connect(identity_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // popup() returns at once, so the menu has to live on the heap; it deletes itself when it
        // closes, and each request builds a new one from the current panel.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        LanguageEnvironment::current().apply(menu);
        identityActions(menu, model_, panel_);
        menu->popup(identity_->mapToGlobal(at));
    });
    row->addWidget(identity_, 0, Qt::AlignVCenter);

    auto* info = new QVBoxLayout;
    info->setSpacing(12);
    auto* statusRow = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    title_ = plainLabel({}, this);
    title_->setObjectName("displayTitle");
    QFont tf = title_->font();
    tf.setPixelSize(22);
    tf.setWeight(QFont::DemiBold);
    title_->setFont(tf);
    // An explicit minimum replaces the label's own, which is the full width of its text; a long
    // name can then be squeezed instead of forcing the card wider.
    title_->setMinimumWidth(40);
    // Held at the leading edge by the layout: a label aligns by its text's own direction, so a
    // left-to-right name would otherwise stand at the far end of the row right to left.
    texts->addWidget(title_, 0, Qt::AlignLeading);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    dot_ = new StatusDot(this);
    line->addWidget(dot_, 0, Qt::AlignVCenter);
    status_ = plainLabel({}, this);
    status_->setObjectName("status");
    status_->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(status_);
    badge_ = plainLabel({}, this);
    badge_->setObjectName("previewBadge");
    QFont bf = badge_->font();
    bf.setPointSizeF(bf.pointSizeF() * 0.85);
    bf.setWeight(QFont::DemiBold);
    badge_->setFont(bf);
    QPalette bp = badge_->palette();
    bp.setColor(QPalette::WindowText, kAccent);
    badge_->setPalette(bp);
    line->addWidget(badge_);
    line->addStretch(1);
    texts->addLayout(line);
    statusRow->addLayout(texts, 1);
    statusRow->addSpacing(3);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    // A range of 0 to 0 puts the bar in Qt's busy state, which shows activity without a known
    // fraction.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(40, 6);
    statusRow->addWidget(progress_, 0, Qt::AlignVCenter);
    power_ = new DisplayPowerToggle(model_, panel, this);
    statusRow->addWidget(power_, 0, Qt::AlignVCenter);
    info->addLayout(statusRow);

    metrics_ = new QWidget(this);
    metrics_->setObjectName("metrics");
    auto* cells = new QHBoxLayout(metrics_);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(6);
    // Builds one title-over-value column inside metrics_, so hiding that one widget hides all
    // three cells. The equal stretch shares spare width evenly; the minimums add up to 97 + 65 +
    // 68 plus two gaps of 6, or 242.
    auto cell = [&](const char* name, int minimum) {
        auto* box = new QWidget(metrics_);
        box->setMinimumWidth(minimum);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        Metric m{plainLabel({}, box), plainLabel({}, box)};
        m.title->setForegroundRole(QPalette::PlaceholderText);
        QFont cf = m.title->font();
        cf.setPointSizeF(cf.pointSizeF() * 0.85);
        m.title->setFont(cf);
        m.value->setObjectName(name);
        // The value keeps the cell's direction, so that it stands at its title's leading edge; sizes
        // and rates still read left to right, held so in their text (isolatedLTR).
        QFont vf = m.value->font();
        vf.setPixelSize(15);
        vf.setWeight(QFont::DemiBold);
        m.value->setFont(vf);
        column->addWidget(m.title);
        column->addWidget(m.value, 0, Qt::AlignLeading);
        cells->addWidget(box, 1);
        return m;
    };
    looksLike_ = cell("looksLike", 97);
    rate_ = cell("rate", 65);
    scaling_ = cell("scaling", 68);
    info->addWidget(metrics_);
    row->addLayout(info, 1);
    // Has to come last: refresh uses the child pointers, which have no value until the code above
    // has set them.
    refresh(panel, std::nullopt);
}

// The preview affects only the mock-up's scale, the badge, the metrics and the card's tint. Title,
// status, progress and power switch follow the panel, so they keep showing the real state during a
// preview.
void DisplayHeader::refresh(const DisplayWindow::Panel& panel, const std::optional<ModeChoice>& preview) {
    panel_ = panel;
    previewing_ = preview.has_value();
    artwork_->setPanel(panel);
    artwork_->setPreviewScale(previewScale(panel, preview));
    // While a confirmation is open in the model the button cannot be clicked, so identity editing
    // does not start from here.
    identity_->setEnabled(!model_.confirmation());
    QString edit = QString::fromStdString(L("编辑显示器标识与昵称"));
    identity_->setToolTip(plainToolTip(L("编辑显示器标识与昵称")));
    identity_->setAccessibleName(edit);
    std::string title = displayTitle(panel);
    title_->setText(QString::fromStdString(title));
    title_->setToolTip(plainToolTip(title));
    static_cast<StatusDot*>(dot_)->on = panel.connected;
    dot_->update();
    status_->setText(QString::fromStdString(panel.status()));
    badge_->setText(QString::fromStdString(L("预览中")));
    badge_->setVisible(previewing_);
    // An open confirmation hides the indicator even when the panel is still pending.
    progress_->setVisible(panel.pending && !model_.confirmation());
    power_->setPanel(panel);

    auto metrics = headerMetrics(panel, preview);
    // Without metrics the row is hidden and its labels keep their old texts, unseen until a later
    // refresh fills them again.
    metrics_->setVisible(metrics.has_value());
    if (metrics) {
        auto set = [&](Metric& m, const std::string& heading, const std::string& text) {
            m.title->setText(QString::fromStdString(heading));
            m.value->setText(isolatedLTR(text));
            // The accent for a preview; else no colour of its own, so that it follows the appearance.
            QPalette vp;
            if (previewing_) vp.setColor(QPalette::WindowText, kAccent);
            // Assigning a fresh palette also removes the accent left by an earlier preview.
            m.value->setPalette(vp);
        };
        set(looksLike_, L("界面尺寸"), metrics->looksLike);
        set(rate_, L("刷新率"), metrics->rate);
        set(scaling_, L("缩放方式"), metrics->scaling);
    }
    // The card's tint depends on previewing_, and updating the children alone would not repaint
    // it.
    QWidget::update();
}

void DisplayHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it from being cut
    // at the widget's edge.
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(r, 18, 18);
    // Judged from the palette's window colour: lightness below 128 counts as dark and gets about
    // twice the tint.
    bool dark = palette().color(QPalette::Window).lightness() < 128;
    QColor tint = previewing_ ? kCyan : kIndigo;
    tint.setAlphaF(dark ? 0.29f : 0.14f);
    QColor blue(0, 122, 255);
    blue.setAlphaF(0.065f);
    QColor ink = palette().color(QPalette::WindowText);
    QColor faint = ink;
    faint.setAlphaF(0.025f);
    bool rtl = layoutDirection() == Qt::RightToLeft;
    // Runs from the leading top corner to the opposite bottom one, so it mirrors with the layout.
    QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
    g.setColorAt(0, tint);
    g.setColorAt(0.5, blue);
    g.setColorAt(1, faint);
    p.fillPath(card, g);
    QColor line = ink;
    line.setAlphaF(0.065f);
    p.setPen(QPen(line, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(card);
    // The button's geometry is read at paint time because the layout decides where it stands.
    paintDotGrid(p, QRectF(identity_->geometry()).adjusted(-8, -8, 8, 8), ink);
}

} // namespace veluna
