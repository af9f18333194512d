// The two dispatchers of the console's intents: whether an intent may run now, the old message
// cleared, the operation that carries it out, its failure in the user's words, and the panels
// published again.

#include <fstream>

#include "app/controller/AppDelegate.h"
#include "core/Log.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"
#include "engine/virtual/DisplayColorProfile.h"
#include "engine/virtual/ICC.h"

namespace veluna {

namespace {

// Inherits the call operator of every lambda passed in, so std::visit picks a handler by the type
// the action holds. A handler naming the exact type wins over a generic `const auto&` one, which
// therefore takes only the types nothing else names.
template <class... F> struct Overloaded : F... { using F::operator()...; };
// clang does not deduce an aggregate's arguments without a guide.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// The whole file when it is no larger than a colour profile may be; none otherwise.
std::optional<std::vector<std::uint8_t>> readCapped(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored. An empty file gives an empty vector, not none, so the
    // caller's ICC check has to turn it down.
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    char buffer[64 * 1024];
    // The last, shorter read reports failure but still delivers bytes, hence the second test on
    // gcount. A file of 100,000 bytes arrives as 65,536 and then 34,464 with the stream already
    // failed; the next read yields 0 and ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
        // Tested after each chunk, so an oversized file is given up at most one 64 KB buffer past
        // the limit instead of being loaded whole.
        if (bytes.size() > ICC::maxProfileBytes) return std::nullopt;
    }
    // Reaching the end also sets the fail state, so only the bad state marks a real read error;
    // what was read until then is discarded rather than passed off as the whole file.
    if (file.bad()) return std::nullopt;
    return bytes;
}

} // namespace

ScreenCheck* AppDelegate::checkWindow() {
    if (!checkWindow_ && services_.makeCheckWindow) checkWindow_ = services_.makeCheckWindow();
    return checkWindow_.get();
}

// Runs the gates in a fixed order: power first, then the identity check, then the intents allowed
// during other work, then the busy check, and only then the operations that change something. A
// new kind of action must be placed on the right side of these gates.
void AppDelegate::perform(const DisplayAction& action, const PhysicalDisplay& d) {
    const auto& displays = *system().displays;
    // Comes before the online check because a display that is to be switched on again need not be
    // online. It works by UUID alone, and a mode on trial blocks it without a message.
    if (const auto* power = std::get_if<DisplayAction::Power>(&action.value)) {
        if (!modeTrial_.modePreview()) setDisplayEnabled(d.uuid, {.on = power->on});
        return;
    }
    // Unplugged, or its number now belongs to another display: dropped without a word.
    if (!displays.isOnline(d.id) || Displays::uuidString(system(), d.id) != d.uuid) return;

    const auto sessionIt = hidpi_->sessions().find(d.id);
    const bool hasSession = sessionIt != hidpi_->sessions().end();
    // `shown` is the display that carries the desktop, `target` the one whose picture is finally
    // seen. With display 5 in a session on virtual display 9, shown is 9; if 9 mirrors 3, target
    // is 3. With neither session nor mirroring both are 5. Handlers must pick deliberately:
    // configuration acts on shown, levels and previews on target.
    const DisplayID shown = hasSession ? sessionIt->second.virtualID : d.id;
    const DisplayID mirrorSource = displays.mirrorsDisplay(shown);
    const DisplayID target = mirrorSource != platform::kNullDisplay ? mirrorSource : shown;

    // These run whatever else is in flight.
    if (const auto* preview = std::get_if<DisplayAction::Preview>(&action.value)) {
        // Runs in a later turn of the queue, so the display, target and style are captured by
        // value; the target is the one resolved now, not when the job runs.
        services_.scheduler.post(weakly(
            [d, target, style = preview->style](AppDelegate& self) { self.startPreview(d, target, style); }));
        return;
    }
    if (const auto* favorite = std::get_if<DisplayAction::Favorite>(&action.value)) {
        store_.toggleFavoriteMode(favorite->mode, d.uuid, false);
        updateControls();
        return;
    }
    if (std::holds_alternative<DisplayAction::DisplaySettings>(action.value)) {
        openSettings("Displays");
        return;
    }
    // Sits before the message is cleared, so a dropped intent leaves on the panel whatever the
    // operation in flight has said there.
    if (isBusy()) return;
    messages_.clearMessage(d.uuid);

    // Each handler returns whether the panels need rebuilding here: false when nothing they show
    // has changed. A failure returns true, because its message has to appear.
    const bool refresh = std::visit(
        Overloaded{
            [&](const DisplayAction::Check& a) {
                const auto screens =
                    system().screens ? system().screens->screens() : std::vector<platform::Screen>{};
                auto screen =
                    std::ranges::find_if(screens, [&](const auto& s) { return s.screenNumber == shown; });
                // A display that mirrors another has no screen to draw on. With a session the
                // lookup uses the virtual display's number, so the pattern opens on the screen the
                // user is looking at.
                if (mirrorSource != platform::kNullDisplay || screen == screens.end()) {
                    fail(d.uuid, "the display has no screen of its own to act on",
                         L("屏幕已变化，请刷新后重试。"));
                    return true;
                }
                if (auto* window = checkWindow())
                    window->run(
                        shown,
                        Rect{{screen->frame.x, screen->frame.y}, {screen->frame.width, screen->frame.height}},
                        a.pattern);
                return false;
            },
            [&](const DisplayAction::Scaling& a) {
                selectRung(a.rung, d, a.refresh);
                return true;
            },
            [&](const DisplayAction::Mode& a) {
                selectNativeMode(a.mode, d);
                return true;
            },
            [&](const DisplayAction::Refresh& a) {
                changeRefresh(a.rate, d, std::nullopt);
                return true;
            },
            [&](const DisplayAction::RestoreVirtualHiDPIOnLaunch& a) {
                // The choice is stored only while a session runs. Existing preferences are read
                // first and written back whole, so the other fields survive.
                if (!hasSession) return false;
                auto prefs = store_.prefs(d.uuid).value_or(DisplayPrefs(false));
                prefs.restoreVirtualHiDPIOnLaunch = a.on;
                store_.set(prefs, d.uuid);
                return true;
            },
            [&](const DisplayAction::Place& a) {
                place(a.side, d, a.reference, a.offset);
                return true;
            },
            [&](const DisplayAction::Mirror& a) { return mirror(d, a.master, hasSession, shown); },
            [&](const DisplayAction::Level& a) {
                setLevel(a.kind, a.value, a.final, d, target);
                // The values sent while a slider is dragged skip the rebuild; only the final one
                // publishes the panels.
                return a.final;
            },
            [&](const DisplayAction::Monitor& a) {
                writeMonitor(a.control, a.value, d);
                return true;
            },
            [&](const DisplayAction::Rotation& a) {
                if (displays.isInMirrorSet(d.id)) return false;
                // The cached panel details would otherwise go on showing the old rotation for up
                // to a second. They are dropped even if the rotation then fails.
                nativePanelSnapshot_.reset();
                if (!services_.displayPanel || !services_.displayPanel->setRotation(d.id, a.degrees))
                    fail(d.uuid, "the display panel did not rotate",
                         L("当前显示模式无法旋转，可在系统设置中查看。"));
                return true;
            },
            [&](const DisplayAction::Hdr& a) {
                if (displays.isInMirrorSet(d.id)) return false;
                nativePanelSnapshot_.reset();
                // Asks the panel afresh instead of using the cache. Without a bridge the map is
                // empty, so the lookup fails and the condition below stops before it dereferences
                // the null bridge.
                auto details = services_.displayPanel ? services_.displayPanel->details()
                                                      : std::map<DisplayID, NativePanelDetails>{};
                auto it = details.find(d.id);
                if (it == details.end() || !it->second.hdr || !services_.displayPanel->setHDR(d.id, a.on))
                    fail(d.uuid, "the display panel did not switch HDR",
                         L("当前显示模式无法切换 HDR，可在系统设置中查看。"));
                return true;
            },
            [&](const DisplayAction::ToggleVeluna&) {
                toggleDisplay(d);
                return true;
            },
            [&](const DisplayAction::Main&) {
                if (mirrorSource != platform::kNullDisplay) return false;
                if (!makeMain(shown)) {
                    fail(d.uuid, "the configuration making it the main display did not complete",
                         L("无法设为主显示屏。"));
                    return true;
                }
                // Stored only after the configuration completed, so a refused change never
                // overwrites the remembered arrangement.
                if (auto layout = currentRememberedLayout())
                    store_.rememberArrangement(layout->origins, layout->key);
                persistOrigins();
                return true;
            },
            [&](const DisplayAction::Profile&) {
                // With a session, only mirroring by the virtual display matters, as that is where
                // the profile goes. Without one, the display must be in no mirror set at all,
                // neither as source nor as copy.
                if (mirrorSource != platform::kNullDisplay || (!hasSession && displays.isInMirrorSet(d.id)))
                    return false;
                chooseProfile(d, shown);
                return true;
            },
            [&](const DisplayAction::ResetProfile&) {
                if (mirrorSource != platform::kNullDisplay || (!hasSession && displays.isInMirrorSet(d.id)))
                    return false;
                applyProfile(std::nullopt, shown, d);
                return true;
            },
            [&](const DisplayAction::Remove&) {
                // Only free-standing virtual displays can be removed; for another display the
                // action just rebuilds the panels.
                if (virtualDisplays_.ids().contains(d.id)) virtualDisplays_.remove(d.id);
                return true;
            },
            [](const auto&) { return false; }, // handled above
        },
        action.value);
    if (refresh) updateControls();
}

// A null master ends mirroring. Returns false when the request cannot apply and nothing is said,
// true when there is a result or a failure to show.
bool AppDelegate::mirror(const PhysicalDisplay& d, DisplayID master, bool hasSession, DisplayID shown) {
    auto& displays = *system().displays;
    if (hasSession || master == shown) return false;
    // The master must be active and not a copy itself, so no chain of mirrors is built.
    if (master != platform::kNullDisplay &&
        (!displays.isActive(master) || Displays::isMirrorSlave(system(), master)))
        return false;
    const auto own = hidpi_->virtualIDs();
    // Both the new master and the present source are checked, so ending a mirror of one of the
    // session displays is refused as well.
    if (own.contains(master) || own.contains(displays.mirrorsDisplay(shown))) {
        fail(d.uuid, "mirroring refused: a virtual display takes part",
             L("请先关闭目标屏的虚拟 Veluna，再使用系统镜像。"));
        return true;
    }
    bool ok = false;
    // A configuration that was begun must be either cancelled or completed. `ok` becomes true only
    // on completion, and the change lasts for the login session.
    if (auto config = displays.beginConfiguration()) {
        if (displays.configureDisplayMirrorOfDisplay(*config, shown, master) != platform::kErrorSuccess)
            displays.cancelConfiguration(*config);
        else
            ok = displays.completeConfiguration(*config, platform::ConfigureOption::forSession) ==
                 platform::kErrorSuccess;
    }
    if (!ok) {
        fail(d.uuid, "the mirroring configuration did not complete", L("macOS 未能切换镜像。"));
        return true;
    }
    if (master != platform::kNullDisplay) {
        // A display that mirrors another no longer wants virtual Veluna.
        virtualSessions_.forgetEnabled(d.uuid);
        if (auto prefs = store_.prefs(d.uuid); prefs && prefs->enabled) {
            prefs->enabled = false;
            store_.set(*prefs, d.uuid);
        }
    }
    return true;
}

void AppDelegate::chooseProfile(const PhysicalDisplay& d, DisplayID target) {
    controls().chooseFile(
        L("为 %@ 选择 ICC 描述文件", d.name), {"icc", "icm"},
        [weak = weak_from_this(), d, target](std::optional<std::filesystem::path> file) {
            auto self = weak.lock();
            // No file means the user cancelled. The chooser can be answered much later, so the
            // controller, quitting and the display's identity are all checked again.
            if (!self || self->terminating_ || !file) return;
            const auto& displays = *self->system().displays;
            if (!displays.isOnline(d.id) || Displays::uuidString(self->system(), d.id) != d.uuid) return;
            // The display must still show the picture the user chose a profile for.
            auto it = self->hidpi_->sessions().find(d.id);
            // Resolves the picture again exactly as when the chooser opened. If it was opened for
            // virtual display 9 and that session has since ended, this gives physical display 5,
            // which differs from the target, and the file is dropped.
            DisplayID shows = it != self->hidpi_->sessions().end() ? it->second.virtualID : d.id;
            if (auto source = displays.mirrorsDisplay(shows); source != platform::kNullDisplay)
                shows = source;
            if (shows != target) return;
            self->applyProfile(*file, target, d);
            self->updateControls();
        });
}

void AppDelegate::applyProfile(const std::optional<std::filesystem::path>& file, DisplayID target,
                               const PhysicalDisplay& d) {
    if (file) {
        // A profile comes from outside: it is size-capped and checked before it is registered.
        auto bytes = readCapped(*file);
        if (!bytes || !ICC::isRGBProfile(*bytes)) {
            fail(d.uuid, "the chosen file is unreadable or not an RGB ICC profile",
                 L("请选择有效的 RGB ICC 描述文件。"));
            return;
        }
    }
    std::optional<std::string> path;
    if (file) path = file->string();
    // A session takes the profile under the physical display's number, not under `target`; without
    // a session it is set on the target directly. A missing path asks for the default profile.
    const bool ok = hidpi_->sessions().contains(d.id) ? hidpi_->setColorProfile(path, d.id)
                                                      : DisplayColorProfile::set(system(), path, target);
    if (!ok)
        fail(d.uuid, "the colour profile was not registered",
             L("macOS 未能应用颜色描述文件，可在系统设置中重试。"));
}

void AppDelegate::startPreview(const PhysicalDisplay& d, DisplayID source, PreviewStyle style) {
    // The handler is kept by the preview and may outlive the controller, hence the weak pointer.
    // It passes on the text as the notice, queues a pass and rebuilds the panels.
    services_.preview.open(source, d.name, style,
                           [weak = weak_from_this()](const std::optional<std::string>& text) {
                               auto self = weak.lock();
                               // Once quitting has begun, the stop handler starts nothing and writes nothing.
                               if (!self || self->terminating_) return;
                               self->messages_.setNotice(text);
                               self->scheduleReconcile();
                               self->updateControls();
                           });
    updateControls();
}

void AppDelegate::openSettings(const std::string& pane) {
    if (!services_.workspace) return;
    // The pane name is spliced into the settings address, so it must match the system's spelling:
    // "Sound" gives "Sound-Settings.extension".
    services_.workspace->open("x-apple.systempreferences:com.apple." + pane + "-Settings.extension");
}

void AppDelegate::perform(const WorkspaceAction& action) {
    // The application-wide notice goes before every action, even one that then does nothing;
    // messages of single displays stay.
    messages_.clearNotice();
    const bool refresh = std::visit(
        Overloaded{
            [&](const WorkspaceAction::MenuDesign& a) {
                statusDesign_ = a.design;
                statusDesign_.save(services_.defaults);
                // Redraws the status item from the panels already published, so a new design needs
                // no rebuild.
                services_.statusMenu.updateStatusItem(controls().panels());
                return false;
            },
            [&](const WorkspaceAction::AddVirtual& a) {
                // Creating a display changes the layout, so it is refused silently while an
                // enable, refresh change, mode trial or power change is under way.
                if (!hidpi_->pending().empty() || modeTrial_.isChangingRefresh() ||
                    modeTrial_.modePreview() || power_.isChangingPower())
                    return false;
                virtualDisplays_.create(a.size, [weak = weak_from_this()](std::optional<DisplayID> id) {
                    auto self = weak.lock();
                    if (!self || self->terminating_) return;
                    if (!id) self->messages_.setNotice(L("macOS 无法创建虚拟屏。"));
                    // Runs after a failure too, which also brings the notice into view.
                    self->reconcile();
                });
                return true;
            },
            [&](const WorkspaceAction::Volume& a) {
                if (!services_.systemControls || !services_.systemControls->setVolume(a.level))
                    messages_.setNotice(L("当前音频输出不支持系统音量调节。"));
                return true;
            },
            [&](const WorkspaceAction::ConfirmMode& a) {
                // No rebuild here, since ending the trial runs a pass of its own.
                finishModePreview({.keep = a.keep});
                return false;
            },
            [&](const WorkspaceAction::SetSystemColor& a) {
                if (!services_.systemControls || !services_.systemControls->setColor(a.color, a.on)) {
                    const char* name = a.color == SystemColor::appearance   ? "深色外观"
                                       : a.color == SystemColor::nightShift ? "夜览"
                                                                            : "原彩显示";
                    messages_.setNotice(L("macOS 未能切换%@，请在系统设置中查看。", L(name)));
                }
                return true;
            },
            [&](const WorkspaceAction::Show&) {
                controls().show();
                return true;
            },
            [&](const WorkspaceAction::Refresh&) {
                // Cached details, hardware readings and used-up retries are all cleared before the
                // pass; otherwise it would reuse old answers or leave displays alone whose retries
                // had run out.
                nativePanelSnapshot_.reset();
                hardware_.clear();
                for (const auto& d : physicalExternals()) {
                    virtualSessions_.resetEnableRetries(d.uuid);
                    modeTrial_.resetRestoreRetries(d.uuid);
                    colorChecks_.recheck(d.id);
                }
                reconcile();
                return false;
            },
            [&](const WorkspaceAction::StopPreview&) {
                services_.preview.finish(std::nullopt);
                return true;
            },
            [&](const WorkspaceAction::SoundSettings&) {
                openSettings("Sound");
                return true;
            },
            [&](const WorkspaceAction::AppearanceSettings&) {
                openSettings("Appearance");
                return true;
            },
            [&](const WorkspaceAction::Login&) {
                // Starts as a failure with an empty reason, so a missing login service is reported
                // like a refused change, only without details.
                std::expected<void, std::string> done = std::unexpected(std::string{});
                if (services_.loginItem)
                    done = services_.loginItem->setEnabled(!services_.loginItem->enabled());
                if (!done) messages_.setNotice(L("无法更改登录时启动。%@", done.error()));
                return true;
            },
            [&](const WorkspaceAction::Quit&) {
                if (services_.terminate) services_.terminate();
                // Quitting may already have begun inside the call; then the panels are not
                // rebuilt.
                return !terminating_;
            },
            [&](const WorkspaceAction::DisplaySettings&) {
                openSettings("Displays");
                return true;
            },
            [&](const WorkspaceAction::OfficialWebsite&) {
                // The address already ends in "/", so the language code and a closing "/" are
                // simply appended.
                if (services_.workspace && !services_.website.empty())
                    services_.workspace->open(services_.website + std::string(services_.language.current()) +
                                              "/");
                return true;
            },
        },
        action.value);
    if (refresh) updateControls();
}

} // namespace veluna
