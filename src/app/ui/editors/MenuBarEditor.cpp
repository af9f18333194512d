/*
 * Lets the user choose the menu bar mark, the detail beside it, or a reset, and previews the
 * result on two painted strips. A control builds a new design from the model's current one and
 * passes it through choose to the model; the model's change signal then leads to refresh, which
 * sets strips, buttons, combo box and ring from the model again. readTexts fills the labels and
 * the combo box entries and has to run before refresh, which selects among those entries. The ring
 * lies outside the button row's layout, so placeRing and eventFilter together keep it on the
 * checked button.
 */
#include "app/ui/editors/MenuBarEditor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/console/MenuBarChoice.h"
#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/MenuMarkImage.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/ConsoleStyle.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kStripFontSize = 13;
constexpr int kItemFontSize = 12;
// Room between the strip's rounded end and its last symbol, so that it does not touch the curve.
constexpr int kStripInset = 12;
constexpr int kMarkSpacing = 10;
constexpr double kMarkRadius = 12;
constexpr double kRingWidth = 2;
// The buttons appear in this order. The constructor reads one entry for each slot of markButtons_,
// so the two lengths have to agree.
const MenuMark kMarks[] = {MenuMark::wave, MenuMark::pixels, MenuMark::outline};
} // namespace

// One mark's button: the mark and its name, tinted with the accent while it is the design's.
// Checked while current, which is what assistive technology reads as selected.
class MarkButton : public QAbstractButton {
public:
    static constexpr int kIcon = 27, kGap = 9, kPaddingV = 14;

    MarkButton(MenuMark mark, QWidget* parent) : QAbstractButton(parent), mark_(mark) {
        setObjectName(QString("mark-") + QString::fromLatin1(rawValue(mark)));
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        PressFeedback::install(this, 0.94);
        readTexts();
    }
    MenuMark mark() const { return mark_; }
    void readTexts() {
        title_ = QString::fromStdString(MenuBarChoice::title(mark_));
        setAccessibleName(title_);
        update();
    }
    // Adds up the column that paintEvent draws: 14 + 27 + 9 + font size + 6 + 14, or 70 plus the
    // title's pixel size. The 6 gives the line of text more height than its bare pixel size.
    QSize sizeHint() const override {
        return {60, kPaddingV + kIcon + kGap + titleFont().pixelSize() + 6 + kPaddingV};
    }
    // The row may squeeze a button down to 30 wide, where the title is elided; the height does not
    // give way.
    QSize minimumSizeHint() const override { return {30, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QColor primary = palette().color(QPalette::WindowText);
        QColor fill = primary;
        fill.setAlphaF(0.045f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), kMarkRadius, kMarkRadius);
        const QColor ink = isChecked() ? kAccent : primary;
        const QRectF icon((width() - kIcon) / 2.0, kPaddingV, kIcon, kIcon);
        // The scale asks for 2 * 27 = 54 pixels across the icon, expressed against the mark's
        // nominal size, and the image is then drawn into the 27-wide box.
        p.drawImage(icon, tinted(menuMarkImage(mark_, 2 * kIcon / double(kMenuMarkPoints)), ink));
        p.setFont(titleFont());
        p.setPen(ink);
        // The icon ends at 14 + 27 = 41 and the text starts 9 lower, at 50. At the hinted height
        // of 70 plus the font size, the box is left with the font size plus 6.
        const QRectF text(4, icon.bottom() + kGap, width() - 8, height() - icon.bottom() - kGap - kPaddingV);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, text.width()));
    }

private:
    QFont titleFont() const {
        QFont f = font();
        f.setPixelSize(textStyle::callout);
        f.setWeight(QFont::Medium);
        return f;
    }

    MenuMark mark_;
    QString title_;
};

// The accent ring that sits on the current mark's button.
class SelectionRing : public QWidget {
public:
    explicit SelectionRing(QWidget* parent) : QWidget(parent) {
        setObjectName("selectionRing");
        // The ring covers the whole current button, so clicks have to fall through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so a 2-wide stroke on the widget's edge would lose its
        // outer half. Moving the path in by 1 and taking 1 off the radius (12 to 11) puts the
        // stroke's outer edge exactly on the button's outline.
        const double half = kRingWidth / 2;
        p.setPen(QPen(kAccent, kRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kMarkRadius - half,
                          kMarkRadius - half);
    }
};

QColor MenuBarStrip::background(bool dark) {
    return dark ? QColor::fromRgbF(0.12f, 0.15f, 0.23f) : QColor::fromRgbF(0.87f, 0.91f, 0.98f);
}

QColor MenuBarStrip::ink(bool dark) {
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

MenuBarStrip::MenuBarStrip(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {
    setObjectName(dark ? "darkPreview" : "lightPreview");
    setFixedHeight(kHeight);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The text is worked out here and kept, so painting needs neither the design nor the panels. Call
// it again whenever either changes.
void MenuBarStrip::setDesign(const MenuBarDesign& design, const std::vector<DisplayWindow::Panel>& panels) {
    mark_ = design.mark;
    text_ = QString::fromStdString(isolateMetrics(design.text(panels)));
    update();
}

void MenuBarStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(background(dark_));
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    const QColor color = ink(dark_);
    QFont item = font();
    item.setPixelSize(kItemFontSize);
    item.setWeight(QFont::Medium);
    const QFontMetricsF itemMetrics(item);
    // The neighbouring symbols at the strip's text size (13, medium), a little taller than the letters.
    const double symbol = kStripFontSize * 1.25;
    const double mark = kMenuMarkPoints;
    const double textWidth = text_.isEmpty() ? 0 : itemMetrics.horizontalAdvance(text_);
    const double cy = height() / 2.0;

    // Laid out from the trailing end: the control symbol, the wifi symbol, then the item (its mark
    // leading its text); mirrored as a whole in right-to-left languages.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Turns a distance from the trailing end into a left edge. In a strip 195 wide, trailing 12
    // and width 16.25 give x = 166.75 left to right, and 195 - 166.75 - 16.25 = 12 right to left.
    auto place = [&](double trailing, double w) {
        double x = width() - trailing - w;
        return rtl ? width() - x - w : x;
    };
    // Tracks how much of the trailing end is taken: 12 at first, then 16.25 + 10 more for each
    // symbol, so 64.5 when the item's turn comes.
    double trailing = kStripInset;
    paintSymbol(p, "switch.2", QRectF(place(trailing, symbol), cy - symbol / 2, symbol, symbol), color);
    trailing += symbol + 10;
    paintSymbol(p, "wifi", QRectF(place(trailing, symbol), cy - symbol / 2, symbol, symbol), color);
    trailing += symbol + 10;
    if (!text_.isEmpty()) {
        p.setFont(item);
        p.setPen(color);
        // The text never runs past the strip's leading end.
        const double room = std::max(0.0, width() - trailing - kStripInset - mark - 4);
        // Short text keeps its own width, so the mark sits right beside it; longer text is elided
        // to the room left. In a 195-wide strip the room is 195 - 64.5 - 12 - 4 = 114.5 less the
        // mark's width.
        const double w = std::min(textWidth, room);
        p.drawText(QRectF(place(trailing, w), 0, w, height()), Qt::AlignVCenter | Qt::AlignHCenter,
                   itemMetrics.elidedText(text_, Qt::ElideRight, w));
        // This gap of 4 is already counted in the room above. With no text the step is skipped and
        // the mark takes the text's place.
        trailing += w + 4;
    }
    // Rendered for this widget's pixel ratio, so that the mark stays sharp on a dense screen.
    const QImage image = tinted(menuMarkImage(mark_, devicePixelRatioF()), color);
    p.drawImage(QRectF(place(trailing, mark), cy - mark / 2, mark, mark), image);
}

// Creates the widgets first, then fills them through readTexts and refresh, which dereference them
// without a check. The model is held by reference and has to outlive the dialog.
MenuBarEditor::MenuBarEditor(DisplaySelection& model, QWidget* parent)
    : QDialog(parent), model_(model), ringAnimation_(new QVariantAnimation(this)) {
    setObjectName("menuBarEditor");
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    title_ = plainLabel({}, this);
    QFont tf = title_->font();
    tf.setPixelSize(textStyle::title2);
    tf.setBold(true);
    title_->setFont(tf);
    column->addWidget(title_);

    auto* previews = new QHBoxLayout;
    previews->setSpacing(10);
    light_ = new MenuBarStrip(false, this);
    dark_ = new MenuBarStrip(true, this);
    previews->addWidget(light_, 1);
    previews->addWidget(dark_, 1);
    column->addLayout(previews);

    marks_ = new QWidget(this);
    marks_->setObjectName("marks");
    auto* markRow = new QHBoxLayout(marks_);
    markRow->setContentsMargins(0, 0, 0, 0);
    markRow->setSpacing(kMarkSpacing);
    for (std::size_t i = 0; i < markButtons_.size(); ++i) {
        auto* button = new MarkButton(kMarks[i], marks_);
        markButtons_[i] = button;
        // The mark is captured by value, but the design is read from the model at the click, so a
        // change made in the meantime is kept.
        connect(button, &QAbstractButton::clicked, this, [this, mark = kMarks[i]] {
            choose(MenuBarChoice::mark(model_.menuDesign(), mark));
            refresh(); // a click on the current mark unchecks its button: check it again
        });
        markRow->addWidget(button, 1);
        // The filter is active before ring_ exists. That is why eventFilter tests ringMark_, which
        // stays empty until the first placeRing, before it touches the ring.
        button->installEventFilter(this);
    }
    // A child of marks_ like the buttons, so a button's geometry can be given to the ring
    // unchanged. It is not added to the row, which would otherwise give it a column of its own.
    ring_ = new SelectionRing(marks_);
    ring_->raise();
    column->addWidget(marks_);
    // The animation is a plain clock from 0 to 1; the spring's curve is computed from it in
    // placeRing.
    ringAnimation_->setStartValue(0.0);
    ringAnimation_->setEndValue(1.0);
    ringAnimation_->setDuration(kSpringMilliseconds);

    auto* detailRow = new QHBoxLayout;
    detailLabel_ = plainLabel({}, this);
    detailRow->addWidget(detailLabel_);
    detailRow->addStretch(1);
    detail_ = new QComboBox(this);
    detail_->setObjectName("detail");
    detail_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted for the user's choice and not for setCurrentIndex, so refresh cannot
    // write back to the model through here. The index is a position in the raw value table, the
    // order in which readTexts adds the entries.
    connect(detail_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(RawValues<MenuBarDesign::Detail>::table.size())) return;
        choose(
            MenuBarChoice::detail(model_.menuDesign(), RawValues<MenuBarDesign::Detail>::table[index].first));
    });
    detailRow->addWidget(detail_);
    column->addLayout(detailRow);

    column->addWidget(divider(this));

    auto* bottom = new QHBoxLayout;
    reset_ = new QPushButton(this);
    reset_->setObjectName("reset");
    // Push buttons in a dialog are auto-default, so a focused reset would otherwise take the
    // Return key from the done button.
    reset_->setAutoDefault(false);
    PressFeedback::install(reset_, 0.975);
    connect(reset_, &QPushButton::clicked, this,
            [this] { choose(MenuBarChoice::reset(model_.menuDesign())); });
    bottom->addWidget(reset_);
    bottom->addStretch(1);
    saved_ = plainLabel({}, this);
    QFont cf = saved_->font();
    cf.setPixelSize(textStyle::caption);
    saved_->setFont(cf);
    saved_->setForegroundRole(QPalette::PlaceholderText);
    bottom->addWidget(saved_);
    done_ = new QPushButton(this);
    done_->setObjectName("done");
    done_->setDefault(true);
    PressFeedback::install(done_, 0.975);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(done_);
    column->addLayout(bottom);

    setFixedWidth(kWidth);
    // Reversed, the entries would be added after the selection was made, and the box would stand
    // on its first entry.
    readTexts();
    refresh();
    // Panels count as well as the design, because the strips' text is built from the panels'
    // values.
    connect(&model_, &DisplaySelection::changed, this, [this](DisplaySelection::Fields fields) {
        if (fields.intersects({DisplaySelection::Field::menuDesign, DisplaySelection::Field::panels}))
            refresh();
    });
    // The combo box entries are rebuilt in the new language, which loses the selection; refresh
    // restores it and rebuilds the strips' text.
    language_ = AppLanguage::shared().observe([this] {
        LanguageEnvironment::current().apply(this);
        readTexts();
        refresh();
    });
}

QWidget* MenuBarEditor::ring() const {
    return ring_;
}

bool MenuBarEditor::ringMoving() const {
    return ringAnimation_->state() == QAbstractAnimation::Running;
}

void MenuBarEditor::readTexts() {
    setWindowTitle(QString::fromStdString(L("菜单栏外观")));
    title_->setText(windowTitle());
    for (auto* button : markButtons_)
        button->readTexts();
    detailLabel_->setText(QString::fromStdString(L("图标旁显示")));
    detail_->setAccessibleName(detailLabel_->text());
    {
        // Clearing and refilling moves the current index, and the blocker keeps those moves from
        // being signalled. Callers have to follow with refresh to select the design's entry again.
        QSignalBlocker quiet(detail_);
        detail_->clear();
        for (const auto& [detail, raw] : RawValues<MenuBarDesign::Detail>::table)
            detail_->addItem(QString::fromStdString(MenuBarDesign::title(detail)));
    }
    reset_->setText(menuText(L("恢复默认")));
    saved_->setText(QString::fromStdString(L("自动保存")));
    done_->setText(menuText(L("完成")));
}

// An empty choice leaves the model alone. Nothing on screen is touched here; the model's change
// signal does that.
void MenuBarEditor::choose(std::optional<MenuBarDesign> design) {
    if (design) model_.setMenuDesign(*design);
}

// Reads everything from the model and may run at any time after construction of the widgets,
// however often.
void MenuBarEditor::refresh() {
    const MenuBarDesign& design = model_.menuDesign();
    light_->setDesign(design, model_.panels());
    dark_->setDesign(design, model_.panels());
    // setChecked does not emit clicked, so this cannot lead back into choose.
    for (auto* button : markButtons_)
        button->setChecked(button->mark() == design.mark);
    {
        QSignalBlocker quiet(detail_);
        // Uses the enum's number as the index, so the values of Detail have to follow the order of
        // the raw value table.
        detail_->setCurrentIndex(int(design.detail));
    }
    reset_->setEnabled(MenuBarChoice::canReset(design));
    // The first call finds ringMark_ empty and places the ring without a slide. Later calls slide
    // it when the mark differs; a mere change of panel values leaves a running spring alone.
    if (ringMark_ != design.mark) placeRing(ringMark_.has_value());
}

void MenuBarEditor::placeRing(bool animate) {
    const MenuMark mark = model_.menuDesign().mark;
    MarkButton* target = nullptr;
    for (auto* button : markButtons_)
        if (button->mark() == mark) target = button;
    // ringMark_ is left as it was, so the next refresh tries again.
    if (!target) return;
    ringMark_ = mark;
    // A new choice may interrupt a slide. The old connection has to go, or its closure would keep
    // pulling the ring towards the former button; the new slide starts from wherever the ring is
    // now.
    ringAnimation_->stop();
    ringAnimation_->disconnect(this);
    if (!animate || reduceMotion() || !isVisible()) {
        ring_->setGeometry(target->geometry());
        return;
    }
    // The spring runs from where the ring is towards the button as it is laid out on each frame.
    const QRectF from = ring_->geometry();
    connect(
        ringAnimation_, &QVariantAnimation::valueChanged, this, [this, from, target](const QVariant& value) {
            const double t = value.toDouble();
            // Converts the clock to seconds: t = 0.5 is 0.5 * 450 / 1000 = 0.225 s. The end is
            // forced to 1, so the ring lands exactly on the button even if the spring is still a
            // little off.
            const double k =
                t >= 1 ? 1
                       : springPosition(t * kSpringMilliseconds / 1000.0, kSpringResponse, kSpringDamping);
            const QRectF to = target->geometry();
            auto mix = [k](double a, double b) { return a + (b - a) * k; };
            ring_->setGeometry(QRectF(mix(from.x(), to.x()), mix(from.y(), to.y()),
                                      mix(from.width(), to.width()), mix(from.height(), to.height()))
                                   .toRect());
        });
    ringAnimation_->start();
}

// Also gives the ring its first real place: the constructor puts it on a button that has not been
// laid out yet, and the layout's move and resize events correct it. The event is passed on, not
// consumed.
bool MenuBarEditor::eventFilter(QObject* watched, QEvent* event) {
    // The ring stays on its button when the layout moves or resizes it (a running spring reads the
    // button's place on each frame itself).
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !ringMoving())
        for (auto* button : markButtons_)
            if (button == watched && ringMark_ == button->mark()) ring_->setGeometry(button->geometry());
    return QDialog::eventFilter(watched, event);
}

} // namespace veluna
