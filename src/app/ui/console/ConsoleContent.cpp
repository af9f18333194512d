/*
 * Builds the console's sidebar and detail area once, then brings them in line with the model on
 * each publish that touches more than the scene fields. refresh() works in a fixed order: the
 * change rules may drop the picked mode, the sidebar follows, rebuildPage() replaces the page if
 * its key no longer fits, and the current panel then goes to the views on it. choose() takes a
 * pick from the catalogue and clears it for the selection bar, and it too ends in refresh().
 * makePage() leaves the views it makes in members, which refresh() tests before use.
 */
#include "app/ui/console/ConsoleContent.h"

#include "app/ui/levels/DisplayControls.h"
#include "app/ui/modes/ModeBrowser.h"
#include "app/ui/scenes/LightingScenesPage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/console/DashboardFacts.h"
#include "app/ui/SharedViews.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/check/ScreenCheckDesk.h"
#include "app/ui/console/ConsoleSidebar.h"
#include "app/ui/console/DisplayHeader.h"
#include "app/ui/console/SelectionBar.h"
#include "app/ui/popover/ConfirmationBar.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
// In pixels. The width limit leaves out the padding, so a page stops growing once the viewport is
// 900 + 2 * 24 = 948 wide.
constexpr int kPageMaxWidth = 900;
constexpr int kPagePadding = 24;
constexpr int kPageSpacing = 19;

// A symbol, a title and a description, centred: what shows where there is nothing else.
QWidget* unavailable(const char* symbol, QLabel*& title, QLabel*& text, QWidget* parent) {
    // Both labels go back through the references without text; the box owns them, so the caller's
    // pointers last as long as the returned widget.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);
    // This stretch and its twin under the text share the spare height, which keeps the group in
    // the middle.
    column->addStretch(1);
    column->addWidget(new SymbolLabel(symbol, QPalette::PlaceholderText, 40, box), 0, Qt::AlignCenter);
    title = plainLabel({}, box);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPixelSize(17);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    column->addWidget(title);
    text = plainLabel({}, box);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

// A page whose own view is still to come: its title and the display it is for, re-read on every
// publish (refreshPendingPage).
QWidget* pendingPage(ConsolePage page, const DisplayWindow::Panel* panel, QWidget* parent) {
    auto* card = new Card(parent);
    // The object names are the link to refreshPendingPage(), which finds the card and its labels
    // by them; a label under another name would stay blank.
    card->setObjectName("pagePlaceholder");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    auto* title = new SectionTitle({}, std::string(symbol(page)), card);
    title->setObjectName("pageTitle");
    column->addWidget(title);
    if (panel) {
        auto* details = plainLabel({}, card);
        details->setObjectName("pageDetails");
        details->setForegroundRole(QPalette::PlaceholderText);
        details->setWordWrap(true);
        column->addWidget(details);
    }
    return card;
}

void refreshPendingPage(QWidget* pageStack, ConsolePage page, const DisplayWindow::Panel& panel) {
    // The search covers all levels below the page. A page without the card, or no page at all,
    // ends the work here.
    auto* card = pageStack ? pageStack->findChild<QWidget*>("pagePlaceholder") : nullptr;
    if (!card) return;
    if (auto* title = dynamic_cast<SectionTitle*>(card->findChild<QWidget*>("pageTitle")))
        title->setTitle(L(rawValue(page)));
    if (auto* details = card->findChild<QLabel*>("pageDetails"))
        details->setText(QString::fromStdString(panel.name + " \u00B7 " + panel.status()));
}
} // namespace

ConsoleContent::ConsoleContent(DisplaySelection& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("console");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new ConsoleSidebar(model_, this);
    row->addWidget(sidebar_);
    row->addWidget(divider(this, Qt::Vertical));

    auto* detail = new QWidget(this);
    detail->setObjectName("pageHost");
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // empty_ and scroll_ have the same stretch; refresh() shows one of the two, and that one gets
    // the height.
    empty_ = unavailable("display", emptyTitle_, emptyText_, detail);
    empty_->setObjectName("noDisplays");
    column->addWidget(empty_, 1);
    scroll_ = new QScrollArea(detail);
    scroll_->setObjectName("pageScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width. With horizontal scrolling off, a page that kept its own
    // width could be cut at the side.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll_, 1);
    bar_ = new SelectionBar(
        model_, [this] { choose(std::nullopt); }, detail);
    column->addWidget(bar_);
    notice_ = new Notice({}, detail);
    notice_->setObjectName("globalNotice");
    auto* noticeRow = new QHBoxLayout;
    noticeRow->setContentsMargins(18, 0, 18, 10);
    noticeRow->addWidget(notice_);
    column->addLayout(noticeRow);
    auto* confirmationLine = new QFrame(detail);
    confirmationLine->setFrameShape(QFrame::HLine);
    confirmationLine->setFrameShadow(QFrame::Plain);
    confirmationLine->setForegroundRole(QPalette::Mid);
    confirmationLine_ = confirmationLine;
    column->addWidget(confirmationLine_);
    confirmation_ = new ConfirmationBar(model_, false, detail);
    column->addWidget(confirmation_);
    row->addWidget(detail, 1);

    // The scenes page follows its own fields.
    connect(&model_, &DisplaySelection::changed, this, [this](DisplaySelection::Fields fields) {
        using F = DisplaySelection::Field;
        // A publish of scenes alone leaves an empty set here and is skipped; scenes together with
        // a field outside these three still refreshes.
        if (!fields.without({F::scenes, F::previousScene, F::sceneError}).empty()) refresh();
    });
    refresh();
}

void ConsoleContent::choose(std::optional<FavoriteMode> mode) {
    // Picking the same mode again costs no refresh.
    if (selected_ == mode) return;
    selected_ = std::move(mode);
    refresh();
}

// Also sets controls_, modes_ or check_, so rebuildPage() must clear them before the call. The
// display and check pages read the panel and need one; the scenes page is made with null. The
// panel lives in refresh()'s local variable and ends with that call, so newer values reach the
// views through setPanel().
QWidget* ConsoleContent::makePage(ConsolePage page, const DisplayWindow::Panel* panel, QWidget* parent) {
    // Each page's view plugs in here as it arrives; until then the page says what it is.
    switch (page) {
    case ConsolePage::display: {
        // The display's everyday controls lead the page, above its mode catalogue.
        auto* column = new QWidget(parent);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kPageSpacing);
        controls_ = new DisplayControls(model_, *panel, false, column);
        layout->addWidget(controls_);
        // The catalogue gets one function to read the pick and one to change it, so the pick
        // itself stays in selected_ and has a single owner.
        modes_ = new ModeBrowser(model_, *panel,
                                 {[this] { return selected_; },
                                  [this](std::optional<FavoriteMode> mode) { choose(std::move(mode)); }},
                                 column);
        layout->addWidget(modes_);
        return column;
    }
    case ConsolePage::scenes:
        return new LightingScenesPage(model_, parent);
    case ConsolePage::check:
        check_ = new ScreenCheckDesk(model_, *panel, parent);
        return check_;
    case ConsolePage::arrangement:
    case ConsolePage::advanced:
        break;
    }
    return pendingPage(page, panel, parent);
}

void ConsoleContent::applyChangeRules(const std::optional<DisplayWindow::Panel>& shown) {
    // After the first refresh only: the choice is dropped when another display is shown, when the
    // page leaves Display Modes, and when the shown display turns busy, goes off or comes back, or
    // starts or stops mirroring.
    bool ready = shown && shown->connected && !shown->pending;
    bool mirrored = shown && shown->mirrored;
    std::optional<std::string> uuid;
    if (shown) uuid = shown->display.uuid;
    bool drop = false;
    if (lastSelectedID_ && *lastSelectedID_ != model_.selectedID()) drop = true;
    // One way only: going from Display Modes to another page drops the pick, while arriving at
    // Display Modes does not.
    if (lastPage_ && *lastPage_ != model_.page() && model_.page() != ConsolePage::display) drop = true;
    // Compared for the same display only. A change that sets pending turns ready from true to
    // false and drops the pick; the end of it turns ready back and drops a pick made meanwhile.
    if (lastShown_ && uuid == lastShown_ && (ready != lastReady_ || mirrored != lastMirrored_)) drop = true;
    lastSelectedID_ = model_.selectedID();
    lastPage_ = model_.page();
    // With nothing shown this stores none, so the next display to appear is not measured against
    // an older one's state.
    lastShown_ = uuid;
    lastReady_ = ready;
    lastMirrored_ = mirrored;
    if (drop) selected_.reset();
}

// Needs a display in shown, even for the scenes page; refresh() calls it with one.
void ConsoleContent::rebuildPage(const std::optional<DisplayWindow::Panel>& shown) {
    // A new page or display builds the page from scratch (its scroll position and own state go);
    // the Lighting Scenes page is the same page whichever display is selected.
    ConsolePage page = model_.page();
    // Being off is part of the key, so a display that goes off or comes back swaps its page for
    // the off view or the reverse.
    std::string key = page == ConsolePage::scenes ? std::string(rawValue(page))
                                                  : shown->display.uuid + std::string(rawValue(page)) +
                                                        (shown->connected ? "" : "#off");
    if (key == pageKey_ && pageStack_) return;
    pageKey_ = key;
    // Deletes the holder with everything in it, so the pointers to its views are cleared before
    // new ones are made.
    delete scroll_->takeWidget();
    header_ = nullptr;
    controls_ = nullptr;
    modes_ = nullptr;
    check_ = nullptr;
    offView_ = nullptr;
    message_ = nullptr;

    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
    pageStack_ = new QWidget(holder);
    pageStack_->setObjectName("pageStack");
    pageStack_->setMaximumWidth(kPageMaxWidth);
    auto* stack = new QVBoxLayout(pageStack_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kPageSpacing);
    // The two stretches take what the page cannot. In a viewport 1100 wide, 48 goes to padding and
    // 900 to the page, which leaves 76 on either side.
    centre->addStretch(0);
    centre->addWidget(pageStack_, 1);
    centre->addStretch(0);

    if (page == ConsolePage::scenes) {
        stack->addWidget(makePage(page, nullptr, pageStack_));
    } else {
        header_ = new DisplayHeader(model_, *shown, pageStack_);
        stack->addWidget(header_);
        if (shown->connected) {
            stack->addWidget(makePage(page, &*shown, pageStack_));
        } else {
            offView_ = unavailable("power", offTitle_, offText_, pageStack_);
            offView_->setObjectName("displayOff");
            stack->addWidget(offView_);
        }
        message_ = new Notice({}, pageStack_);
        message_->setObjectName("displayMessage");
        stack->addWidget(message_);
    }
    // Takes the spare height, so a short page stays at the top.
    stack->addStretch(1);
    // Comes last because a scroll area wants its widget's layout in place before setWidget().
    scroll_->setWidget(holder);
}

void ConsoleContent::refresh() {
    // An outlet sent from here may publish again; that publish is taken up by this pass.
    if (refreshing_) return;
    refreshing_ = true;
    auto shown = model_.selected();
    // Before the choice is worked out below, so a dropped pick reaches neither the bar nor the
    // catalogue.
    applyChangeRules(shown);
    sidebar_->refresh();

    emptyTitle_->setText(QString::fromStdString(L("未检测到显示器")));
    emptyText_->setText(QString::fromStdString(L("连接显示器后会自动出现在侧栏。")));
    empty_->setVisible(!shown);
    scroll_->setVisible(shown.has_value());
    std::optional<ModeChoice> choice;
    if (shown) {
        // Left empty on other pages, which also keeps the selection bar off them.
        if (model_.page() == ConsolePage::display) choice = selectionChoice(*shown, selected_);
        // Must come before the views are updated, as it may replace them.
        rebuildPage(shown);
        if (header_) header_->refresh(*shown, choice);
        refreshPendingPage(pageStack_, model_.page(), *shown);
        if (controls_) controls_->setPanel(*shown);
        if (modes_) modes_->selectionChanged();
        if (check_) check_->setPanel(*shown);
        if (offView_) {
            // The advice depends on whether the switch in the header can bring the display back;
            // if not, it points to the connection, power, cable or lid.
            offTitle_->setText(QString::fromStdString(L("显示器已关闭")));
            offText_->setText(QString::fromStdString(
                shown->canTogglePower ? L("打开上方的电源开关即可重新连接。")
                                      : L("请确认显示器仍连接到 Mac，并检查电源、线缆或上盖。")));
        }
        if (message_) {
            message_->setVisible(shown->message.has_value());
            if (shown->message) message_->setText(*shown->message);
        }
    } else {
        delete scroll_->takeWidget();
        pageStack_ = nullptr;
        header_ = nullptr;
        controls_ = nullptr;
        modes_ = nullptr;
        offView_ = nullptr;
        message_ = nullptr;
        // With no key and no page, the next display builds its page anew, even if it is the one
        // that just went.
        pageKey_.clear();
    }
    // The bar gives way while a mode change waits for its answer, and stays away from displays
    // that are off or mirrored.
    bool bar = shown && choice && shown->connected && !shown->mirrored && !model_.confirmation();
    bar_->setVisible(bar);
    if (bar) bar_->refresh(*choice, *shown);
    notice_->setVisible(model_.notice().has_value());
    if (model_.notice()) notice_->setText(*model_.notice());
    const auto& confirmation = model_.confirmation();
    confirmationLine_->setVisible(confirmation.has_value());
    confirmation_->setVisible(confirmation.has_value());
    if (confirmation) confirmation_->setConfirmation(*confirmation);
    // Disabling reaches all child widgets, so the palette cannot live inside this content.
    setEnabled(!model_.palette());
    // Sizes follow the new texts at once, also in a window that was never shown.
    if (auto* top = window()->layout()) top->activate();
    // A return added between setting this flag and here would block all later refreshes.
    refreshing_ = false;
}

} // namespace veluna
