/*
 * Builds the small widgets and painting helpers that the console's surfaces have in common. Views
 * that show a display copy what they need from a panel snapshot in setPanel() and paint from that
 * copy, so a newer snapshot shows only after another setPanel(). Rounded surfaces go through
 * paintCard(), and labels for outside text through plainLabel(). Where Qt does not mirror by
 * itself, in the switch and the list label, the code reads the layout direction and places things
 * accordingly.
 */
#include "app/ui/SharedViews.h"

#include "app/pages/MetricText.h"

#include "app/ui/LanguageEnvironment.h"

#include <algorithm>

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/MenuMarkImage.h"
#include "app/ui/StatusItem.h"
#include "app/ui/StudioWallpaper.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/ConsoleStyle.h"
#include "app/ui/levels/ValueSlider.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

// The first case that applies wins: a display that is off says so even if it still has a mode, and
// the kind of display is named only when neither a rung nor a mode is known.
std::string displaySubtitle(const DisplayWindow::Panel& panel) {
    if (!panel.connected) return L("已关闭");
    if (panel.currentRung) return panel.currentRung->label();
    // A temporary Rung made from the mode's size, so that both cases share one label format.
    if (panel.mode) return Rung{panel.mode->width, panel.mode->height}.label();
    if (panel.builtIn) return L("内置");
    if (panel.isVirtual) return L("虚拟");
    return L("外接");
}

// An unknown size of 0 x 0 gives 1, a square, instead of a division by zero; 2560 x 1440 gives
// about 1.78.
double artworkAspect(const DisplayWindow::Panel& panel) {
    double w = std::max<double>(1, double(panel.display.pixelWidth));
    double h = std::max<double>(1, double(panel.display.pixelHeight));
    return w / h;
}

QString plainToolTip(const QString& plain) {
    // A tooltip guesses rich text from its content. Text that does not look like markup is shown as
    // it stands; text that does is escaped into a preformatted paragraph, which keeps its spaces and
    // line breaks and never wraps.
    if (!Qt::mightBeRichText(plain)) return plain;
    return "<p style=\"white-space:pre\">" + plain.toHtmlEscaped() + "</p>";
}

namespace {
constexpr QSize kSwitchSize{32, 18};
constexpr int kSwitchGap = 12;
} // namespace

// Text, gap and switch side by side: a text 100 wide asks for 100 + 12 + 32 = 144. The height
// never falls below the switch's 18.
QSize SwitchToggle::sizeHint() const {
    if (text().isEmpty()) return kSwitchSize;
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + kSwitchGap + kSwitchSize.width(),
            std::max(kSwitchSize.height(), metrics.height() + 4)};
}

// Without text the track fills the widget; with text it keeps its fixed size at the trailing edge
// and the label takes the rest. Nothing mirrors a custom-painted widget, so both layouts are
// worked out here.
void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // One point is left free on each side, so the 32 x 18 switch has a 30 x 16 track.
    QRectF track(1, 1, width() - 2, height() - 2);
    if (!text().isEmpty()) {
        const QSizeF size(kSwitchSize.width() - 2, kSwitchSize.height() - 2);
        const double x = rightToLeft ? 1 : width() - 1 - size.width();
        track = QRectF(QPointF(x, (height() - size.height()) / 2), size);
        // Cut short on the switch's side by 32 + 12 = 44, so the text cannot run under the track.
        QRect label = rect();
        if (rightToLeft)
            label.setLeft(kSwitchSize.width() + kSwitchGap);
        else
            label.setRight(width() - kSwitchSize.width() - kSwitchGap);
        // Active is asked for by name, so the label keeps its colour when the window loses focus.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(label, int(leadingEdge(this)) | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    }
    const double r = track.height() / 2;
    QColor fill = isChecked() ? accentColor() : palette().color(QPalette::Mid);
    // Only the track fades; the knob below stays plain white.
    if (!isEnabled()) fill.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    const double d = track.height() - 4;
    // On means the trailing side: right in a left-to-right layout, left in a right-to-left one.
    // With a 16-high track the knob is 12 across; in a bare 32-wide switch it starts at 3 when off
    // and at 31 - 2 - 12 = 17 when on.
    const bool right = isChecked() != rightToLeft;
    const double x = right ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

Qt::Alignment leadingEdge(const QWidget* widget) {
    // AlignAbsolute stops Qt from mirroring left and right itself, which would turn AlignRight
    // back into left in a right-to-left widget.
    return Qt::AlignVCenter | Qt::AlignAbsolute |
           (widget->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

QString plainToolTip(const std::string& text) {
    return plainToolTip(QString::fromStdString(text));
}

QLabel* plainLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The format is set before the text, so the text is never examined for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    return label;
}

ProductMark::ProductMark(bool compact, QWidget* parent) : QWidget(parent) {
    setObjectName("productMark");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    int side = compact ? 28 : 36;
    auto* icon = new QLabel(this);
    // Rendered at 72 pixels because it is drawn larger than 18 points below: in the 36-point icon
    // it spans 36 - 2 x 6.48 = 23.04 points, about 46 pixels, so it is scaled down and stays
    // sharp.
    QImage mark = menuMarkImage(MenuMark::wave, 4);
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    {
        // The application's icon: the mark in white on the accent colour, in its own colours.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, side, side), side * 0.22, side * 0.22);
        QLinearGradient g(0, 0, side, side);
        g.setColorAt(0, QColor(0x4E, 0x83, 0xFD));
        g.setColorAt(1, QColor(0x85, 0x38, 0xD5));
        p.fillPath(path, g);
        double inset = side * 0.18;
        p.drawImage(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), tinted(mark, Qt::white));
    }
    // The painter's block has closed by now, so painting has ended before the image is converted.
    icon->setPixmap(QPixmap::fromImage(image));
    icon->setFixedSize(side, side);
    row->addWidget(icon);
    auto* word = plainLabel("Veluna", this);
    QFont f = word->font();
    f.setBold(true);
    f.setPixelSize(compact ? 16 : 21);
    word->setFont(f);
    row->addWidget(word);
    row->addStretch(1);
}

ScreenArtwork::ScreenArtwork(const DisplayWindow::Panel& panel, int width, QWidget* parent)
    : QWidget(parent) {
    // The width belongs to the view and not to the panel: it is set once here, before setPanel()
    // announces a new size, and later panels leave it alone.
    spec_.width = width;
    setPanel(panel);
}

void ScreenArtwork::setPanel(const DisplayWindow::Panel& panel) {
    spec_.art = panel.identity.artwork;
    spec_.aspect = artworkAspect(panel);
    spec_.laptop = panel.builtIn;
    spec_.isVirtual = panel.isVirtual;
    spec_.online = panel.connected;
    // A new panel may have another aspect, which changes sizeHint(), so the layout has to be told
    // as well as the picture repainted.
    updateGeometry();
    update();
}

void ScreenArtwork::setPreviewScale(std::optional<double> scale) {
    if (spec_.previewScale == scale) return;
    spec_.previewScale = scale;
    update();
}

QSize ScreenArtwork::sizeHint() const {
    return spec_.size().toSize();
}

void ScreenArtwork::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The mock-up at its width, or smaller when the frame is short of room.
    StudioDisplaySpec spec = spec_;
    QSizeF natural = spec.size();
    // Capped at 1, so the mock-up is never enlarged: a natural 100 x 80 in a 50 x 60 frame gives
    // min(1, 0.5, 0.75) = 0.5.
    double fit = std::min({1.0, width() / natural.width(), height() / natural.height()});
    spec.width *= fit;
    // Measured again at the reduced width; half of the room left over goes on each side.
    QSizeF total = spec.size();
    paintStudioDisplay(p, spec, QPointF((width() - total.width()) / 2, (height() - total.height()) / 2));
}

DisplayListLabel::DisplayListLabel(const DisplayWindow::Panel& panel, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);
    artwork_ = new ScreenArtwork(panel, 28, this);
    // The fixed frame overrides the size hint, so a mock-up taller than 21 is shrunk to fit by the
    // artwork's own painting.
    artwork_->setFixedSize(28, 21);
    row->addWidget(artwork_);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    title_ = plainLabel({}, this);
    title_->setObjectName("title");
    QFont tf = title_->font();
    tf.setWeight(QFont::Medium);
    title_->setFont(tf);
    subtitle_ = plainLabel({}, this);
    subtitle_->setObjectName("subtitle");
    subtitle_->setForegroundRole(QPalette::PlaceholderText);
    QFont sf = subtitle_->font();
    sf.setPointSizeF(sf.pointSizeF() * 0.85);
    subtitle_->setFont(sf);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    // The texts keep to the artwork's side in either direction; the rest of the row stays free.
    row->addLayout(column);
    row->addStretch(1);
    // Comes last, since it writes to the artwork and both labels, which must exist by then.
    setPanel(panel);
}

void DisplayListLabel::setPanel(const DisplayWindow::Panel& panel) {
    artwork_->setPanel(panel);
    title_->setText(QString::fromStdString(displayTitle(panel)));
    // Kept in its original order, because showTexts() derives the displayed text from it anew each
    // time; reordering what the label already shows would apply the change twice.
    subtitle = displaySubtitle(panel);
    showTexts();
}

void DisplayListLabel::showTexts() {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    title_->setAlignment(leadingEdge(this));
    subtitle_->setAlignment(leadingEdge(this));
    // Sizes and rates read left to right in every language ("2560 × 1440", never turned round).
    subtitle_->setText(QString::fromStdString(inReadingOrder(subtitle, rightToLeft)));
}

void DisplayListLabel::changeEvent(QEvent* event) {
    // The alignment and the order of the subtitle were fixed for the old direction, and the labels
    // do not work them out again by themselves.
    if (event->type() == QEvent::LayoutDirectionChange) showTexts();
    QWidget::changeEvent(event);
}

SectionTitle::SectionTitle(const std::string& title, const std::string& icon, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SymbolLabel(icon, QPalette::PlaceholderText, 16, this));
    text_ = plainLabel(title, this);
    QFont f = text_->font();
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    text_->setFont(f);
    row->addWidget(text_, 1);
    setAccessibleName(QString::fromStdString(title));
}

void SectionTitle::setTitle(const std::string& title) {
    text_->setText(QString::fromStdString(title));
    // Screen readers are given the same words, so the two must change together.
    setAccessibleName(text_->text());
}

Notice::Notice(const std::string& text, QWidget* parent) : QWidget(parent) {
    setObjectName("notice");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 9, 9, 9);
    auto* glyph = new QLabel(this);
    glyph->setFont(symbolFont(14));
    // A private-use code point, which has a picture only in the symbol font set above.
    glyph->setText(QString(QChar(0xE88E))); // info
    row->addWidget(glyph);
    text_ = plainLabel(text, this);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
}

void Notice::setText(const std::string& text) {
    text_->setText(QString::fromStdString(text));
}

void Notice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QRectF(rect()), palette(), CardStyle::notice());
}

// Paints from back to front: shadow, fill, outline. The painter's state is saved and restored, so
// a caller can go on drawing with its own pen and hints.
void paintCard(QPainter& p, const QRectF& rect, const QPalette& palette, const CardStyle& style,
               const std::optional<QBrush>& brush) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a point in, so that a one-point outline falls inside the border.
    QRectF inside = style.edge ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    path.addRoundedRect(inside, style.radius, style.radius);
    if (style.shadowOpacity > 0) {
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(float(style.shadowOpacity));
        // The whole shape moved down one point. An opaque fill leaves just a thin strip of it
        // visible at the bottom, while a translucent fill lets it darken the card as well.
        p.fillPath(path.translated(0, 1), shadow);
    }
    if (brush) {
        // A given brush is used as it is; the style's fill colour and opacity then have no effect.
        p.fillPath(path, *brush);
    } else {
        QColor fill = palette.color(style.fill);
        fill.setAlphaF(float(style.fillOpacity));
        p.fillPath(path, fill);
    }
    if (style.edge) {
        QColor line = palette.color(*style.edge);
        line.setAlphaF(float(style.edgeOpacity));
        // Centred on a path that lies half a point in, the one-point pen covers exactly the
        // outermost point of `rect`. drawPath() also fills with the painter's current brush, so
        // callers should arrive with none set.
        p.setPen(QPen(line, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(path);
    }
    p.restore();
}

QFrame* divider(QWidget* parent, Qt::Orientation orientation) {
    auto* line = new QFrame(parent);
    line->setObjectName("divider");
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame draws its line in the foreground colour, so this role is what colours the
    // divider.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

void hideMenuIndicator(QToolButton* button) {
    button->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0; }");
}

Card::Card(QWidget* parent) : QWidget(parent) {}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QRectF(rect()), palette());
}

// The menu is a child of the button and lives as long as it does; refresh() only replaces the
// entries.
LanguageMenu::LanguageMenu(QWidget* parent) : QToolButton(parent), menu_(new QMenu(this)) {
    setObjectName("languageMenu");
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setFixedSize(26, 26);
    setMenu(menu_);
    hideMenuIndicator(this);
    refresh();
}

void LanguageMenu::refresh() {
    setIcon(symbolIcon("globe", QPalette::ButtonText, 15));
    auto& language = AppLanguage::shared();
    // The choice decides which entry is checked and named in the tooltip, whereas the accessible
    // description below names the language actually in use.
    std::string selection(language.selection());
    setToolTip(plainToolTip(L("软件语言") + " \u00B7 " + AppLanguage::name(selection)));
    setAccessibleName(QString::fromStdString(L("软件语言")));
    setAccessibleDescription(QString::fromStdString(AppLanguage::name(language.current())));
    // The old entries go first, otherwise each refresh would add the list again.
    clearMenu(menu_);
    addMenuSection(menu_, L("软件语言"));
    // An action group is exclusive by default, so one language is checked at a time.
    auto* group = new QActionGroup(menu_);
    auto add = [&](std::string_view code) {
        QAction* action = menu_->addAction(menuText(AppLanguage::name(code)));
        action->setCheckable(true);
        action->setChecked(code == selection);
        // Each language's name is written in its own script.
        if (!code.empty()) action->setFont(LanguageEnvironment::of(code).font(menu_->font()));
        group->addAction(action);
        // The code is captured as a string of its own, because the view passed in need not outlive
        // this call. Choosing an entry only calls select(); texts and check marks here change with
        // the next refresh().
        QObject::connect(action, &QAction::triggered, this,
                         [code = std::string(code)] { AppLanguage::shared().select(code); });
    };
    add("");
    menu_->addSeparator();
    for (auto code : AppLanguage::supported)
        add(code);
}

// The handlers hold `model` by reference, so it must outlive the menu. The menu is also the
// context of both connections, which end with it.
void identityActions(QMenu* menu, DisplaySelection& model, const DisplayWindow::Panel& panel) {
    QAction* edit = menu->addAction(menuText(L("编辑显示器标识…")));
    // Decided when the menu is built: a confirmation that starts or ends later does not change the
    // entry until the menu is filled again.
    edit->setEnabled(!model.confirmation());
    // A copy: the model's panels may be replaced before the entry is chosen.
    edit->setIcon(symbolIcon("paintpalette", QPalette::WindowText));
    QObject::connect(edit, &QAction::triggered, menu, [&model, panel] { model.edit(panel); });
    // A display that cannot be identified gets no entry at all, not a disabled one.
    if (!model.canIdentify(panel)) return;
    QAction* identify = menu->addAction(menuText(L("识别显示器")));
    identify->setIcon(symbolIcon("scope", QPalette::WindowText));
    QObject::connect(identify, &QAction::triggered, menu,
                     [&model, panel] { model.identify(panel, panel.identity, displayTitle(panel)); });
}

void makeProminent(QPushButton* button) {
    // A style sheet, because the style lightens a button's own colour into a pale blue that white
    // letters do not stand out on. The same colours hold in light and dark; disabled, it is a plain
    // grey button, which a faded blue on the dark palette is not.
    auto rgb = [](const QColor& c) {
        return QString("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    // Measured before the style sheet is set, whose padding and border change the size hint.
    const int height = button->sizeHint().height();
    button->setStyleSheet(
        QString("QPushButton { color: white; background-color: %1; border: 1px solid %2; "
                "border-radius: 6px; padding: 3px 14px; }"
                "QPushButton:hover { background-color: %3; }"
                "QPushButton:pressed { background-color: %2; }"
                "QPushButton:disabled { color: palette(mid); background-color: palette(button); "
                "border-color: palette(mid); }")
            .arg(rgb(kAccent), rgb(kAccent.darker(115)), rgb(kAccent.lighter(110))));
    // As tall as the plain buttons beside it; its palette's text is white too, for icons drawn in it.
    button->setMinimumHeight(height);
    QPalette palette = button->palette();
    // Without a colour group this sets white for the active, inactive and disabled states alike.
    palette.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
}

} // namespace veluna
