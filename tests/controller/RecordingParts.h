#pragma once
// Recording stand-ins for the status item, the console window, the live preview, the panel builder
// and the workspace: each call the controller makes is one line of the log.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/controller/ControllerParts.h"
#include "veluna/platform/Workspace.h"

namespace veluna::test {

struct Recorder final : StatusMenu, ScreenPreview, PanelBuilder, platform::Workspace {
    std::vector<std::string> log;
    int updates = 0;
    std::map<DisplayID, NativePanelDetails> details;
    std::function<void()> wake;
    std::optional<DisplayWindow::ModeConfirmation> confirmation;

    void createStatusItem() override { log.push_back("createStatusItem"); }
    void updateStatusItem(const std::vector<DisplayWindow::Panel>& panels) override {
        log.push_back("updateStatusItem " + std::to_string(panels.size()));
    }
    void installMainMenu() override { log.push_back("installMainMenu"); }
    void finish(const std::optional<std::string>& message) override {
        log.push_back("preview.finish" + (message ? " " + *message : std::string{}));
    }
    void updateDestination() override {}
    void retitle() override { log.push_back("preview.retitle"); }
    void updateControls() override {
        ++updates;
        log.push_back("updateControls");
    }
    std::optional<NativePanelDetails> nativePanelDetails(const PhysicalDisplay& d) override {
        auto it = details.find(d.id);
        if (it == details.end()) return std::nullopt;
        return it->second;
    }
    void dropNativePanelSnapshot() override {}
    platform::ObserverToken observeWake(std::function<void()> observer) override {
        log.push_back("observeWake");
        wake = std::move(observer);
        return 1;
    }
    void removeObserver(platform::ObserverToken) override {
        log.push_back("removeWakeObserver");
        wake = nullptr;
    }
};

struct RecordingConsole final : ConsoleWindow {
    explicit RecordingConsole(Recorder& r) : recorder(r) { recorder.log.push_back("makeControls"); }
    void show() override { recorder.log.push_back("controls.show"); }
    const std::optional<DisplayWindow::ModeConfirmation>& confirmation() const override {
        return recorder.confirmation;
    }
    void setModeConfirmation(const std::optional<DisplayWindow::ModeConfirmation>& c) override {
        recorder.confirmation = c;
    }
    void revealModeConfirmation() override { recorder.log.push_back("revealModeConfirmation"); }
    Recorder& recorder;
};

} // namespace veluna::test
