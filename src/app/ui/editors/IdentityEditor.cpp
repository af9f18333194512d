#include "app/ui/editors/IdentityEditor.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/Interaction.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/StudioWallpaper.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/ConsoleStyle.h"
#include "app/ui/console/StudioDisplay.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kPreviewWidth = 80;
constexpr int kTitleSize = 19;
constexpr int kNicknameHeight = 30; // the large control size
constexpr int kColumnSpacing = 10, kRowSpacing = 12;
} // namespace

// One artwork of the grid: the picture, ringed in the accent when it is the draft's, above its
// name. A plain button whose whole rectangle takes the click; checked while selected, which is
// what assistive technology reads as selected.
class ArtworkTile : public QAbstractButton {
public:
    static constexpr int kPictureHeight = 55;
    static constexpr int kInset = 3;
    static constexpr int kPictureRadius = 7, kRingRadius = 10, kRingWidth = 2;
    static constexpr int kLabelSpacing = 6, kCheckSpacing = 4;

    ArtworkTile(DisplayArt art, QWidget* parent) : QAbstractButton(parent), art_(art) {
        setObjectName(QString("tile-") + QString::fromLatin1(art.rawValue()));
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(10);
        readTexts();
    }
    DisplayArt art() const { return art_; }
    void readTexts() {
        name_ = QString::fromStdString(label(art_));
        setAccessibleName(name_);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        return {100, kPictureHeight + 2 * kInset + kLabelSpacing + labelHeight()};
    }
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QRectF padded(0, 0, width(), kPictureHeight + 2 * kInset);
        const QRectF picture = padded.adjusted(kInset, kInset, -kInset, -kInset);
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(picture, kPictureRadius, kPictureRadius);
        p.setClipPath(clip);
        p.translate(picture.topLeft());
        paintStudioWallpaper(p, art_, picture.size());
        p.restore();
        if (selected) {
            const double half = kRingWidth / 2.0;
            p.setPen(QPen(kAccent, kRingWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(padded.adjusted(half, half, -half, -half), kRingRadius - half,
                              kRingRadius - half);
        }

        const QColor ink = selected ? kAccent : palette().color(QPalette::WindowText);
        QFont nameFont = font();
        nameFont.setPixelSize(textStyle::callout);
        nameFont.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        const QFontMetricsF metrics(nameFont);
        const double nameWidth = metrics.horizontalAdvance(name_);
        const double check = selected ? textStyle::caption + 2 + kCheckSpacing : 0;
        const double top = padded.bottom() + kLabelSpacing;
        const double line = labelHeight();
        const double total = std::min<double>(width(), check + nameWidth);
        double x = (width() - total) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The mark leads the name: on its left, or on its right in right-to-left languages.
        QRectF nameRect(rtl ? x : x + check, top, total - check, line);
        if (selected) {
            QRectF mark(rtl ? x + total - textStyle::caption - 2 : x, top, textStyle::caption + 2, line);
            paintSymbol(p, "checkmark", mark, ink);
        }
        p.setFont(nameFont);
        p.setPen(ink);
        p.drawText(nameRect, Qt::AlignCenter | Qt::TextSingleLine,
                   metrics.elidedText(name_, Qt::ElideRight, nameRect.width()));
    }

private:
    int labelHeight() const {
        QFont f = font();
        f.setPixelSize(textStyle::callout);
        return QFontMetrics(f).height();
    }

    DisplayArt art_;
    QString name_;
};

namespace {
// The display's own name on one line, shortened in the middle when it runs out of room.
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(1);
    }
    // As wide as the whole name: the layout gives it less when there is less room.
    QSize sizeHint() const override {
        QSize size = QLabel::sizeHint();
        size.setWidth(fontMetrics().horizontalAdvance(full_) + 2);
        return size;
    }
    QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }
    void setFullText(const QString& text) {
        full_ = text;
        updateGeometry();
        setToolTip(plainToolTip(text.toStdString()));
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(1, width()))); }
    QString full_;
};

} // namespace

NicknameField::NicknameField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!inInputMethod_) commit();
    });
}

void NicknameField::inputMethodEvent(QInputMethodEvent* event) {
    // The text being composed is not the field's text yet; a cut now would end the composition.
    composing_ = !event->preeditString().isEmpty();
    inInputMethod_ = true;
    QLineEdit::inputMethodEvent(event);
    inInputMethod_ = false;
    commit();
}

void NicknameField::keyPressEvent(QKeyEvent* event) {
    // A key the field itself receives is typed, not composed: the input method would have taken it.
    composing_ = false;
    QLineEdit::keyPressEvent(event);
}

void NicknameField::focusOutEvent(QFocusEvent* event) {
    // Leaving the field commits what was being composed.
    QLineEdit::focusOutEvent(event);
    if (std::exchange(composing_, false)) commit();
}

void NicknameField::commit() {
    // While an input method composes, the committed text is kept as it is: cutting it now would
    // end the composition. It is cut once the composition ends.
    if (!composing_)
        if (auto cut = IdentityDraft::cutNickname(text().toStdString())) {
            const int cursor = cursorPosition();
            const QString shorter = QString::fromStdString(*cut);
            // Setting the text reports it again, short enough by then.
            setText(shorter);
            setCursorPosition(std::min<int>(cursor, int(shorter.size())));
            return;
        }
    if (committed) committed(text());
}

IdentityEditor::IdentityEditor(std::string original, std::set<DisplayArt::Value> used, Identify identify,
                               Save save, DisplayIdentity draft, QWidget* parent)
    : QDialog(parent), draft_{std::move(draft), std::move(used)}, original_(std::move(original)),
      identify_(std::move(identify)), save_(std::move(save)) {
    setObjectName("identityEditor");
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(15);
    StudioDisplaySpec spec;
    spec.art = draft_.identity.artwork;
    spec.aspect = 16.0 / 9.0;
    spec.width = kPreviewWidth;
    preview_ = new StudioDisplay(spec, this);
    preview_->setObjectName("preview");
    header->addWidget(preview_);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addStretch(1);
    title_ = plainLabel({}, this);
    title_->setFont(sized(title_->font(), kTitleSize, QFont::DemiBold));
    // Held at the leading edge by the layout: a label aligns by its text's own direction, so a
    // left-to-right name would otherwise stand on the left in right-to-left languages.
    names->addWidget(title_, 0, Qt::AlignLeading);
    auto* originalLabel = new MiddleElidedLabel(this);
    originalLabel_ = originalLabel;
    originalLabel_->setObjectName("original");
    originalLabel_->setForegroundRole(QPalette::PlaceholderText);
    names->addWidget(originalLabel_, 0, Qt::AlignLeading);
    names->addStretch(1);
    header->addLayout(names, 1);
    // A tool button: the style lays a push button's icon and text out badly right to left.
    identifyButton_ = new QToolButton(this);
    identifyButton_->setObjectName("identify");
    identifyButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    identifyButton_->setIcon(symbolIcon("scope", QPalette::ButtonText, 14));
    identifyButton_->setIconSize(QSize(14, 14));
    PressFeedback::install(identifyButton_, 0.975);
    connect(identifyButton_, &QToolButton::clicked, this, [this] {
        if (identify_) identify_(draft_.identity);
    });
    header->addWidget(identifyButton_);
    column->addLayout(header);

    nickname_ = new NicknameField(this);
    nickname_->setObjectName("nickname");
    nickname_->setMinimumHeight(kNicknameHeight);
    nickname_->setText(QString::fromStdString(draft_.identity.nickname));
    nickname_->committed = [this](const QString& text) { draft_.identity.nickname = text.toStdString(); };
    column->addWidget(nickname_);

    auto* artwork = new QVBoxLayout;
    artwork->setSpacing(8);
    auto* artworkRow = new QHBoxLayout;
    artworkTitle_ = plainLabel({}, this);
    artworkTitle_->setFont(sized(artworkTitle_->font(), textStyle::headline, QFont::DemiBold));
    artworkRow->addWidget(artworkTitle_);
    artworkRow->addStretch(1);
    automatic_ = new QPushButton(this);
    automatic_->setObjectName("automatic");
    automatic_->setAutoDefault(false);
    automatic_->setCursor(Qt::PointingHandCursor);
    // A link: the accent's letters without a frame; the same in light and dark.
    automatic_->setStyleSheet("QPushButton { border: none; padding: 0; color: rgb(0,122,255); }"
                              "QPushButton:disabled { color: rgba(142,142,147,0.8); }");
    connect(automatic_, &QPushButton::clicked, this, [this] {
        draft_.assignAutomatically();
        refresh();
    });
    artworkRow->addWidget(automatic_);
    artwork->addLayout(artworkRow);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kColumnSpacing);
    grid->setVerticalSpacing(kRowSpacing);
    const auto arts = DisplayArt::allCases();
    for (std::size_t i = 0; i < arts.size(); ++i) {
        auto* tile = new ArtworkTile(arts[i], this);
        tiles_[i] = tile;
        connect(tile, &QAbstractButton::clicked, this, [this, art = arts[i]] {
            draft_.pick(art);
            refresh();
        });
        grid->addWidget(tile, int(i / 4), int(i % 4));
    }
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    artwork->addLayout(grid);
    column->addLayout(artwork);

    hint_ = plainLabel({}, this);
    hint_->setObjectName("hint");
    hint_->setWordWrap(true);
    hint_->setFont(sized(hint_->font(), textStyle::callout));
    hint_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint_);

    auto* buttons = new QHBoxLayout;
    reset_ = new QPushButton(this);
    reset_->setObjectName("reset");
    reset_->setAutoDefault(false);
    PressFeedback::install(reset_, 0.975);
    connect(reset_, &QPushButton::clicked, this, [this] {
        draft_.reset();
        nickname_->setText({});
        refresh();
    });
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    // Escape rejects the dialog, which is Cancel: nothing is saved.
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("cancel");
    cancel_->setAutoDefault(false);
    PressFeedback::install(cancel_, 0.975);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    done_ = new QPushButton(this);
    done_->setObjectName("done");
    done_->setDefault(true);
    PressFeedback::install(done_, 0.975);
    connect(done_, &QPushButton::clicked, this, [this] { finish(); });
    buttons->addWidget(done_);
    column->addLayout(buttons);

    setFixedWidth(kWidth);
    readTexts();
    refresh();
    // A sheet is a window of its own: it takes a new interface language itself, keeping the draft.
    language_ = AppLanguage::shared().observe([this] {
        LanguageEnvironment::current().apply(this);
        readTexts();
        refresh();
    });
}

void IdentityEditor::setContext(std::string original, std::set<DisplayArt::Value> used, Identify identify) {
    original_ = std::move(original);
    draft_.used = std::move(used);
    identify_ = std::move(identify);
    static_cast<MiddleElidedLabel*>(originalLabel_)->setFullText(QString::fromStdString(original_));
    refresh();
}

void IdentityEditor::readTexts() {
    setWindowTitle(QString::fromStdString(L("显示器标识")));
    title_->setText(windowTitle());
    static_cast<MiddleElidedLabel*>(originalLabel_)->setFullText(QString::fromStdString(original_));
    identifyButton_->setText(menuText(L("识别")));
    identifyButton_->setToolTip(plainToolTip(L("在对应屏幕上短暂显示标识")));
    nickname_->setPlaceholderText(QString::fromStdString(L("昵称，如左侧竖屏、剪辑主屏")));
    nickname_->setAccessibleName(QString::fromStdString(L("显示器昵称")));
    artworkTitle_->setText(QString::fromStdString(L("识别图案")));
    automatic_->setText(menuText(L("自动分配")));
    for (auto* tile : tiles_)
        tile->readTexts();
    reset_->setText(menuText(L("恢复默认")));
    cancel_->setText(menuText(L("取消")));
    done_->setText(menuText(L("完成")));
}

void IdentityEditor::refresh() {
    StudioDisplaySpec spec = preview_->spec();
    spec.art = draft_.identity.artwork;
    preview_->setSpec(spec);
    identifyButton_->setVisible(bool(identify_));
    automatic_->setEnabled(draft_.canAssignAutomatically());
    for (auto* tile : tiles_)
        tile->setChecked(tile->art() == draft_.identity.artwork);
    hint_->setText(QString::fromStdString(IdentityDraft::text(draft_.hint())));
}

void IdentityEditor::finish() {
    // Return and a click may both reach Done before the sheet is gone: the draft is saved once.
    if (saved_) return;
    saved_ = true;
    if (save_) save_(draft_.identity);
    accept();
}

} // namespace veluna
