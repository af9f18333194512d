/*
 * Turns the decisions of StatusItemModel into a button, a tray icon and menus. createStatusItem()
 * has to run before updateStatusItem(), which returns at once while there is no button. Clicks on
 * the button and on the tray icon both end in `handlers_.click` with the button as anchor.
 * installMainMenu() builds a whole new bar from mainMenuTree() on every call, offers it to
 * `placeMenuBar` and then retires the old one. Each handler is tested before it is called, so any
 * of them may be left empty.
 */
#include "app/ui/StatusItem.h"

#include "app/ui/LanguageEnvironment.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextDocument>

#include "app/ui/MenuMarkImage.h"
#include "app/ui/SharedViews.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

// Qt draws a doubled ampersand as one: "A&B" becomes "A&&B" here and shows as "A&B".
QString menuText(const std::string& text) {
    return QString::fromStdString(text).replace('&', "&&");
}

// The submenus and groups are collected first, because after clear() the menu's action list,
// through which submenus are found, is empty.
void clearMenu(QMenu* menu) {
    std::vector<QObject*> made;
    // Only submenus that are children of this menu are taken; one that belongs to another parent
    // stays alive.
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu(); sub && sub->parent() == menu) made.push_back(sub);
    for (QActionGroup* group : menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        made.push_back(group);
    menu->clear();
    for (QObject* object : made)
        delete object;
    menu->setMinimumWidth(0); // widened for the sections of the entries it had
}

QAction* addMenuSection(QMenu* menu, const std::string& text) {
    QAction* section = menu->addSection(menuText(text));
    const QStyle* style = menu->style();
    // Both sides count, plus 24 pixels to spare: with a horizontal margin of 0 and a panel width
    // of 1 this is 2 * 1 + 24 = 26.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, menu) +
                             style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu)) +
                        24;
    // Measures the raw text, since the doubled ampersands of menuText() would count as extra
    // width.
    const int needed = menu->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + margins;
    // Takes the maximum so that a short section added later does not shrink the menu below an
    // earlier, longer one.
    menu->setMinimumWidth(std::max(menu->minimumWidth(), needed));
    return section;
}

StatusItemButton::StatusItemButton(QWidget* parent) : QWidget(parent) {
    setObjectName("statusItem");
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    setFont(f);
    // With a fixed policy the layout gives exactly sizeHint(), so whatever changes that size must
    // call updateGeometry(), as setTitle() does.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusItemButton::setMark(QImage templateImage) {
    mark_ = std::move(templateImage);
    update();
}

void StatusItemButton::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    updateGeometry();
    update();
}

void StatusItemButton::setHighlighted(bool on) {
    highlighted_ = on;
    update();
}

QSize StatusItemButton::sizeHint() const {
    if (square()) return {kSquareLength, kSquareLength};
    // A title 40 pixels wide gives 24 + 40 + 6 = 70 pixels.
    return {kSquareLength + fontMetrics().horizontalAdvance(title_) + 6, kSquareLength};
}

void StatusItemButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor text = palette().color(QPalette::WindowText);
    if (highlighted_) p.fillRect(rect(), palette().color(QPalette::Highlight).lighter(130));
    int y = (height() - kMenuMarkPoints) / 2;
    bool rtl = layoutDirection() == Qt::RightToLeft;
    // Alone, the mark is centred; with a title it sits 3 pixels from the leading edge, which is
    // the right one in a right-to-left layout.
    int markX = square() ? (width() - kMenuMarkPoints) / 2 : rtl ? width() - 3 - kMenuMarkPoints : 3;
    if (!mark_.isNull()) p.drawImage(QPoint(markX, y), tinted(mark_, text));
    if (!square()) {
        p.setPen(text);
        // Left to right, the text starts where the square ends; right to left, it ends 3 pixels
        // before the mark.
        QRect textRect = rtl ? QRect(0, 0, markX - 3, height()) : QRect(kSquareLength, 0, width(), height());
        p.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), title_);
    }
}

void StatusItemButton::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even if the pointer has moved away, so
    // letting go outside cancels the click.
    if (!rect().contains(event->position().toPoint()) || !clicked) return;
    StatusClick click;
    click.button = event->button() == Qt::LeftButton    ? StatusClick::Button::left
                   : event->button() == Qt::RightButton ? StatusClick::Button::right
                                                        : StatusClick::Button::other;
    // Qt names the Control key "Control" here; "Meta" is the Super key.
    click.control = event->modifiers().testFlag(Qt::ControlModifier);
    clicked(click);
}

StatusItem::StatusItem(Handlers handlers) : handlers_(std::move(handlers)) {}

void StatusItem::createStatusItem() {
    if (button_) return;
    button_ = new StatusItemButton;
    button_->setAccessibleName("Veluna");
    button_->clicked = [this](const StatusClick& click) {
        if (handlers_.click) handlers_.click(routeStatusClick(click), button_);
    };
    if (handlers_.placeItem) handlers_.placeItem(button_);
    // Where the desktop has a system tray, the item shows there too; its clicks route as the desk
    // item's do, and what opens is anchored to the desk item, the complete one.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // As a child of the button, the tray icon is destroyed together with it.
        tray_ = new QSystemTrayIcon(button_);
        QObject::connect(tray_, &QSystemTrayIcon::activated, button_,
                         [this](QSystemTrayIcon::ActivationReason why) {
                             if (!handlers_.click) return;
                             // Qt has already sorted tray clicks into reasons, so
                             // routeStatusClick() is not asked. Other reasons, such as a middle
                             // click, do nothing.
                             if (why == QSystemTrayIcon::Trigger)
                                 handlers_.click(StatusClickTarget::popover, button_);
                             if (why == QSystemTrayIcon::Context)
                                 handlers_.click(StatusClickTarget::toolsMenu, button_);
                         });
        tray_->show();
    }
}

void StatusItem::updateStatusItem(const std::vector<DisplayWindow::Panel>& panels) {
    if (!button_) return;
    MenuBarDesign design = handlers_.design ? handlers_.design() : MenuBarDesign{};
    // The mark is drawn again only when it changes; `drawnMark_` starts empty, so the first update
    // always draws it.
    if (drawnMark_ != design.mark) {
        button_->setMark(menuMarkImage(design.mark, button_->devicePixelRatioF()));
        if (tray_)
            tray_->setIcon(QIcon(QPixmap::fromImage(
                tinted(menuMarkImage(design.mark, 2), button_->palette().color(QPalette::WindowText)))));
        drawnMark_ = design.mark;
    }
    StatusItemLook look = statusItemLook(design, panels);
    button_->setTitle(QString::fromStdString(look.title));
    button_->setToolTip(plainToolTip(look.toolTip));
    if (tray_) tray_->setToolTip(plainToolTip(look.toolTip));
    button_->setAccessibleName(QString::fromStdString(look.accessibilityLabel));
    button_->setAccessibleDescription(QString::fromStdString(look.description));
}

// Calls itself for nested entries. The parent owns the returned menu, so a submenu goes with the
// menu above it.
QMenu* StatusItem::buildMenu(const MenuEntry& entry, QWidget* parent) {
    auto* menu = new QMenu(menuText(entry.title), parent);
    if (!entry.name.empty()) menu->setObjectName(QString::fromStdString(entry.name));
    // Has to run before the loop, or the update item would land after the menu's own entries.
    if (entry.name == "application" && handlers_.installUpdates) handlers_.installUpdates(menu);
    QActionGroup* languages = nullptr;
    for (const auto& child : entry.children) {
        if (child.separator) {
            menu->addSeparator();
            continue;
        }
        // A name alone is enough to make a submenu, so an entry without children can still be
        // filled from elsewhere.
        if (!child.children.empty() || !child.name.empty()) {
            menu->addMenu(buildMenu(child, menu));
            continue;
        }
        QAction* action = menu->addAction(menuText(child.title));
        if (!child.shortcut.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(child.shortcut)));
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (child.checkable) {
            // One group per menu, made at the first checkable entry. Groups are exclusive by
            // default, so checking one entry unchecks the others.
            if (!languages) languages = new QActionGroup(menu);
            action->setCheckable(true);
            action->setChecked(child.checked);
            languages->addAction(action);
            // Each language's name is written in its own script.
            action->setFont(LanguageEnvironment::of(child.language).font(menu->font()));
        }
        // The command and language are copied into the lambda because the entry tree is gone by
        // the time the action fires.
        QObject::connect(action, &QAction::triggered, menu,
                         [this, command = child.command, language = child.language] {
                             if (handlers_.command) handlers_.command(command, language);
                         });
    }
    return menu;
}

void StatusItem::installMainMenu() {
    auto* bar = new QMenuBar;
    bar->setObjectName("mainMenu");
    for (const auto& entry : mainMenuTree(AppLanguage::shared().selection())) {
        QMenu* menu = buildMenu(entry, bar);
        bar->addMenu(menu);
        if (entry.name == "workspace" && handlers_.addNavigation) handlers_.addNavigation(menu);
    }
    if (handlers_.placeMenuBar) handlers_.placeMenuBar(bar);
    // `placeMenuBar` may already have deleted the old bar; the QPointer is null then. Otherwise
    // deletion is deferred, because this call may come from an action inside that bar, which must
    // outlive its own signal.
    QPointer<QMenuBar> old = menuBar_;
    menuBar_ = bar;
    if (old && old != bar) old->deleteLater();
}

} // namespace veluna
