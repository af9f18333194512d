#pragma once
// The live preview's window. Floating (and grayscale): a small utility window with a title bar and
// a close button; full screen: borderless. Either way it can take the keyboard, and Escape closes
// it as its close button does. Its content is the picture the renderer hands it, fitted with
// black bars; the main thread only draws the frame, already decoded at the view's size.
//
// On the simulated Mac it lives in its display's pane on the desk (`DeskPreviewWindows`, through
// `ScreenHost`); a full-screen one covers the pane, menu bar included.

#include <functional>
#include <memory>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "app/desk/ScreenHost.h"
#include "app/ui/preview/ScreenPreview.h"

class QLabel;
class QToolButton;

namespace veluna::preview {

class PreviewPanel final : public QWidget {
public:
    static constexpr double kTitleBarPoints = 22; // a utility window's title bar

    PreviewPanel(bool fullScreen, std::shared_ptr<PreviewRenderer> renderer, QWidget* parent = nullptr);
    ~PreviewPanel() override;

    void setTitle(const std::string& title);
    // The window's width in points, so that its title bar keeps its size in points when the
    // desk shows it scaled.
    void setPointWidth(double points);
    QString title() const;
    // What closing it (close button, Escape) tells its owner; empty: nobody.
    void setWillClose(std::function<void()> willClose) { willClose_ = std::move(willClose); }
    // The frame shown now (null before the first).
    const QImage& frame() const { return frame_; }
    bool fullScreen() const { return fullScreen_; }

    // The cancel operation: the window closes.
    void cancelOperation();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect viewRect() const;
    int titleBarHeight() const;
    void elideTitle();
    void showFrame();

    const bool fullScreen_;
    std::shared_ptr<PreviewRenderer> renderer_;
    std::function<void()> willClose_;
    QWidget* titleBar_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QImage frame_;
    double pointWidth_ = 0;
};

// Preview windows in their display's pane on the desk.
class DeskPreviewWindows final : public PreviewWindows {
public:
    explicit DeskPreviewWindows(ScreenHost& host) : host_(host) {}
    std::unique_ptr<PreviewWindow> open(const PreviewWindowRequest& request,
                                        std::function<void()> willClose) override;
    // The panel shown now, if any (for tests and pictures).
    PreviewPanel* current() const { return current_; }

private:
    ScreenHost& host_;
    QPointer<PreviewPanel> current_;
};

} // namespace veluna::preview
