/*
 * Turns one panel snapshot into the report text and the short state words used in it. diagnostics
 * gathers its lines in a fixed order, leaves out those that do not apply, and takes the brightness
 * and DDC/CI values from the two functions above it. The joined list of controls follows the
 * interface language rather than the system locale.
 */
#include "app/pages/Diagnostics.h"

#include <vector>

#include <QLocale>
#include <QStringList>

#include "app/console/DisplaySelection.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr const char* kEmDash = "\u2014";

// The list form of the interface language ("A, B and C", "A、B和C").
std::string joinedList(const std::vector<std::string>& names) {
    std::string language(AppLanguage::shared().current());
    // A tag such as "pt-BR" becomes "pt_BR", the underscore form of QLocale names.
    std::replace(language.begin(), language.end(), '-', '_');
    QStringList list;
    for (const auto& name : names)
        list << QString::fromStdString(name);
    return QLocale(QString::fromStdString(language)).createSeparatedList(list).toStdString();
}
} // namespace

std::string brightnessControl(const DisplayWindow::Panel& panel) {
    // Brightness is tested before probing, so a panel that has it reads as hardware controlled
    // even while the probe still runs.
    if (panel.brightness) return L("硬件");
    return L(panel.probingHardware ? "检测中" : "不可用");
}

std::string ddcSummary(const DisplayWindow::Panel& panel) {
    // Controls already found are held back during the probe, so a partial list is not taken for
    // the final one.
    if (panel.probingHardware) return L("检测中");
    // The array fixes the order of the names, whatever order the controls were found in.
    static constexpr std::pair<MonitorControl, const char*> order[] = {
        {MonitorControl::brightness, "亮度"}, {MonitorControl::contrast, "对比度"},
        {MonitorControl::volume, "音量"},     {MonitorControl::mute, "静音"},
        {MonitorControl::input, "输入状态"},  {MonitorControl::color, "色彩预设状态"},
    };
    std::vector<std::string> names;
    for (const auto& [control, key] : order)
        if (panel.hardware.contains(control)) names.push_back(L(key));
    if (names.empty()) return L("未检测到可用控制");
    if (names.size() == 1) return names.front();
    return joinedList(names);
}

std::string diagnostics(const DisplayWindow::Panel& panel) {
    std::vector<std::string> lines;
    lines.push_back("Veluna " + panel.applicationVersion.value_or(kEmDash));
    lines.push_back(panel.systemVersion);
    lines.push_back(displayTitle(panel) + " \u00B7 " + panel.status());
    if (const auto& m = panel.mode) {
        lines.push_back(L("界面：%@ × %@ · %@", m->width, m->height, rateLabel(m->refreshRate)));
        // A current rung decides first. Otherwise the widths do: 1920 drawn with 1920 pixels is
        // standard, 1920 drawn with 3840 is not.
        const std::string kind = panel.currentRung           ? L("虚拟 Veluna")
                                 : m->width >= m->pixelWidth ? L("标准")
                                                             : std::string("Veluna");
        lines.push_back(
            L("渲染：%@ × %@ · %@ · %@", m->pixelWidth, m->pixelHeight, panel.renderScale(), kind));
    }
    if (panel.profile) lines.push_back(L("描述文件：%@", *panel.profile));
    lines.push_back(L("亮度：%@", brightnessControl(panel)));
    // Built-in and virtual displays get no DDC/CI line at all, rather than one saying that no
    // control was detected.
    if (!panel.builtIn && !panel.isVirtual) lines.push_back("DDC/CI\uFF1A" + ddcSummary(panel));
    std::string text;
    // The line feed goes before each line but the first, so the text does not end in one.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

} // namespace veluna
