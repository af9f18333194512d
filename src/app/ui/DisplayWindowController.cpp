/*
 * Builds the console window and the popover on one shared model and decides which of the two is on
 * screen. Presenting the popover stores a fresh token, places and shows the popover, and schedules
 * a check that either finds it visible, presents it again or falls back to the console window.
 * However the popover gets hidden, its hide event clears the token, the anchor and the watched
 * widgets, so code that hides it and goes on presenting must store the token afterwards. The
 * reported content height and the status item's position meet in one placement step, which limits
 * the height first, then sizes, then positions.
 */
#include "app/ui/DisplayWindowController.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/StatusItem.h"
#include "app/ui/console/ConsoleContent.h"
#include "app/ui/console/ScreenMarker.h"
#include "app/ui/console/WorkspaceMenu.h"
#include "app/ui/editors/ConsoleSheets.h"
#include "app/ui/palette/QuickPalette.h"
#include "app/ui/popover/CompactDashboard.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
// The console window: closing only hides it; every move and resize is remembered, and a resize
// from outside (the window system's own) is held to the minimum size like one of ours.
class ConsoleFrame : public QWidget {
public:
    // Each may be empty: events can arrive before the constructor assigns them, and the destructor
    // empties them again.
    std::function<void()> closing, moved, resized;

protected:
    void closeEvent(QCloseEvent* event) override {
        // An ignored close event leaves the window as it is, so the hiding has to be done by hand.
        event->ignore();
        hide();
        if (closing) closing();
    }
    void moveEvent(QMoveEvent*) override {
        if (moved) moved();
    }
    void resizeEvent(QResizeEvent*) override {
        // The size correction runs before the save, so the geometry written is the corrected one.
        if (resized) resized();
        if (moved) moved();
    }
};

// The popover: a popup window, so that a click elsewhere or Esc closes it.
class PopoverFrame : public QWidget {
public:
    PopoverFrame() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {}
    std::function<void()> closing;

protected:
    // A hide event comes for every way the popup goes away, including Qt closing it itself, so the
    // cleanup hangs here and not on the callers.
    void hideEvent(QHideEvent*) override {
        if (closing) closing();
    }
};

// The waits after attempts 0, 1 and 2. Attempt 3 has no entry and is checked with a zero delay, so
// a popover that never appears gives way to the window after about half a second.
constexpr Duration kCheckDelays[] = {seconds(0.06), seconds(0.14), seconds(0.3)};
} // namespace

// Tells its owner whenever a watched widget moves or is resized, or is shown again.
class AnchorWatch : public QObject {
public:
    std::function<void()> moved;
    // Watches `widget` and every widget it sits in, since any of them moving moves it.
    void watch(QWidget* widget) {
        // The old chain is released first; an ancestor may have been destroyed since, which is why
        // the pointers are guarded. Watching null only releases.
        for (auto& watched : watched_)
            if (watched) watched->removeEventFilter(this);
        watched_.clear();
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            w->installEventFilter(this);
            watched_.emplace_back(w);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            if (moved) moved();
            break;
        default:
            break;
        }
        // Returning false lets the watched widget handle the event as usual.
        return false;
    }

private:
    std::vector<QPointer<QWidget>> watched_;
};

// QRect's right() and bottom() are the last pixel inside, hence the + 1. An item at x 100, 24
// wide, has right() 123; right to left, a popover 370 wide starts at 124 - 370 = -246 and is then
// slid to 0 on an area that begins there. The inner max keeps the clamp's bounds in order when the
// popover is wider than the area.
QRect popoverFrame(const QRect& button, const QSize& size, const QRect& area, bool rightToLeft) {
    QRect frame(QPoint(rightToLeft ? button.right() + 1 - size.width() : button.left(), button.bottom() + 1),
                size);
    int roomBelow = area.bottom() - button.bottom();
    int roomAbove = button.top() - area.top();
    // It flips only when the other side is really roomier. With too little room on both sides and
    // more of it below, it stays below.
    if (size.height() > roomBelow && roomAbove > roomBelow) frame.moveBottom(button.top() - 1);
    // Sideways it slides to stay on the screen; a popover taller than the room only runs out at
    // the far end, never back over its item.
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    return frame;
}

double popoverHeightLimit(const QRect& button, const QRect& area) {
    double limit = 600;
    // An area 600 high gives 520, one of 680 or more leaves the 600.
    if (area.height() - 80 < limit) limit = area.height() - 80;
    int room = std::max(area.bottom() - button.bottom(), button.top() - area.top());
    // With rows 0 to 799 and an item on rows 300 to 323, there are 476 rows below and 300 above,
    // so the limit is 476. An item outside the area does not restrict it.
    if (area.intersects(button) && room < limit) limit = room;
    // A tiny area could make the limit zero or negative, which is no usable height.
    return std::max(1.0, limit);
}

DisplayWindowController::DisplayWindowController(Defaults& defaults, QSettings& settings,
                                                 Scheduler& scheduler, ConsoleOutlets outlets)
    : model_(defaults, std::move(outlets.action), std::move(outlets.workspace)), settings_(settings),
      scheduler_(scheduler) {
    auto* frame = new ConsoleFrame;
    window_ = frame;
    window_->setObjectName("consoleWindow");
    window_->setWindowTitle("Veluna");
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new ConsoleContent(model_, window_);
    layout->addWidget(content_);
    // The identity and menu-bar style sheets, shown on this window while the model asks for them.
    new ConsoleSheets(model_, window_);
    // A mode entry preselects its mode on the Display Modes page.
    palette_ = new PaletteOverlay(
        model_,
        [this] {
            return quickActionCommands(model_, [this](const FavoriteMode& mode) { content_->choose(mode); });
        },
        window_);
    window_->setMinimumSize(minimumContentSize);
    window_->resize(contentSize);
    LanguageEnvironment::current().apply(window_);

    restoring_ = true;
    QByteArray saved = settings_.value(autosaveName).toByteArray();
    // Empty or rejected geometry falls through to centring. Accepted geometry may still be below
    // the minimum, so it is checked at once.
    if (!saved.isEmpty() && window_->restoreGeometry(saved)) {
        enforceMinimumFrame();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // On a 1920 by 1080 area the centre is (959, 539), which puts the corner at (479, 149).
        window_->move(area.center() - QPoint(contentSize.width() / 2, contentSize.height() / 2));
    }
    restoring_ = false;
    // The callbacks are assigned only now, so the events of restoring do not write the frame back.
    frame->closing = [this] { model_.setPalette(false); };
    frame->moved = [this] {
        if (!restoring_) saveFrame();
    };
    frame->resized = [this] {
        if (!restoring_) enforceMinimumFrame();
    };

    auto* popover = new PopoverFrame;
    popover_ = popover;
    popover_->setObjectName("popover");
    auto* popoverLayout = new QVBoxLayout(popover_);
    popoverLayout->setContentsMargins(0, 0, 0, 0);
    // The dashboard scrolls its own list under a fixed header.
    compact_ = new CompactDashboard(
        model_, [this](double height) { compactHeightReported(height); }, popover_);
    popoverLayout->addWidget(compact_);
    LanguageEnvironment::current().apply(popover_);
    popover->closing = [this] { popoverWillClose(); };
    // The popover owns the watch, so deleting the popover deletes it too.
    anchorWatch_ = new AnchorWatch;
    anchorWatch_->setParent(popover_);
    anchorWatch_->moved = [this] { placePopover(); };
    // Gives the popover a size before its first showing: the limit itself as long as no content
    // height has been reported.
    applyHeightRule();
}

DisplayWindowController::~DisplayWindowController() {
    // Closing and hiding while the windows go is no news for the model.
    static_cast<ConsoleFrame*>(window_)->closing = nullptr;
    static_cast<ConsoleFrame*>(window_)->moved = nullptr;
    static_cast<ConsoleFrame*>(window_)->resized = nullptr;
    anchorWatch_->moved = nullptr;
    static_cast<PopoverFrame*>(popover_)->closing = nullptr;
    marker_.reset();
    // The windows go here in the body, while `model_`, on which their contents were built, still
    // exists; members are destroyed after it.
    delete popover_;
    delete window_;
}

void DisplayWindowController::saveFrame() {
    settings_.setValue(autosaveName, window_->saveGeometry());
}

void DisplayWindowController::enforceMinimumFrame() {
    // Resizing would disturb a full-screen window, whose size is the screen's.
    if (window_->isFullScreen()) return;
    // Each dimension grows on its own: 700 by 600 becomes 750 by 600. The resize may come back
    // here through the resize event, finds the size already right and stops.
    QSize size = window_->size().expandedTo(minimumContentSize);
    if (size == window_->size()) return;
    QPoint topLeft = window_->pos();
    window_->resize(size);
    window_->move(topLeft);
}

void DisplayWindowController::show() {
    // Clearing the token by hand matters when the popover is already hidden, since no hide event
    // then does it, and a pending check would present it again.
    presentation_.reset();
    closePopover();
    LanguageEnvironment::current().apply(window_);
    window_->show();
    // Showing a minimized window does not restore it, so the flag is removed separately.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
}

// Qt's visible flag is not enough here: a fully transparent popover, or one lying outside all
// screens, counts as not presented and gets retried.
bool DisplayWindowController::popoverVisible() const {
    if (!popover_->isVisible() || popover_->windowOpacity() <= 0) return false;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(popover_->frameGeometry())) return true;
    return false;
}

void DisplayWindowController::closePopover() {
    // Nothing is cleared when the popover is already hidden, because no hide event follows.
    if (popover_->isVisible()) popover_->hide();
}

void DisplayWindowController::popoverWillClose() {
    presentation_.reset();
    anchor_.clear();
    if (anchorWatch_) anchorWatch_->watch(nullptr);
}

bool DisplayWindowController::togglePopover(QWidget* button) {
    // One simulated screen carries every status item, so the popover is always on the clicked one.
    if (popoverVisible()) {
        closePopover();
        return false;
    }
    // It may be shown yet not count as visible. It is hidden before the new token is stored, as
    // hiding clears the token.
    closePopover();
    QUuid token = QUuid::createUuid();
    presentation_ = token;
    presentPopover(button, token, 0);
    // True means a presentation has begun; later checks may still end with the console window.
    return true;
}

void DisplayWindowController::presentPopover(QPointer<QWidget> button, QUuid token, int attempt) {
    // A newer click or a cleared token makes this attempt stale.
    if (presentation_ != token) return;
    if (button && button->window()->isVisible() && !button->visibleRegion().isEmpty() &&
        !button->rect().isEmpty()) {
        // Placement replaces this with the screen's limit, but leaves it alone when the item has
        // no screen.
        compactHeightLimit_ = 600;
        LanguageEnvironment::current().apply(popover_);
        // The limit and height for the item's screen first, then the place that height needs;
        // again whenever the height changes or the item moves.
        anchor_ = button.data();
        placePopover();
        popover_->show();
        anchorWatch_->watch(button);
    }
    // An item that could not be shown yet still gets its check, so the next attempt can find it
    // ready.
    Duration delay = attempt < 3 ? kCheckDelays[attempt] : Duration{};
    // The guarded pointer covers a controller destroyed during the delay.
    scheduler_.after(delay, [self = QPointer(this), button, token, attempt] {
        if (!self) return;
        self->checkPresentation(button, token, attempt);
    });
}

void DisplayWindowController::checkPresentation(QPointer<QWidget> button, QUuid token, int attempt) {
    if (presentation_ != token || popoverVisible()) return;
    closePopover();
    presentation_ = token; // closing cleared it
    // A status item deleted meanwhile ends the retries early, since there is nothing left to
    // anchor to.
    if (attempt < 3 && button)
        presentPopover(button, token, attempt + 1);
    else
        show();
}

void DisplayWindowController::compactHeightReported(double height) {
    compactContentHeight_ = height > 0 ? height : 1;
    applyHeightRule();
}

QSize DisplayWindowController::popoverSize() const {
    // With a limit of 520, content of 431.6 gives 432 and content of 900 gives 520 and scrolls.
    double height = std::min(compactHeightLimit_, compactContentHeight_.value_or(compactHeightLimit_));
    return QSize(int(popoverWidth), std::max(1, int(std::lround(height))));
}

void DisplayWindowController::applyHeightRule() {
    // A new height can also change the side the popover fits on, so an anchored one is placed
    // again and not just resized.
    if (anchor_) {
        placePopover();
        return;
    }
    if (popover_->size() != popoverSize()) popover_->setFixedSize(popoverSize());
}

void DisplayWindowController::placePopover() {
    if (!anchor_) return;
    QRect item(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    QScreen* screen = anchor_->screen();
    // Without a screen, a huge area starting at the item's corner leaves room below and none
    // above, so the popover goes under the item.
    QRect area = screen ? screen->availableGeometry() : QRect(item.topLeft(), QSize(1 << 20, 1 << 20));
    // The limit must be set before popoverSize() reads it, and the size before the frame is worked
    // out from it.
    if (screen) compactHeightLimit_ = popoverHeightLimit(item, area);
    if (popover_->size() != popoverSize()) popover_->setFixedSize(popoverSize());
    QRect frame = popoverFrame(item, popover_->size(), area, popover_->layoutDirection() == Qt::RightToLeft);
    if (popover_->pos() != frame.topLeft()) popover_->move(frame.topLeft());
    // Without a window manager nothing keeps a popup above the windows it now overlaps; a menu
    // open from the popover stays above it.
    if (popover_->isVisible() && QApplication::activePopupWidget() == popover_) popover_->raise();
}

void DisplayWindowController::showToolsMenu(QWidget* button) {
    presentation_.reset();
    closePopover();
    // A missing button still closes the popover, but opens no menu.
    if (!button) return;
    auto* menu = new QMenu(button);
    menu->setObjectName("toolsMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    LanguageEnvironment::current().apply(menu);
    fillMenu(menu, model_.tools());
    // Any widget may be passed; only a status item has a highlight, which lasts until the menu is
    // about to hide.
    auto* item = dynamic_cast<StatusItemButton*>(button);
    if (item) item->setHighlighted(true);
    QPointer<StatusItemButton> highlighted = item;
    QObject::connect(menu, &QMenu::aboutToHide, [highlighted] {
        if (highlighted) highlighted->setHighlighted(false);
    });
    bool rtl = menu->layoutDirection() == Qt::RightToLeft;
    // Opens at the item's lower leading corner, the right one in right to left.
    menu->popup(button->mapToGlobal(QPoint(rtl ? button->width() : 0, button->height())));
}

void DisplayWindowController::addNavigation(QMenu* menu) {
    QAction* quick = menu->addAction(menuText(L("快速操作…")));
    quick->setShortcut(QKeySequence("Ctrl+K"));
    quick->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(quick, &QAction::triggered, this, [this] { quickActions(); });
    menu->addSeparator();
    // Tags 0 to 4 get Ctrl+1 to Ctrl+5; openPage() accepts the same range, so the two change
    // together.
    for (int tag = 0; tag < 5; ++tag) {
        QAction* page = menu->addAction(menuText(L(rawValue(ConsolePage(tag)))));
        page->setShortcut(QKeySequence(QString("Ctrl+%1").arg(tag + 1)));
        page->setShortcutContext(Qt::ApplicationShortcut);
        page->setData(tag);
        QObject::connect(page, &QAction::triggered, this, [this, tag] { openPage(tag); });
    }
}

void DisplayWindowController::installMarker(ScreenHost& host, const platform::Screens* screens) {
    marker_ = std::make_unique<ScreenMarker>(host, scheduler_);
    // Without screens the marker exists, but the model gets no handlers. The raw pointer is
    // captured below, so `screens` must outlive their use.
    if (!screens) return;
    model_.setMarker({
        .hasScreen =
            [screens](const DisplayWindow::Panel& panel) { return panel.screen(*screens).has_value(); },
        .show =
            [this, screens](const DisplayWindow::Panel& panel, const DisplayIdentity& identity,
                            const std::string& original) {
                if (auto screen = panel.screen(*screens)) marker_->show(*screen, identity, original);
            },
    });
}

void DisplayWindowController::quickActions() {
    // A pending confirmation must be answered first, so the palette does not open over it.
    if (model_.confirmation()) return;
    show();
    model_.setPalette(!model_.palette());
}

void DisplayWindowController::openPage(int tag) {
    if (tag < 0 || tag > 4) return;
    model_.setPalette(false);
    model_.setPage(ConsolePage(tag));
    show();
}

void DisplayWindowController::setModeConfirmation(
    const std::optional<DisplayWindow::ModeConfirmation>& confirmation) {
    // The palette and both editors make way for a question, even when the same one is set again.
    // Clearing the confirmation leaves them alone.
    if (confirmation) {
        model_.setPalette(false);
        model_.setEditingMenu(false);
        model_.setEditingDisplay(std::nullopt);
    }
    if (confirmation == model_.confirmation()) return;
    model_.setConfirmation(confirmation);
}

void DisplayWindowController::revealModeConfirmation() {
    // A console already showing without the popover is not raised, so it does not take the focus
    // again.
    if (popover_->isVisible() || !window_->isVisible() || window_->isMinimized()) show();
}

void DisplayWindowController::publish(const State& state) {
    model_.publish([&] {
        model_.setVolume(state.volume);
        model_.setPreview(state.preview);
        model_.setCreating(state.creating);
        model_.setLogin(state.login);
        model_.setColors(state.colors);
        model_.setNotice(state.notice);
    });
}

void DisplayWindowController::chooseFile(
    const std::string& title, const std::vector<std::string>& extensions,
    std::function<void(std::optional<std::filesystem::path>)> completion) {
    QStringList patterns;
    // "png" and "jpg" become "*.png *.jpg" in the filter.
    for (const auto& extension : extensions)
        patterns << "*." + QString::fromStdString(extension);
    // A window-modal sheet that does not block: the answer comes back through the signals.
    auto* dialog = new QFileDialog(window_, QString::fromStdString(title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(patterns.join(' '));
    LanguageEnvironment::current().apply(dialog);
    // Both handlers share one completion, and whichever signal comes first takes it. A choice is
    // therefore delivered only if fileSelected precedes finished; a cancelled dialog sends just
    // finished and yields no path.
    auto done =
        std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [done](const QString& file) {
        if (!*done) return;
        // Emptied before it runs, so a signal arriving during the call cannot run it twice.
        auto run = std::exchange(*done, nullptr);
        run(std::filesystem::path(file.toStdString()));
    });
    QObject::connect(dialog, &QDialog::finished, this, [done](int) {
        if (!*done) return;
        auto run = std::exchange(*done, nullptr);
        run(std::nullopt);
    });
    dialog->open();
}

} // namespace veluna
