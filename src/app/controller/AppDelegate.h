#pragma once
// The application controller: owns every long-lived service, turns every event that can change the
// displays into one debounced reconciliation pass, carries out virtual Veluna, power and
// arrangement requests, and gives the user's displays back at quit.
//
// Main thread only. Every queued job and delayed step holds the controller weakly and does nothing
// once it is gone, so the controller lives in a shared pointer (`make`).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/console/DisplayAction.h"
#include "app/console/DisplayWindow.h"
#include "app/console/MenuBarDesign.h"
#include "app/console/WorkspaceAction.h"
#include "app/controller/ControllerParts.h"
#include "app/controller/DisplayMessages.h"
#include "app/controller/DisplayPower.h"
#include "app/controller/LoginItem.h"
#include "app/controller/ModeTrial.h"
#include "app/controller/OutputColorChecks.h"
#include "app/controller/PowerState.h"
#include "app/controller/VirtualSessions.h"
#include "app/hardware/HardwareState.h"
#include "app/hardware/LevelIndicator.h"
#include "core/NotificationCenter.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/DisplaySide.h"
#include "engine/model/Displays.h"
#include "engine/model/ModeInfo.h"
#include "engine/model/ModeSignature.h"
#include "engine/model/PhysicalDisplay.h"
#include "engine/model/RetryBudget.h"
#include "engine/model/Store.h"
#include "engine/virtual/DisplayOutputColor.h"
#include "engine/virtual/IndependentDisplays.h"
#include "engine/virtual/VirtualHiDPI.h"
#include "veluna/platform/Platform.h"
#include "veluna/platform/Scheduler.h"
#include "veluna/platform/Workspace.h"

namespace veluna {

// The display panel's answer, kept for a second while the same displays are online.
struct NativePanelSnapshot {
    std::set<DisplayID> displayIDs;
    TimePoint validUntil{};
    std::map<DisplayID, NativePanelDetails> details;
};

// The current layout as the remembered-arrangement store sees it.
struct RememberedLayout {
    std::string key;
    std::vector<DisplayWindow::Reference> displays;
    Store::Origins origins;
};

class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    struct Services {
        platform::Platform system;
        Scheduler& scheduler;
        Defaults& defaults;
        VirtualDisplayLauncher& launcher;
        AppLanguage& language;
        platform::Workspace* workspace = nullptr; // none: no wake notifications
        StatusMenu& statusMenu;
        std::function<std::unique_ptr<ConsoleWindow>(ConsoleOutlets)> makeControls;
        ScreenPreview& preview;
        std::function<std::unique_ptr<ScreenCheck>()> makeCheckWindow = nullptr; // none: no test patterns
        DisplayPanelBridge* displayPanel = nullptr; // none: no names, HDR or rotation from it
        SystemControls* systemControls = nullptr;   // none: no system volume or colour toggles
        LoginItem* loginItem = nullptr;             // none: no launch at login
        std::string website = {};                   // the product website's address, ending in "/"
        std::function<void()> terminate = nullptr;  // asks the application to quit
        std::filesystem::path profileFolder = MirrorColorProfile::defaultFolder();
        NotificationCenter* center = &NotificationCenter::defaultCenter();
        LevelIndicator* levelHUD = nullptr; // none: no level indicator
        // The platform the hardware queue calls, a connection of this process's own so that its
        // calls never wait for the main thread's (none: `system`).
        std::optional<platform::Platform> hardwareSystem = std::nullopt;
    };

    // Posted on the default centre when the system's current locale changed.
    static constexpr std::string_view currentLocaleDidChange = "Veluna.currentLocaleChanged";
    static constexpr Duration reconcileDelay = seconds(0.5);

    // Reads the stored design, preferences and remembered powered-off displays and builds the
    // services; queries and changes no display.
    static std::shared_ptr<AppDelegate> make(Services services);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ---- Entry points ----
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void displayDidWake();
    void languageChanged();
    void refreshLanguage(const std::vector<std::string>& preferences);

    // The body of the display-reconfiguration callback, on any thread: it only queues a job that
    // holds the controller weakly.
    static void reconfigured(std::weak_ptr<AppDelegate> controller, Scheduler& scheduler, DisplayID id,
                             std::uint32_t flags);

    // ---- Shared operations ----
    void scheduleReconcile();
    void reconcile();
    void resetModeRestoration(DisplayID id);
    std::vector<DisplayID> physicalDisplayIDs(const std::vector<DisplayID>& ids);
    std::vector<PhysicalDisplay> physicalExternals();
    std::optional<PhysicalDisplay> externalWithUUID(const std::string& uuid);
    std::map<std::string, DisplayID> physicalDesktops();
    static std::map<std::string, DisplayID> physicalDesktops(const std::vector<DisplayID>& ids,
                                                             const std::set<DisplayID>& visible,
                                                             const platform::Platform& system);
    // ---- The console's snapshot ----
    void updateControls();
    // One rebuild at the next turn of the main queue for every request made before it runs (or a
    // rebuild made directly before then): a burst of monitor replies costs one.
    void setNeedsUpdateControls();
    ConsoleWindow& controls();
    // Every display the bridge knows; `ids` (the online displays) only keys the one-second cache.
    std::map<DisplayID, NativePanelDetails> nativePanelDetails(const std::set<DisplayID>& ids);
    std::optional<NativePanelDetails> nativePanelDetails(DisplayID id);
    // An enable, a refresh change, a creation, a power change or a mode preview is in flight.
    bool isBusy() const;

    // ---- The console's intents ----
    void perform(const DisplayAction& action, const PhysicalDisplay& d);
    void perform(const WorkspaceAction& action);
    // The test-pattern window, made on first use; none without a way to make one.
    ScreenCheck* checkWindow();
    void chooseProfile(const PhysicalDisplay& d, DisplayID target);
    // None: back to the display's default profile.
    void applyProfile(const std::optional<std::filesystem::path>& file, DisplayID target,
                      const PhysicalDisplay& d);
    void startPreview(const PhysicalDisplay& d, DisplayID source, PreviewStyle style);
    void openSettings(const std::string& pane);

    // ---- Monitor levels and controls ----
    void setLevel(LevelKind kind, double value, bool final, const PhysicalDisplay& d, DisplayID target);
    void writeMonitor(MonitorControl control, std::uint16_t value, const PhysicalDisplay& d);

    // ---- Native modes under the keep-or-revert confirmation ----
    static constexpr Duration modeConfirmationTime = seconds(15);
    static constexpr Duration modeTimerInterval = seconds(0.25);
    void selectNativeMode(const platform::DisplayMode& mode, const PhysicalDisplay& d);
    bool previewNativeMode(const platform::DisplayMode& mode, const PhysicalDisplay& d,
                           std::optional<VirtualModeRestore> previousVirtualMode);
    void updateModeConfirmation();
    // How a mode on trial ends: the defaults are a revert that brings virtual Veluna back and runs
    // a pass.
    struct TrialEnd {
        bool keep = false;           // the user chose Keep (honoured only in time and in effect)
        bool refreshControls = true; // a pass follows
        bool restoreVirtual = true;  // the virtual Veluna the trial turned off comes back on a revert
    };
    void finishModePreview(TrialEnd end);
    void changeRefresh(double rate, const PhysicalDisplay& d, std::optional<Rung> rung);
    void restoreNativeModeIfNeeded(const PhysicalDisplay& d);
    // The desktop-usable modes, the current one first among equals, one per signature, largest first.
    static std::vector<platform::DisplayMode>
    resolutionModes(const std::vector<platform::DisplayMode>& modes,
                    const std::optional<platform::DisplayMode>& current);
    // The modes of the current resolution at every refresh rate (duplicates kept).
    static std::vector<ModeInfo> nativeRefreshModes(const std::optional<platform::DisplayMode>& current,
                                                    const std::vector<ModeInfo>& modes,
                                                    const std::vector<platform::DisplayMode>& refs);

    // ---- Virtual Veluna ----
    using EnableCompletion = std::function<void(bool)>;
    // What an enable asks for: a size and rate (none: the stored or the best ones), and whether the
    // user chose them (then they are stored, and a failure is said in the engine's own words).
    struct EnableRequest {
        std::optional<Rung> rung = std::nullopt;
        std::optional<double> refresh = std::nullopt;
        bool saveChoice = false;
    };
    void enableDisplay(const PhysicalDisplay& d, EnableRequest request, EnableCompletion completion);
    bool layoutSettled();
    std::optional<Rung> builtinRung();
    void toggleDisplay(const PhysicalDisplay& d);
    void selectRung(const Rung& rung, const PhysicalDisplay& d, std::optional<double> refresh);
    void rememberVirtualOutput(const VirtualHiDPI::Session& session);
    void rememberNativeOutput(const PhysicalDisplay& d, const std::optional<platform::DisplayMode>& mode);
    // Active, not built in, under the same UUID and in no mirror set.
    bool isDirectExternal(const PhysicalDisplay& d) const;

    // ---- Power ----
    // A power change: on or off, and whether the pass asked for it to bring a desktop back (then a
    // failure publishes the panels and runs no pass of its own).
    struct PowerRequest {
        bool on = false;
        bool recovering = false;
    };
    void setDisplayEnabled(const std::string& uuid, PowerRequest request);
    void applyPower(const std::string& uuid, PowerRequest request, int remaining);
    void saveDisconnectedDisplays();
    void clearReconnectedDisplays();

    // ---- Arrangement ----
    void place(DisplaySide side, const PhysicalDisplay& d, const std::string& reference,
               std::optional<std::int64_t> offset);
    bool applyPlacement(DisplaySide side, const PhysicalDisplay& d, std::optional<std::string> reference,
                        std::optional<std::int64_t> offset);
    // The stored side of the display, put back after its size changed.
    void applyStoredPlacement(const PhysicalDisplay& d);
    bool applyDisplayOrigin(Point origin, DisplayID display,
                            const std::vector<DisplayWindow::Reference>& peers);
    bool makeMain(DisplayID display);
    void persistOrigins();
    std::optional<RememberedLayout> currentRememberedLayout();
    // Whether a remembered arrangement put back is tried once more a second later, when the
    // system may have moved the displays again.
    enum class ArrangementRetry { none, oneSecondLater };
    bool restoreRememberedArrangement(ArrangementRetry retry);
    bool restoreArrangement();
    void recoverArrangement(const std::optional<PhysicalDisplay>& display);
    struct ArrangedOrigins {
        Store::Origins origins;
        std::map<std::string, DisplayID> ids;
    };
    ArrangedOrigins arrangedOrigins();
    std::vector<DisplayWindow::Reference> placementReferences(const std::vector<DisplayID>& ids);
    std::vector<DisplayWindow::Reference> placementReferencesFor(DisplayID display);
    std::optional<DisplayWindow::Reference> placementReference(DisplayID display,
                                                               const std::optional<std::string>& preferred);

    // ---- The display system's connection ----
    static constexpr Duration reconnectInterval = seconds(1);
    // The online list can be read, so what the queries said is the world as it is. A list that
    // could not be read is no empty one: nothing is torn down, forgotten or stored on it.
    bool displaySystemAnswers() const;
    // While it does not answer: the last panels, pending, under the notice; a reconnection is tried.
    void publishWithoutDisplaySystem();
    void scheduleReconnect();
    // On the main thread after a try on the connection's queue: carries on from the world as it
    // is now, a system started again included.
    void reconnected(bool ready);

    // ---- Monitor hardware ----
    // Before a panel rebuild: drops hardware state of displays that are not these online externals,
    // then probes each of them that has no reading yet.
    void updateHardware(const std::vector<PhysicalDisplay>& externals);
    void probe(const PhysicalDisplay& d);
    void readHardware(const PhysicalDisplay& d, const std::string& ticket,
                      const std::vector<MonitorControl>& commands, const std::vector<double>& retryDelays);
    // How far one write takes a level: brightness in gradual steps, or at once (after a step that
    // was not sent, so that a drag does not stall).
    enum class LevelStep { gradual, whole };
    void sendLatestLevel(const LevelKey& key, LevelStep step);

    // ---- State, read only (main thread) ----
    const MenuBarDesign& statusDesign() const { return statusDesign_; }
    const VirtualHiDPI& hidpi() const { return *hidpi_; }
    const HardwareState& hardware() const { return hardware_; }
    // The display's message, none when its panel shows none of an action's.
    std::optional<std::string> message(const std::string& uuid) const { return messages_.message(uuid); }
    const std::optional<std::string>& notice() const { return messages_.notice(); }
    const std::optional<ModePreview>& modePreview() const { return modeTrial_.modePreview(); }
    bool changingRefresh() const { return modeTrial_.isChangingRefresh(); }
    const std::map<DisplayID, std::string>& appliedNativeModes() const {
        return modeTrial_.appliedNativeModes();
    }
    const std::optional<std::string>& powerChange() const { return power_.powerChange(); }
    const std::map<std::string, DisconnectedDisplay>& disconnected() const { return power_.disconnected(); }
    const std::set<std::string>& virtualHiDPIDisplaysThisLaunch() const {
        return virtualSessions_.virtualHiDPIDisplaysThisLaunch();
    }
    const RetryBudget& enableRetries() const { return virtualSessions_.enableRetries(); }
    const std::map<DisplayID, std::string>& connectedModeDisplays() const {
        return virtualSessions_.connectedModeDisplays();
    }
    const std::set<DisplayID>& needsOutputColorCheck() const { return colorChecks_.needsOutputColorCheck(); }
    bool needsWakeColorRestore() const { return colorChecks_.needsWakeColorRestore(); }
    const std::set<std::string>& lastArrangedSet() const { return lastArrangedSet_; }

    // The system, or during a panel rebuild its readings for that rebuild.
    const platform::Platform& system() const { return readings_ ? *readings_ : services_.system; }
    // The hardware queue's own connection while it answers; once lost, the main one, which is the
    // one that reconnects.
    const platform::Platform& hardwareSystem() const {
        const auto& own = services_.hardwareSystem;
        return own && (!own->connection || own->connection->connected()) ? *own : services_.system;
    }

private:
    // Each concern's state, with its owner.
    MenuBarDesign statusDesign_;
    Store store_;
    std::shared_ptr<VirtualHiDPI> hidpi_;
    VirtualSessions virtualSessions_;
    IndependentDisplays virtualDisplays_; // the free-standing ones
    DisplayMessages messages_;
    ModeTrial modeTrial_;
    PowerState power_;
    OutputColorChecks colorChecks_;
    HardwareState hardware_;
    std::set<std::string> lastArrangedSet_; // the arranged displays when the arrangement was recovered
    std::optional<NativePanelSnapshot> nativePanelSnapshot_;
    CancelHandle reconcileWork_;
    CancelHandle reconnectWork_;
    bool reconnecting_ = false; // a try runs on the connection's queue
    bool terminating_ = false;
    bool controlsUpdatePending_ = false;
    const platform::Platform* readings_ = nullptr;
    explicit AppDelegate(Services services);

    // A job for the main queue that runs only while the controller exists.
    Task weakly(std::function<void(AppDelegate&)> job);
    void displayChanged(DisplayID id, std::uint32_t flags);
    void enableFinished(const PhysicalDisplay& d, const EnableRequest& request,
                        const std::optional<DisplayPrefs>& prefs, const VirtualHiDPI::Result& result);
    ConsoleWindow::State consoleState(std::optional<std::string> shownNotice);
    // Dials the display system on the connection's queue.
    void tryReconnect();
    DisplayID carrier(DisplayID id) const;
    // Panels, selection, application-wide state and confirmation into the console.
    void publishPanels(ConsoleWindow& console, const std::vector<DisplayWindow::Panel>& panels);
    bool isActiveDisplay(DisplayID id) const;
    bool sameConnectedDisplay(const PhysicalDisplay& d) const;
    // A failure for one display: its reason reaches the log here, once (empty: it was logged where
    // it happened), and the user's text becomes the display's message.
    void fail(const std::string& uuid, std::string_view reason, std::string text);
    // Applies origins in one configuration completed for the session.
    bool setOrigins(const std::map<DisplayID, Point>& origins);
    bool keepsAnotherDesktop(const std::string& uuid, std::optional<DisplayID> carrierID);
    DisplayWindow::Panel
    describePanel(const PhysicalDisplay& display, const std::optional<platform::DisplayMode>& current,
                  const Displays::ModesWithRefs& modes, const std::vector<platform::Screen>& screens,
                  const std::map<DisplayID, NativePanelDetails>& details,
                  const std::map<std::string, DisplayID>& desktops,
                  const std::vector<DisplayWindow::Reference>& references, const std::optional<Rung>& builtin,
                  bool busy, bool external, bool isIndependent,
                  const std::vector<DisplayPower::KnownDisplay>& known);
    // The revert of a preview: mode (and, when the layout is unchanged, origins) back for this
    // application only; false when neither configuration completed.
    bool revertModePreview(const ModePreview& preview);
    // Mirroring of the display's picture; true when the panels are to be published again.
    bool mirror(const PhysicalDisplay& d, DisplayID master, bool hasSession, DisplayID shown);
    void probeRead(const PhysicalDisplay& d, const std::string& ticket,
                   const std::map<MonitorControl, MonitorValue>& read,
                   const std::vector<double>& retryDelays);
    void levelWritten(const LevelKey& key, const LevelRequest& request, std::uint16_t step, bool reaches,
                      MonitorValue v, bool sent, std::optional<MonitorValue> readback);
    void monitorWritten(MonitorControl control, std::uint16_t value, const PhysicalDisplay& d,
                        const std::string& ticket, bool connected, bool ok,
                        std::optional<MonitorValue> readback);

    Services services_;
    std::unique_ptr<ConsoleWindow> controls_;
    std::unique_ptr<ScreenCheck> checkWindow_;
    std::optional<platform::CallbackToken> reconfiguration_;
    std::optional<platform::ObserverToken> wake_;
    std::shared_ptr<SerialQueue> connectionQueue_; // made on the first reconnection
    NotificationCenter::Token languageObserver_, localeObserver_;
};

} // namespace veluna
