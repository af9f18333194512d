#include "app/desk/DeskWindow.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <QTimer>

namespace veluna {

namespace {
constexpr double kMargin = 24;
constexpr int kLabelHeight = 18;

QRectF toQt(const platform::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The width that shows every menu of the bar. Right to left, QMenuBar mirrors its items within its
// current width before it measures them, so its size hint follows its width down on each layout
// until menus go behind the overflow button: the width is added up from the items instead.
int menuBarWidth(const QMenuBar& bar) {
    const QStyle* style = bar.style();
    const int frame = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &bar);
    const int margin = style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, &bar);
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, &bar);
    int width = 2 * (frame + margin);
    for (QAction* action : bar.actions())
        if (action->isVisible()) width += bar.actionGeometry(action).width() + spacing;
    return width;
}
} // namespace

DeskWindow::DeskWindow(const platform::Platform& system, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), system_(system), scheduler_(scheduler) {
    setObjectName("desk");
    // The simulated Mac speaks English: it is not part of the product.
    setWindowTitle("Simulated Mac");
    // A click on the desk itself takes the focus from the window that had it, as a click on the
    // desktop makes another application active.
    setFocusPolicy(Qt::ClickFocus);
    resize(1100, 720);
    strip_ = new QWidget(this);
    strip_->setObjectName("menuBar");
    strip_->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(strip_);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    if (system_.displays) {
        // The callback comes on the world's thread: it only queues the refresh.
        std::weak_ptr<int> alive = alive_;
        callback_ = system_.displays->registerReconfigurationCallback(
            [this, alive, &scheduler](platform::DisplayID, std::uint32_t) {
                scheduler.post([this, alive] {
                    if (alive.lock()) refresh();
                });
            });
    }
    refresh();
    if (system_.screenContent) {
        // The simulated Mac's own clock, like its world's thread: not the application's scheduler.
        auto* clock = new QTimer(this);
        clock->setInterval(1000);
        QObject::connect(clock, &QTimer::timeout, this, [this] {
            repaintPictures();
            update();
        });
        clock->start();
    }
}

DeskWindow::~DeskWindow() {
    if (callback_) system_.displays->removeReconfigurationCallback(*callback_);
}

void DeskWindow::repaintPictures() {
    pictures_.clear();
    if (!system_.screenContent) return;
    const double ratio = devicePixelRatioF();
    for (const auto& pane : panes_) {
        if (pane.off || (pane.asleep && pane.mirrorOf == 0)) continue;
        const auto r = scale_.place(pane.frame);
        const auto w = std::int64_t(std::lround(r.width * ratio)),
                   h = std::int64_t(std::lround(r.height * ratio));
        auto picture = system_.screenContent->picture(pane.mirrorOf ? pane.mirrorOf : pane.id, w, h);
        if (!picture) continue;
        QImage image(picture->bytes.data(), int(picture->width), int(picture->height),
                     int(picture->bytesPerRow()), QImage::Format_RGB32);
        pictures_[pane.id] = image.copy(); // the picture's bytes go with it
        pictures_[pane.id].setDevicePixelRatio(ratio);
    }
}

void DeskWindow::setMenuBar(QMenuBar* menuBar) {
    auto* layout = static_cast<QHBoxLayout*>(strip_->layout());
    if (menuBar_) {
        layout->removeWidget(menuBar_);
        menuBar_->deleteLater();
    }
    menuBar_ = menuBar;
    menuBar->setParent(strip_);
    menuBar->setNativeMenuBar(false);
    menuBar->installEventFilter(this);
    layout->insertWidget(0, menuBar);
    menuBar->show();
    layoutChildren();
}

bool DeskWindow::eventFilter(QObject* watched, QEvent* event) {
    // A new text, font or direction changes the menus' widths: the strip is laid out again.
    if (watched == menuBar_) switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
        case QEvent::FontChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::StyleChange:
            QMetaObject::invokeMethod(
                this, [this] { layoutChildren(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    return QWidget::eventFilter(watched, event);
}

void DeskWindow::setStatusItem(QWidget* item) {
    statusItem_ = item;
    item->setParent(strip_);
    strip_->layout()->addWidget(item);
    item->show();
}

void DeskWindow::refresh() {
    panes_ = deskPanes(system_, places_);
    for (const auto& pane : panes_)
        places_[pane.id] = pane;
    layoutChildren();
    repaintPictures();
    update();
}

void DeskWindow::resizeEvent(QResizeEvent*) {
    layoutChildren();
    repaintPictures();
}

void DeskWindow::layoutChildren() {
    scale_ = fitDesk(panes_, width(), height() - kLabelHeight, kMargin);
    const DeskPane* main = nullptr;
    for (const auto& pane : panes_)
        if (pane.main) main = &pane;
    strip_->setVisible(main != nullptr);
    if (menuBar_) menuBar_->setMinimumWidth(menuBarWidth(*menuBar_));
    if (main) {
        QRectF r = toQt(scale_.place(main->frame));
        // A small pane still shows the whole menu bar: the strip may reach past its right edge.
        int width = std::max(qRound(r.width()), strip_->sizeHint().width());
        strip_->setGeometry(QRect(qRound(r.x()), qRound(r.y()), width, kMenuBarHeight));
    }
    for (auto& [window, hosted] : hosted_) {
        const DeskPane* pane = nullptr;
        for (const auto& p : panes_)
            if (p.id == hosted.screen && !p.off) pane = &p;
        window->setVisible(pane != nullptr);
        if (pane) window->setGeometry(toQt(scale_.place(hosted.frame)).toRect());
    }
    stack();
}

void DeskWindow::stack() {
    strip_->raise();
    for (auto& [window, hosted] : hosted_)
        if (hosted.aboveAll) window->raise();
}

void DeskWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = this->palette();
    p.fillRect(rect(), palette.color(QPalette::Window).darker(115));
    std::map<platform::DisplayID, const DeskPane*> byID;
    for (const auto& pane : panes_)
        byID[pane.id] = &pane;
    for (const auto& pane : panes_) {
        QRectF r = toQt(scale_.place(pane.frame));
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        if (pane.off || (pane.asleep && pane.mirrorOf == 0))
            p.fillPath(path, QColor(0x10, 0x10, 0x12));
        else if (auto picture = pictures_.find(pane.id); picture != pictures_.end()) {
            // What the display shows: its wallpaper, menu bar and other applications' windows.
            p.save();
            p.setClipPath(path);
            p.drawImage(r.topLeft(), picture->second);
            p.restore();
        } else {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, QColor(0x3A, 0x5F, 0xA8));
            g.setColorAt(1, QColor(0x7A, 0x45, 0x9E));
            p.fillPath(path, g);
        }
        p.setPen(QPen(pane.main ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid), 2));
        p.drawPath(path);
        // The display's name and mode, and what it mirrors, as plain text under the pane.
        QString text = QString::fromStdString(pane.name);
        if (!pane.mode.empty()) text += "  \u00B7  " + QString::fromStdString(pane.mode);
        if (pane.off) text += "  \u00B7  off";
        if (pane.mirrorOf != 0)
            if (auto source = byID.find(pane.mirrorOf); source != byID.end())
                text += QString("  \u00B7  mirrors ") + QString::fromStdString(source->second->name);
        p.setPen(palette.color(QPalette::WindowText));
        QRectF label(r.left(), r.bottom() + 2, std::max(r.width(), 160.0), kLabelHeight);
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, int(label.width())));
    }
}

void DeskWindow::show(QWidget* window, platform::DisplayID screen, const platform::Rect& frame) {
    host(window, screen, frame, false);
}

void DeskWindow::showAboveAll(QWidget* window, platform::DisplayID screen, const platform::Rect& frame) {
    host(window, screen, frame, true);
}

void DeskWindow::host(QWidget* window, platform::DisplayID screen, const platform::Rect& frame,
                      bool aboveAll) {
    // A window shown again (on another screen, say) keeps its one entry.
    if (!hosted_.contains(window)) {
        if (window->parent() != this) window->setParent(this, Qt::Widget);
        QObject::connect(window, &QObject::destroyed, this, [this, window] { hosted_.erase(window); });
    }
    hosted_[window] = {screen, frame, aboveAll};
    window->raise();
    layoutChildren();
}

void DeskWindow::move(QWidget* window, const platform::Rect& frame) {
    if (auto found = hosted_.find(window); found != hosted_.end()) {
        found->second.frame = frame;
        layoutChildren();
    }
}

void DeskWindow::raise(QWidget* window) {
    if (hosted_.contains(window)) window->raise();
    stack();
}

platform::DisplayID DeskWindow::screenOf(const QWidget* window) const {
    auto found = hosted_.find(const_cast<QWidget*>(window));
    if (found == hosted_.end()) return 0;
    // A window whose display has no pane, or a dark one (the display is off), shows nowhere.
    bool placed =
        std::ranges::any_of(panes_, [&](const auto& p) { return p.id == found->second.screen && !p.off; });
    return placed ? found->second.screen : 0;
}

void DeskWindow::close(QWidget* window) {
    if (hosted_.erase(window)) {
        QObject::disconnect(window, &QObject::destroyed, this, nullptr);
        window->hide();
        window->setParent(nullptr);
    }
}

} // namespace veluna
