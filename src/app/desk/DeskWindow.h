#pragma once
// The simulated Mac's presentation: one window that draws every online display as a pane at its
// place in the arrangement, follows every reconfiguration event and carries, on the main display's
// pane, the menu bar with the application menu and the status item.

#include <map>
#include <memory>
#include <optional>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "app/desk/DeskLayout.h"
#include "app/desk/ScreenHost.h"
#include "veluna/platform/Platform.h"
#include "veluna/platform/Scheduler.h"

#include <QMenuBar>

namespace veluna {

class DeskWindow : public QWidget, public ScreenHost {
public:
    DeskWindow(const platform::Platform& system, Scheduler& scheduler, QWidget* parent = nullptr);
    ~DeskWindow() override;

    // Reads the displays afresh and lays out the panes (every reconfiguration event queues this).
    void refresh();
    const std::vector<DeskPane>& panes() const { return panes_; }
    // How global points map into the window.
    const DeskScale& scale() const { return scale_; }

    // The strip at the top of the main display's pane: the menu bar's place.
    QWidget* menuBarStrip() const { return strip_; }
    void setMenuBar(QMenuBar* menuBar);
    void setStatusItem(QWidget* item);

    // ScreenHost
    void show(QWidget* window, platform::DisplayID screen, const platform::Rect& frame) override;
    void showAboveAll(QWidget* window, platform::DisplayID screen, const platform::Rect& frame) override;
    void move(QWidget* window, const platform::Rect& frame) override;
    void raise(QWidget* window) override;
    void close(QWidget* window) override;
    platform::DisplayID screenOf(const QWidget* window) const override;
    using QWidget::close;
    using QWidget::move;
    using QWidget::raise;
    using QWidget::show;

    static constexpr int kMenuBarHeight = 26;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutChildren();
    // Draws again what each display shows (the system's pictures, when it offers them).
    void repaintPictures();
    void host(QWidget* window, platform::DisplayID screen, const platform::Rect& frame, bool aboveAll);
    // The menu bar over the windows, and the windows above everything over it.
    void stack();

    const platform::Platform& system_;
    Scheduler& scheduler_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::optional<platform::CallbackToken> callback_;
    std::vector<DeskPane> panes_;
    DeskPlaces places_;
    DeskScale scale_;
    QWidget* strip_ = nullptr;
    QPointer<QMenuBar> menuBar_;
    QPointer<QWidget> statusItem_;
    struct Hosted {
        platform::DisplayID screen = 0;
        platform::Rect frame;
        bool aboveAll = false;
    };
    std::map<QWidget*, Hosted> hosted_;
    std::map<platform::DisplayID, QImage> pictures_; // at each pane's size, device pixels
};

} // namespace veluna
