/*
 * Builds the pattern page once and then only refreshes it. The constructor creates the widgets
 * without text and ends in `setPanel`, which stores the snapshot, fills in the texts in the
 * current language and decides what is enabled or shown. A click on a thumbnail checks
 * `gridEnabled` against the stored snapshot and the model's current preview flag, then sends the
 * request through the model. Button and label arrays share the index order of
 * `allCases<CheckPattern>()`, which both functions rely on.
 */
#include "app/ui/check/ScreenCheckDesk.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/Interaction.h"
#include "app/ui/check/PatternImage.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kThumbnailHeight = 78;
constexpr double kCornerRadius = 10;

// A pattern as wide as its column, rounded and outlined; paler while the grid is disabled.
class Thumbnail : public QWidget {
public:
    Thumbnail(CheckPattern pattern, QWidget* parent) : QWidget(parent), pattern_(pattern) {
        setFixedHeight(kThumbnailHeight);
        setMinimumWidth(10);
        // The thumbnail covers most of its button, so mouse events have to pass through it for the
        // button to be clicked.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Disabling the grid disables its descendants too, so this follows `grid_->setEnabled` in
        // `setPanel`. Set before the save below, the opacity still applies to the outline.
        if (!isEnabled()) p.setOpacity(0.45);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        p.save();
        p.setClipPath(shape);
        PatternImage::paint(p, pattern_, QSizeF(size()));
        // Drops the rounded clip but keeps the antialiasing and opacity, so the outline is not cut
        // by the clip's edge.
        p.restore();
        // The outline lies inside the border.
        QPainterPath outline;
        // A pen one unit wide reaches half a unit to each side of its path. Inset by 0.5, the
        // stroke covers 0 to 1 from the edge, and the radius shrinks to 9.5 to stay concentric
        // with the clip.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5,
                               kCornerRadius - 0.5);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawPath(outline);
    }

private:
    CheckPattern pattern_;
};

QFont callout(QFont f) {
    f.setPixelSize(12);
    return f;
}

// A secondary text in the callout font, wrapping to as many lines as it needs.
QLabel* secondaryText(const char* name, QWidget* parent) {
    auto* label = plainLabel({}, parent);
    label->setObjectName(name);
    label->setFont(callout(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}
} // namespace

bool ScreenCheckDesk::gridEnabled(const DisplayWindow::Panel& panel, bool preview) {
    // All four conditions must hold. The preview flag comes separately because callers take it
    // from the model, not from the panel.
    return panel.connected && !panel.pending && !panel.mirrored && !preview;
}

ScreenCheckDesk::ScreenCheckDesk(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent)
    : Card(parent), model_(model), panel_(panel) {
    setObjectName("screenCheckDesk");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    title_ = new SectionTitle({}, "viewfinder", this);
    title_->setObjectName("checkTitle");
    column->addWidget(title_);
    hint_ = secondaryText("checkHint", this);
    column->addWidget(hint_);

    grid_ = new QWidget(this);
    grid_->setObjectName("patternGrid");
    auto* grid = new QGridLayout(grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(15);
    const auto patterns = allCases<CheckPattern>();
    // The index also addresses `thumbnails_` and `names_`, which hold nine entries each, so a
    // tenth pattern needs larger arrays.
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const CheckPattern pattern = patterns[i];
        auto* button = new QPushButton(grid_);
        // The length is passed along with the pointer, so the raw value need not end in a null
        // character.
        button->setObjectName(
            QString::fromUtf8(rawValue(pattern).data(), qsizetype(rawValue(pattern).size())));
        button->setFlat(true);
        button->setMinimumWidth(10);
        PressFeedback::install(button, 0.975);
        auto* face = new QVBoxLayout(button);
        face->setContentsMargins(0, 0, 0, 0);
        face->setSpacing(7);
        face->addWidget(new Thumbnail(pattern, button));
        auto* name = plainLabel({}, button);
        name->setFont(callout(name->font()));
        name->setAlignment(Qt::AlignHCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(name);
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it. The minimum is therefore summed by hand: thumbnail 78, spacing 7, then the
        // label's height. The 7 must match the layout's spacing above.
        button->setMinimumHeight(kThumbnailHeight + 7 + name->sizeHint().height());
        // The pattern is captured by value because the loop variable is gone by the time of a
        // click, while `panel_` is read through `this` and so is the latest snapshot.
        connect(button, &QPushButton::clicked, this, [this, pattern] {
            // A click that raced a publish never asks for a test the page would refuse.
            if (gridEnabled(panel_, model_.preview()))
                model_.send(panel_.display, DisplayAction{DisplayAction::Check{pattern}});
        });
        // Fills rows of three from the top: index 5 lands in row 1, column 2.
        grid->addWidget(button, int(i / 3), int(i % 3));
        thumbnails_[i] = button;
        names_[i] = name;
    }
    // Equal stretch shares spare width evenly, whatever the length of the names.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    column->addWidget(grid_);

    mirrorNotice_ = new Notice({}, this);
    mirrorNotice_->setObjectName("mirrorNotice");
    column->addWidget(mirrorNotice_);
    stopPreview_ = new QPushButton(this);
    stopPreview_->setObjectName("stopPreview");
    PressFeedback::install(stopPreview_, 0.975);
    connect(stopPreview_, &QPushButton::clicked, this,
            [this] { model_.send(WorkspaceAction{WorkspaceAction::StopPreview{}}); });
    column->addWidget(stopPreview_, 0, Qt::AlignLeading);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    note_ = secondaryText("checkNote", this);
    column->addWidget(note_);
    // Must come last, since it uses every label and button created above.
    setPanel(panel);
}

void ScreenCheckDesk::setPanel(const DisplayWindow::Panel& panel) {
    // Stored before anything else because the enabled state below and later clicks both read
    // `panel_`.
    panel_ = panel;
    const bool preview = model_.preview();
    title_->setTitle(L("全屏检测"));
    hint_->setText(QString::fromStdString(
        L("点按图案在当前屏幕上全屏查看。单击、空格或方向键切换，按 Esc 或右键退出。")));
    const auto patterns = allCases<CheckPattern>();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        // The raw value doubles as the lookup key for the translated name; the untranslated form
        // stays the button's object name.
        const std::string name = L(std::string(rawValue(patterns[i])));
        names_[i]->setText(QString::fromStdString(name));
        thumbnails_[i]->setAccessibleName(QString::fromStdString(L("全屏查看") + " " + name));
    }
    // A disconnected or pending display disables the grid without a notice; only mirroring and a
    // running preview show something further below.
    grid_->setEnabled(gridEnabled(panel_, preview));
    mirrorNotice_->setText(L("请先停止系统镜像，以便单独检测这块屏幕。"));
    mirrorNotice_->setVisible(panel_.mirrored);
    stopPreview_->setText(QString::fromStdString(L("停止屏幕预览以开始检测")));
    stopPreview_->setVisible(preview);
    note_->setText(QString::fromStdString(L("用纯色查找异常亮点或暗点，用灰阶和渐变观察细节与色带，用网格观察"
                                            "画面边缘。此工具供目视检查，不会校准显示器。")));
}

} // namespace veluna
