/*
 * Keeps two dialogs in step with the console model. refresh() compares what the model requests
 * with what is open, then opens, updates or closes to match; it runs at construction and when a
 * relevant field changes. Control also flows back: a finished dialog clears its request in the
 * model, which can lead into refresh() again, so the pointers are emptied before a dialog is
 * closed.
 */
#include "app/ui/editors/ConsoleSheets.h"

#include <set>

#include <QWidget>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/editors/IdentityEditor.h"
#include "app/ui/editors/MenuBarEditor.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
using Field = DisplaySelection::Field;

// The name the editor shows under its title and the marker shows without a nickname.
std::string originalName(const DisplayWindow::Panel& panel) {
    return panel.builtIn ? L("内置显示屏") : panel.name;
}

std::set<DisplayArt::Value> artworksOfOthers(const std::vector<DisplayWindow::Panel>& panels,
                                             const std::string& uuid) {
    // The display itself is left out, so its own artwork does not count as taken; two others
    // sharing one artwork give a single element.
    std::set<DisplayArt::Value> used;
    for (const auto& panel : panels)
        if (panel.display.uuid != uuid) used.insert(panel.identity.artwork);
    return used;
}

// A dialog does not take the direction and locale of the window it belongs to.
void present(QDialog* sheet) {
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    LanguageEnvironment::current().apply(sheet);
    // Returns at once, so the outcome arrives through the `finished` signal, not here.
    sheet->open();
}

void close(QDialog* sheet) {
    // reject() emits `finished` before it returns, so the handlers connected below run inside this
    // call.
    if (sheet) sheet->reject();
}
} // namespace

ConsoleSheets::ConsoleSheets(DisplaySelection& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {
    setObjectName("consoleSheets");
    connect(&model_, &DisplaySelection::changed, this, [this](DisplaySelection::Fields fields) {
        if (fields.intersects({Field::editingDisplay, Field::editingMenu, Field::panels})) refresh();
    });
    refresh();
}

IdentityEditor* ConsoleSheets::identityEditor() const {
    return identity_.data();
}

MenuBarEditor* ConsoleSheets::menuEditor() const {
    return menu_.data();
}

void ConsoleSheets::refresh() {
    const auto& editing = model_.editingDisplay();
    const DisplayWindow::Panel* panel = editing ? model_.panel(editing->id) : nullptr;
    // Say A's sheet is open and the request moves to B: A's is rejected, its handler sees that the
    // request names B and leaves it, and B's sheet opens below.
    if (identity_ && (!panel || identityID_ != panel->display.uuid)) close(std::exchange(identity_, nullptr));
    if (panel) {
        if (identity_)
            updateIdentityEditor(*panel);
        else
            openIdentityEditor(*panel);
    }

    if (!model_.editingMenu()) {
        close(std::exchange(menu_, nullptr));
    } else if (!menu_) {
        auto* sheet = new MenuBarEditor(model_, window_);
        menu_ = sheet;
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            // An older dialog finishing late must not clear the pointer to a newer one.
            if (menu_ == sheet) menu_ = nullptr;
            model_.setEditingMenu(false);
        });
        present(sheet);
    }
}

void ConsoleSheets::openIdentityEditor(const DisplayWindow::Panel& panel) {
    // Copied because the callbacks below outlive the `panel` reference.
    const std::string uuid = panel.display.uuid;
    // The identity is stored, then the panels are published again with every identity resolved.
    auto save = [this, uuid](const DisplayIdentity& identity) {
        // Done saves before it accepts, so the sheet is still open here and republished panels may
        // update it.
        model_.identities().set(identity, uuid);
        model_.applyIdentities(model_.panels());
    };
    auto* sheet = new IdentityEditor(originalName(panel), artworksOfOthers(model_.panels(), uuid), nullptr,
                                     std::move(save), panel.identity, window_);
    // Both members must be set before updateIdentityEditor(), which dereferences `identity_` and
    // supplies the Identify callback passed as null above.
    identity_ = sheet;
    identityID_ = uuid;
    updateIdentityEditor(panel);
    connect(sheet, &QDialog::finished, this, [this, sheet, uuid] {
        if (identity_ == sheet) identity_ = nullptr;
        const auto& editing = model_.editingDisplay();
        if (editing && editing->id == uuid) model_.setEditingDisplay(std::nullopt);
    });
    present(sheet);
}

void ConsoleSheets::updateIdentityEditor(const DisplayWindow::Panel& panel) {
    const std::string uuid = panel.display.uuid;
    const std::string original = originalName(panel);
    IdentityEditor::Identify identify;
    // Only a display with a screen can be identified; the marker shows the draft it is given.
    if (model_.canIdentify(panel))
        identify = [this, uuid, original](const DisplayIdentity& identity) {
            // Looked up at the click, not captured, since the display may have gone or changed by
            // then.
            if (const auto* now = model_.panel(uuid)) {
                const DisplayWindow::Panel shown = *now;
                model_.identify(shown, identity, original);
            }
        };
    // An empty `identify` hides the button, so it follows the display's current state.
    identity_->setContext(original, artworksOfOthers(model_.panels(), uuid), std::move(identify));
}

} // namespace veluna
