/*
 * Answers from a panel snapshot, and the Mac's volume where known, what the quick controls offer.
 * Having a volume and having a slider are separate questions: a monitor reading with a maximum of
 * 0 counts for the first but gives no level for the second.
 */
#include "app/levels/QuickControls.h"

#include <algorithm>

namespace veluna {

bool levelsUsable(const DisplayWindow::Panel& panel) {
    return panel.connected && !panel.pending;
}

std::optional<double> monitorVolume(const DisplayWindow::Panel& panel) {
    auto found = panel.hardware.find(MonitorControl::volume);
    if (found == panel.hardware.end() || found->second.maximum == 0) return std::nullopt;
    // Converted to double before dividing, so 30 of 50 gives 0.6; 60 of 50 is capped at 1.
    return std::min(1.0, double(found->second.current) / double(found->second.maximum));
}

bool hasVolume(const DisplayWindow::Panel& panel, const std::optional<double>& systemVolume) {
    return panel.hardware.contains(MonitorControl::volume) || (panel.builtIn && systemVolume);
}

std::optional<VolumeSource> volumeSlider(const DisplayWindow::Panel& panel,
                                         const std::optional<double>& systemVolume) {
    // The monitor's own reading comes first; the Mac's volume is used only when that gives no
    // level and the panel is built in.
    if (auto level = monitorVolume(panel)) return VolumeSource{false, *level};
    if (panel.builtIn && systemVolume) return VolumeSource{true, *systemVolume};
    return std::nullopt;
}

const char* powerHelpKey(const DisplayWindow::Panel& panel) {
    if (panel.canTogglePower) return panel.connected ? "关闭显示器" : "重新连接显示器";
    return panel.connected ? "需要另一块可用的实体屏幕" : "macOS 暂时未检测到这块屏幕";
}

} // namespace veluna
