/*
 * Builds Qt menus from trees of entries and shows one behind a tool button. fillMenu recurses into
 * submenus, so one call builds a whole tree. The button empties and refills its menu whenever it
 * is about to show, while its own icon and texts are read only when refresh() runs.
 */
#include "app/ui/console/WorkspaceMenu.h"

#include <QMenu>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
// Merges the lambdas into one overload set, so std::visit picks the handler by the entry's type; a
// kind of entry that no lambda accepts fails to compile.
template <class... F> struct Visit : F... { using F::operator()...; };
template <class... F> Visit(F...) -> Visit<F...>;
} // namespace

void fillMenu(QMenu* menu, const std::vector<WorkspaceMenuEntry>& entries) {
    for (const auto& entry : entries)
        std::visit(Visit{
                       [&](const WorkspaceMenuEntry::Command& c) {
                           QAction* item = menu->addAction(menuText(c.title));
                           item->setEnabled(c.enabled);
                           // Three states: unset leaves a plain item, while false still makes it
                           // checkable, only unticked.
                           if (c.checked) {
                               item->setCheckable(true);
                               item->setChecked(*c.checked);
                           }
                           if (c.symbol) item->setIcon(symbolIcon(*c.symbol, QPalette::WindowText));
                           // The next opening shows the real state; a click only runs the command.
                           QObject::connect(item, &QAction::triggered, menu, [run = c.run] {
                               // An entry may have nothing to run. The callable is a copy, so it
                               // does not depend on `entries` outliving this call.
                               if (run) run();
                           });
                       },
                       [&](const WorkspaceMenuEntry::Submenu& s) {
                           QMenu* sub = menu->addMenu(menuText(s.title));
                           sub->menuAction()->setEnabled(s.enabled);
                           if (s.symbol) sub->setIcon(symbolIcon(*s.symbol, QPalette::WindowText));
                           fillMenu(sub, s.children);
                       },
                       [&](const WorkspaceMenuEntry::Separator&) { menu->addSeparator(); },
                   },
                   entry.value);
}

WorkspaceMenu::WorkspaceMenu(DisplaySelection& model, bool iconOnly, QWidget* parent)
    : QToolButton(parent), model_(model), iconOnly_(iconOnly), menu_(new QMenu(this)) {
    setObjectName("toolsMenu");
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (iconOnly) setStyleSheet("QToolButton::menu-indicator { image: none; }");
    setMenu(menu_);
    QObject::connect(menu_, &QMenu::aboutToShow, this, [this] {
        // fillMenu only appends, so without this each opening would add the tools again.
        clearMenu(menu_);
        LanguageEnvironment::current().apply(menu_);
        fillMenu(menu_, model_.tools());
    });
    refresh();
}

void WorkspaceMenu::refresh() {
    QString title = QString::fromStdString(L("工具"));
    setIcon(symbolIcon("ellipsis.circle", QPalette::ButtonText, 16));
    setText(iconOnly_ ? QString() : menuText(L("工具")));
    setToolTip(plainToolTip(L("工具")));
    // Set in both modes, because the icon-only button has an empty text to be announced by.
    setAccessibleName(title);
}

} // namespace veluna
