#include "app/ui/check/ScreenCheckWindow.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/console/PatternGeometry.h"
#include "app/ui/check/PatternImage.h"

namespace veluna {

namespace {
platform::Rect toPlatform(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}
} // namespace

ScreenCheckWindow::ScreenCheckWindow(ScreenHost& host, const platform::Platform& system, Scheduler& scheduler)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), host_(host),
      system_(system) {
    setObjectName("screenCheck");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // the cursor comes back with the first move
    image_ = new PatternImage(pattern_, this);
    image_->setObjectName("pattern");
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (system_.displays) {
        // Comes on the world's thread, for a change by any process: the test ends on the main one.
        std::weak_ptr<int> alive = alive_;
        callback_ = system_.displays->registerReconfigurationCallback(
            [this, alive, &scheduler](platform::DisplayID, std::uint32_t) {
                scheduler.post([this, alive] {
                    if (alive.lock()) endTest();
                });
            });
    }
}

ScreenCheckWindow::~ScreenCheckWindow() {
    alive_.reset();
    if (callback_) system_.displays->removeReconfigurationCallback(*callback_);
    host_.close(this);
}

void ScreenCheckWindow::run(DisplayID screen, const Rect& frame, CheckPattern pattern) {
    placing_ = true;
    frame_ = frame;
    pattern_ = pattern;
    image_->setPattern(pattern);
    image_->setPointSize(QSizeF(frame.width(), frame.height()));
    resize(qMax(1, qRound(frame.width())), qMax(1, qRound(frame.height())));
    host_.showAboveAll(this, screen, toPlatform(frame));
    show();
    host_.raise(this);
    hideCursor();
    running_ = true;
    // The application comes forward, so that the window is key even when another application or
    // window was active: without it the keys would go elsewhere and nothing would end the test.
    QWidget* top = window();
    top->raise();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    setFocus(Qt::ActiveWindowFocusReason);
    placing_ = false;
}

void ScreenCheckWindow::endTest() {
    if (!running_) return;
    running_ = false;
    showCursor();
    // Hidden and kept for the next test.
    host_.close(this);
    hide();
}

void ScreenCheckWindow::advance(int step) {
    pattern_ = advanced(pattern_, step);
    image_->setPattern(pattern_);
    hideCursor();
}

void ScreenCheckWindow::hideCursor() {
    cursorHidden_ = true;
    hiddenAt_ = QCursor::pos();
    setCursor(Qt::BlankCursor);
}

void ScreenCheckWindow::showCursor() {
    cursorHidden_ = false;
    unsetCursor();
}

void ScreenCheckWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) return advance(+1);
    if (event->button() == Qt::RightButton) return endTest(); // not passed on
    QWidget::mousePressEvent(event);
}

void ScreenCheckWindow::mouseMoveEvent(QMouseEvent* event) {
    // A window appearing under a still pointer may be told of a move to where the pointer already
    // is: only a real move shows the cursor.
    if (cursorHidden_ && event->globalPosition().toPoint() != hiddenAt_) showCursor();
    QWidget::mouseMoveEvent(event);
}

void ScreenCheckWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return advance(+1);
    case Qt::Key_Left:
    case Qt::Key_Up:
        return advance(-1);
    case Qt::Key_Escape:
        return endTest();
    default:
        QWidget::keyPressEvent(event);
    }
}

void ScreenCheckWindow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Another window became key (a click elsewhere, another application): the test ends.
    if (!placing_ && isVisible()) endTest();
}

void ScreenCheckWindow::resizeEvent(QResizeEvent*) {
    image_->setGeometry(rect());
}

} // namespace veluna
