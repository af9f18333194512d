#include "app/ui/console/ScreenMarker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StudioWallpaper.h"

namespace veluna {

namespace {
class Thumbnail : public QWidget {
public:
    Thumbnail(DisplayArt art, QWidget* parent) : QWidget(parent), art_(art) { setFixedSize(100, 62); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(clip);
        paintStudioWallpaper(p, art_, size());
    }

private:
    DisplayArt art_;
};

// The label's card: the window's material behind a rounded outline.
class MarkerCard : public QWidget {
public:
    explicit MarkerCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintCard(p, QRectF(rect()), palette(), CardStyle::floating(22, 0.94, std::nullopt, 0));
    }
};

// The marker's window: the card laid out at its own size in points, drawn scaled to the frame the
// screen host gives the window (on the desk, a display's pane at the desk's scale). The card itself
// stays hidden; only its picture is shown.
class MarkerWindow : public QWidget {
public:
    MarkerWindow() {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        card_ = new MarkerCard(this);
        card_->hide();
    }
    QWidget* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QSize natural = card_->size();
        if (natural.isEmpty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(width() / double(natural.width()), height() / double(natural.height()));
        card_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }

private:
    MarkerCard* card_;
};

// A single line that keeps both ends of a long name.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(1);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width()));
    }

private:
    QString full_;
};
} // namespace

ScreenMarker::ScreenMarker(ScreenHost& host, Scheduler& scheduler) : host_(host), scheduler_(scheduler) {}

ScreenMarker::~ScreenMarker() {
    dismiss();
}

void ScreenMarker::dismiss() {
    if (!current_) return;
    QWidget* marker = current_;
    current_ = nullptr;
    host_.close(marker);
    delete marker;
}

void ScreenMarker::show(const platform::Screen& screen, const DisplayIdentity& identity,
                        const std::string& original) {
    dismiss();
    auto* window = new MarkerWindow;
    window->setObjectName("screenMarker");
    LanguageEnvironment::current().apply(window);
    QWidget* card = window->card();
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(new Thumbnail(identity.artwork, card));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    const std::string& name = identity.nickname.empty() ? original : identity.nickname;
    auto* title = new ElidedLabel(QString::fromStdString(name), card);
    title->setObjectName("markerName");
    QFont tf = title->font();
    tf.setPixelSize(24);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    column->addWidget(title);
    auto* art = plainLabel(label(identity.artwork), card);
    art->setForegroundRole(QPalette::PlaceholderText);
    QFont af = art->font();
    af.setWeight(QFont::DemiBold);
    art->setFont(af);
    column->addWidget(art);
    row->addLayout(column, 1);
    card->setFixedWidth(int(kWidth));
    card->adjustSize();

    const auto& visible = screen.visibleFrame;
    const double height = card->sizeHint().height();
    card->resize(int(kWidth), int(height));
    platform::Rect frame{visible.x + visible.width / 2 - kWidth / 2, visible.y + kTopInset, kWidth, height};
    window->resize(card->size());
    current_ = window;
    host_.show(window, screen.screenNumber.value_or(0), frame);
    window->show();
    host_.raise(window);
    // The window lives only while it is this marker's current one (the marker deletes it when it
    // goes), so a window still there means the marker is too. A marker replaced in the meantime is
    // left alone: the newest one always gets its two seconds.
    QPointer<QWidget> shown = window;
    scheduler_.after(seconds(2), [this, shown] {
        if (!shown || current_ != shown) return;
        dismiss();
    });
}

} // namespace veluna
