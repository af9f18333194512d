// The display system's connection. Where the display system runs apart from the application it
// can stop answering, and come back, possibly started again. A display list that could not be read
// is not an empty one: every session, wish and stored value is kept, the console says that the
// display system does not answer, and a try on the scheduler reconnects on a worker; then the
// pass carries on from the world as it is.

#include "app/controller/AppDelegate.h"
#include "core/Log.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

bool AppDelegate::displaySystemAnswers() const {
    return system().displays->onlineDisplayList().has_value();
}

void AppDelegate::publishWithoutDisplaySystem() {
    auto& console = controls();
    auto panels = console.panels();
    for (auto& p : panels)
        p.pending = true;
    console.setPanels(panels);
    services_.statusMenu.updateStatusItem(panels);
    console.publish(consoleState(L("macOS 显示服务没有响应，恢复后 Veluna 会重新连接。")));
    scheduleReconnect();
}

void AppDelegate::scheduleReconnect() {
    if (!system().connection || reconnectWork_ || reconnecting_ || terminating_) return;
    reconnectWork_ = services_.scheduler.after(reconnectInterval, weakly([](AppDelegate& self) {
                                                   self.reconnectWork_.reset();
                                                   self.tryReconnect();
                                               }));
}

void AppDelegate::tryReconnect() {
    reconnecting_ = true;
    if (!connectionQueue_) connectionQueue_ = services_.scheduler.serialQueue("local.veluna.display-system");
    // The connection outlives the scheduler's queues; the answer comes back to the main queue.
    connectionQueue_->async(
        [connection = system().connection, &scheduler = services_.scheduler, weak = weak_from_this()] {
            bool ready = connection->reconnect();
            scheduler.post([weak, ready] {
                if (auto self = weak.lock(); self && !self->terminating_) self->reconnected(ready);
            });
        });
}

void AppDelegate::reconnected(bool ready) {
    using Resumed = platform::DisplayConnection::Resumed;
    reconnecting_ = false;
    const auto resumed = ready ? system().connection->resume() : Resumed::none;
    if (resumed == Resumed::none) {
        // Still cut off: the panels stay and the next try is scheduled.
        updateControls();
        return;
    }
    qCInfo(lcDisplay, "the display system answers again%s",
           resumed == Resumed::newSystem ? ", started anew" : "");
    if (resumed == Resumed::newSystem) {
        // The helpers' displays went with the old system; the wishes stay, so the pass makes the
        // sessions again.
        hidpi_->abandon();
        virtualDisplays_.abandon();
    }
    // The system undid this application's trial when its connection ended.
    finishModePreview({.refreshControls = false});
    // Events were missed meanwhile: every display counts as connected anew.
    const auto connected = virtualSessions_.connectedModeDisplays();
    for (const auto& [id, uuid] : connected)
        resetModeRestoration(id);
    hardware_.clear();
    nativePanelSnapshot_.reset();
    lastArrangedSet_.clear();
    updateControls();
    scheduleReconcile();
}

} // namespace veluna
