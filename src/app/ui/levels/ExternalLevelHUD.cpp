/*
 * Shows a small floating indicator with a display's brightness or volume, and hides it after a
 * delay. show stores the content, places the window through the host and restarts the hide timer;
 * confirm corrects the value of the indicator already up; hide clears the content and closes the
 * window. The view keeps no copy of the content: it reads the owner's when it paints, so a change
 * there needs an update call. The window is created on first use and reused afterwards.
 */
#include "app/ui/levels/ExternalLevelHUD.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/levels/ValueSlider.h"
#include "core/Log.h"

namespace veluna {

namespace {
constexpr double kInset = 8; // around the rounded body
constexpr double kRadius = 20;
constexpr double kSidePadding = 16;
} // namespace

// Drawn in the indicator's own 268 x 82 points, scaled to the size the host gives it.
class ExternalLevelHUD::View : public QWidget {
public:
    // Holds a reference to its owner, whose destructor deletes the view, so the view must not be
    // kept beyond it.
    explicit View(const ExternalLevelHUD& hud) : hud_(hud) {
        setObjectName("levelIndicator");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        resize(int(kWidth), int(kHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // hide has cleared the content, but a paint may still arrive.
        if (!hud_.content_) return;
        const auto& content = *hud_.content_;
        auto language = LanguageEnvironment::current();
        bool rtl = language.direction == Qt::RightToLeft;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // From here on coordinates are the indicator's own; in a window of twice that size
        // everything is drawn at scale 2.
        p.scale(width() / kWidth, height() / kHeight);
        QRectF body(kInset, kInset, kWidth - 2 * kInset, kHeight - 2 * kInset);
        QPainterPath shape;
        shape.addRoundedRect(body, kRadius, kRadius);
        QColor glass = palette().color(QPalette::Window);
        glass.setAlphaF(0.92);
        p.fillPath(shape, glass);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlphaF(0.12);
        p.setPen(QPen(edge, 0.8));
        p.drawPath(shape);

        // Laid out left to right, then mirrored for a right-to-left language.
        QRectF inner = body.adjusted(kSidePadding, 0, -kSidePadding, 0);
        // Reflects a box about the body's middle. With a body from 8 to 260, the symbol's box from
        // 24 to 54 moves to 268 - 54 = 214 and ends at 244.
        auto place = [&](QRectF r) {
            if (!rtl) return r;
            return QRectF(body.left() + body.right() - r.right(), r.top(), r.width(), r.height());
        };
        const QColor text = palette().color(QPalette::WindowText);
        paintSymbol(p, content.symbol(), place(QRectF(inner.left(), body.center().y() - 15, 30, 30)), text);
        double left = inner.left() + 30 + 13;
        QRectF column(left, body.top() + 14, inner.right() - left, body.height() - 28);

        QFont strong = language.font(font());
        strong.setPixelSize(13);
        strong.setWeight(QFont::DemiBold);
        QFont caption = language.font(font());
        caption.setPixelSize(11);
        QString kind = QString::fromStdString(content.kindName());
        // The digits keep their order inside a right-to-left line.
        QString percent = QString::fromStdString(content.percentText(language.locale));
        QString name = QString::fromStdString(content.display);
        QFontMetricsF strongMetrics(strong), captionMetrics(caption);
        double kindWidth = strongMetrics.horizontalAdvance(kind);
        double percentWidth = strongMetrics.horizontalAdvance(percent);
        double lineHeight = strongMetrics.height();
        QRectF line(column.left(), column.top(), column.width(), lineHeight);
        // place moves the boxes but not the text inside them, so the alignments have to be swapped
        // separately.
        Qt::Alignment leading = rtl ? Qt::AlignRight : Qt::AlignLeft;
        Qt::Alignment trailing = rtl ? Qt::AlignLeft : Qt::AlignRight;
        p.setPen(text);
        p.setFont(strong);
        p.drawText(place(QRectF(line.left(), line.top(), kindWidth, lineHeight)), leading | Qt::AlignVCenter,
                   kind);
        p.drawText(place(QRectF(line.right() - percentWidth, line.top(), percentWidth, lineHeight)),
                   trailing | Qt::AlignVCenter, percent);
        double nameLeft = line.left() + kindWidth + 10;
        // The name gets what the kind and the percentage leave, less a gap of 10 on each side. The
        // lower bound of 0 covers texts that already fill the line.
        double nameWidth = std::max(0.0, line.right() - percentWidth - 10 - nameLeft);
        QColor secondary = text;
        secondary.setAlphaF(0.6);
        p.setPen(secondary);
        p.setFont(caption);
        p.drawText(place(QRectF(nameLeft, line.top(), nameWidth, lineHeight)), leading | Qt::AlignVCenter,
                   captionMetrics.elidedText(name, Qt::ElideRight, nameWidth));

        QRectF bar(column.left(), line.bottom() + 7 + 2, column.width(), 5);
        QColor track = text;
        track.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(place(bar), 2.5, 2.5);
        // In the 268-wide layout the bar runs from 67 to 244, 177 wide, so a value of 0.4 fills
        // 70.8. place mirrors the filled part too, which then grows from the right.
        QRectF filled(bar.left(), bar.top(), bar.width() * content.value, bar.height());
        p.setBrush(accentColor());
        if (filled.width() > 0) p.drawRoundedRect(place(filled), 2.5, 2.5);
    }

private:
    const ExternalLevelHUD& hud_;
};

// self_ exists for the hide timer: its callback holds a weak reference and does nothing once this
// object is gone.
ExternalLevelHUD::ExternalLevelHUD(ScreenHost& host, Scheduler& scheduler)
    : host_(host), scheduler_(scheduler), self_(std::make_shared<ExternalLevelHUD*>(this)) {}

// The host closes the window before it is deleted, and this happens while the members the view
// reads still exist.
ExternalLevelHUD::~ExternalLevelHUD() {
    if (hideWork_) hideWork_->cancel();
    if (window_) {
        if (shown_) host_.close(window_);
        delete window_.data();
    }
}

QWidget* ExternalLevelHUD::window() {
    if (!window_) window_ = new View(*this);
    return window_;
}

// Called for each level change, whether or not the indicator is up.
void ExternalLevelHUD::show(LevelKind kind, double value, const std::string& name, const std::string& uuid,
                            const platform::Screen& screen) {
    // The earlier timer would otherwise close the indicator too soon after this change.
    if (hideWork_) hideWork_->cancel();
    key_ = uuid;
    content_ = LevelIndicatorContent{name, kind, LevelIndicatorContent::clampedLevel(value)};
    // Centred across the visible frame and set above its lower end: with x = 0 and a width of
    // 1440, a 268-wide indicator starts at 720 - 134 = 586.
    const auto& visible = screen.visibleFrame;
    // On every call, so that the indicator moves to the screen of the latest change.
    platform::Rect frame{visible.x + visible.width / 2 - kWidth / 2,
                         visible.y + visible.height - kBottomInset - kHeight, kWidth, kHeight};
    auto* view = window();
    LanguageEnvironment::current().apply(view);
    // A screen without a number is treated as number 0, both for the host and in the comparison
    // below.
    auto number = screen.screenNumber.value_or(0);
    const bool wasShown = shown_;
    // On the same screen the open window is just moved. For another screen it is closed and shown
    // anew, because the host is given the screen number in show and not in move.
    if (shown_ && number == screen_) {
        host_.move(view, frame);
    } else {
        if (shown_) host_.close(view);
        host_.show(view, number, frame);
    }
    host_.raise(view);
    shown_ = true;
    // Logged when the indicator appears, not on each step of a running change.
    if (!wasShown)
        qCDebug(lcLevelHud, "level indicator visible=%d, target=%u, actual=%u", int(view->isVisible()),
                unsigned(number), unsigned(host_.screenOf(view)));
    screen_ = number;
    // A new value at the same place does not by itself cause a repaint.
    view->update();
    // Each call starts the full delay again, so the indicator stays up while changes keep coming
    // closer together than kHideDelay.
    hideWork_ = scheduler_.after(kHideDelay, [weak = std::weak_ptr<ExternalLevelHUD*>(self_)] {
        if (auto self = weak.lock()) (*self)->hide();
    });
}

// Applies when the indicator still shows the same display and the same kind; a late answer for
// another one, or one arriving after hide, is dropped. It neither moves the window nor extends the
// delay.
void ExternalLevelHUD::confirm(LevelKind kind, double value, const std::string& uuid) {
    if (key_ != uuid || !content_ || content_->kind != kind) return;
    content_->value = LevelIndicatorContent::clampedLevel(value);
    if (window_) window_->update();
}

// May be called when nothing is shown, in which case the host is not asked to close. The window
// itself is kept for the next show, while the cleared key makes confirm ignore later answers.
void ExternalLevelHUD::hide() {
    if (hideWork_) hideWork_->cancel();
    hideWork_.reset();
    key_.reset();
    content_.reset();
    if (window_ && shown_) host_.close(window_);
    shown_ = false;
}

} // namespace veluna
