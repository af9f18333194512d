/*
 * Draws a live preview's frames in a Qt widget and wraps that widget as a PreviewWindow the
 * preview can own. The renderer's callback makes the panel take the waiting frame and repaint,
 * while a resize sends the view's device-pixel size back to the renderer for later frames. Closing
 * starts in the panel, which only calls its will-close handler; the owner answers by destroying
 * the HostedPreviewWindow, which unhooks the handler, closes the panel in the host and has it
 * deleted later.
 */
#include "app/ui/preview/PreviewPanel.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "app/ui/SharedViews.h"
#include "app/ui/SymbolIcon.h"

namespace veluna::preview {

PreviewPanel::PreviewPanel(bool fullScreen, std::shared_ptr<PreviewRenderer> renderer, QWidget* parent)
    : QWidget(parent), fullScreen_(fullScreen), renderer_(std::move(renderer)) {
    setObjectName("previewPanel");
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so painting must cover the whole panel: paintEvent fills
    // the view and the title bar fills itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!fullScreen_) {
        titleBar_ = new QWidget(this);
        titleBar_->setObjectName("previewTitleBar");
        titleBar_->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(titleBar_);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(4);
        close_ = new QToolButton(titleBar_);
        close_->setObjectName("previewClose");
        close_->setAutoRaise(true);
        // The button takes no focus, so the panel keeps it and Escape still arrives in
        // keyPressEvent.
        close_->setFocusPolicy(Qt::NoFocus);
        close_->setIcon(symbolIcon("xmark.circle.fill", QPalette::WindowText, 16));
        QObject::connect(close_, &QToolButton::clicked, this, [this] { cancelOperation(); });
        title_ = new QLabel(titleBar_);
        title_->setObjectName("previewTitle");
        title_->setTextFormat(Qt::PlainText); // a display's name is outside text
        title_->setAlignment(Qt::AlignCenter);
        row->addWidget(close_);
        row->addWidget(title_, 1);
        row->addSpacing(4);
    }
    renderer_->setFrameArrived([this] { showFrame(); });
}

PreviewPanel::~PreviewPanel() {
    // The output shares the renderer and can outlive the panel, so the callback with its bare
    // `this` is removed here.
    renderer_->setFrameArrived(nullptr);
}

void PreviewPanel::setTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
    elideTitle();
}

void PreviewPanel::setPointWidth(double points) {
    pointWidth_ = points;
    // The handler ignores its event, so null is fine; the call recomputes the bar's height, the
    // title and the renderer's target for the new scale.
    resizeEvent(nullptr);
}

int PreviewPanel::titleBarHeight() const {
    const double scale = pointWidth_ > 0 ? width() / pointWidth_ : 1;
    // A 400-point window drawn 300 pixels wide has scale 0.75, and 16.5 rounds to a 17-pixel bar;
    // at 200 wide, 11 is raised to 12.
    return std::clamp(int(std::lround(kTitleBarPoints * scale)), 12, int(kTitleBarPoints));
}

void PreviewPanel::elideTitle() {
    if (!title_) return;
    QFont font = title_->font();
    font.setPixelSize(std::max(8, titleBarHeight() * 6 / 10));
    title_->setFont(font);
    // Leaves a square of the bar's height on either side plus 8: a 400-wide bar 22 high has 348
    // for the text.
    const int room = std::max(0, titleBar_->width() - 2 * titleBarHeight() - 8);
    title_->setText(QFontMetrics(font).elidedText(windowTitle(), Qt::ElideRight, room));
    title_->setToolTip(plainToolTip(windowTitle()));
}

QString PreviewPanel::title() const {
    return windowTitle();
}

void PreviewPanel::cancelOperation() {
    // Calls a copy, because the handler can destroy the window wrapper, which sets willClose_ to
    // null while the call is still running.
    if (auto willClose = willClose_) willClose();
}

void PreviewPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return cancelOperation();
    QWidget::keyPressEvent(event);
}

QRect PreviewPanel::viewRect() const {
    return titleBar_ ? rect().adjusted(0, titleBarHeight(), 0, 0) : rect();
}

void PreviewPanel::resizeEvent(QResizeEvent*) {
    if (titleBar_) {
        const int h = titleBarHeight();
        titleBar_->setGeometry(0, 0, width(), h);
        close_->setFixedSize(h - 4, h - 4);
        close_->setIconSize(QSize(h - 6, h - 6));
        elideTitle();
    }
    // Frames are decoded off the main thread at the size they are shown.
    renderer_->setTarget(viewRect().size() * devicePixelRatioF());
}

void PreviewPanel::showFrame() {
    if (auto frame = renderer_->takeFrame()) {
        frame_ = std::move(*frame);
        frame_.setDevicePixelRatio(devicePixelRatioF());
        update(viewRect());
    }
}

void PreviewPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect view = viewRect();
    p.fillRect(view, Qt::black);
    if (frame_.isNull()) return;
    // Already fitted with its proportions kept: centred, black bars around it.
    const QSizeF size = frame_.deviceIndependentSize();
    // A frame 225 high in a view 238 high starts 6.5 below the view's top.
    const QPointF at(view.x() + (view.width() - size.width()) / 2,
                     view.y() + (view.height() - size.height()) / 2);
    p.drawImage(at, frame_);
}

namespace {

class HostedPreviewWindow final : public PreviewWindow {
public:
    HostedPreviewWindow(ScreenHost& host, QPointer<PreviewPanel>& current, PreviewPanel* panel,
                        const platform::Rect& frame)
        : host_(host), current_(current), panel_(panel), frame_(frame) {}
    ~HostedPreviewWindow() override {
        // A later open may already have put its own panel here, so only this window's entry is
        // cleared.
        if (current_ == panel_) current_ = nullptr;
        if (!panel_) return;
        // Unhooked before the host closes the panel, so this closing cannot call the owner back.
        panel_->setWillClose(nullptr);
        host_.close(panel_);
        // It may be closing from its own key or click handler.
        panel_->deleteLater();
    }
    void setTitle(const std::string& title) override {
        if (panel_) panel_->setTitle(title);
    }
    platform::Rect frame() const override { return frame_; }
    void setFrame(const platform::Rect& frame) override {
        frame_ = frame;
        if (!panel_) return;
        host_.move(panel_, frame);
        panel_->update();
    }

private:
    ScreenHost& host_;
    QPointer<PreviewPanel>& current_;
    QPointer<PreviewPanel> panel_;
    platform::Rect frame_;
};

} // namespace

std::unique_ptr<PreviewWindow> DeskPreviewWindows::open(const PreviewWindowRequest& request,
                                                        std::function<void()> willClose) {
    auto* panel = new PreviewPanel(request.fullScreen, request.renderer);
    panel->setWillClose(std::move(willClose));
    panel->setPointWidth(request.frame.width);
    panel->resize(qMax(1, qRound(request.frame.width)), qMax(1, qRound(request.frame.height)));
    if (request.fullScreen)
        host_.showAboveAll(panel, request.screen, request.frame);
    else
        host_.show(panel, request.screen, request.frame);
    panel->show();
    host_.raise(panel);
    // Key and in front, with the application active, so Escape reaches it.
    QWidget* top = panel->window();
    top->raise();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    panel->setFocus(Qt::ActiveWindowFocusReason);
    current_ = panel;
    // The window keeps a reference to current_, so this object must outlive it.
    return std::make_unique<HostedPreviewWindow>(host_, current_, panel, request.frame);
}

} // namespace veluna::preview
