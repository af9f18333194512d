#pragma once
// The parts a benchmark's controller publishes to, keeping what a real console would keep, and a
// launcher that starts no helper.
#include <map>
#include <string>
#include <vector>

#include "app/controller/AppDelegate.h"

namespace veluna::bench {

// Every part the controller publishes to, keeping what a real console would keep.
struct QuietConsole final : StatusMenu, ConsoleWindow, ScreenPreview {
    void createStatusItem() override {}
    void updateStatusItem(const std::vector<DisplayWindow::Panel>&) override {}
    void installMainMenu() override {}
    void show() override {}
    const std::optional<DisplayWindow::ModeConfirmation>& confirmation() const override { return none; }
    void setModeConfirmation(const std::optional<DisplayWindow::ModeConfirmation>&) override {}
    void revealModeConfirmation() override {}
    // Each uuid asked for gets a default identity, so a lookup of it in the result succeeds;
    // duplicates collapse into one entry.
    std::map<std::string, DisplayIdentity> identities(const std::vector<std::string>& uuids) override {
        std::map<std::string, DisplayIdentity> out;
        for (const auto& uuid : uuids)
            out[uuid] = DisplayIdentity{};
        return out;
    }
    void setPanels(const std::vector<DisplayWindow::Panel>& p) override { panels_ = p; }
    const std::vector<DisplayWindow::Panel>& panels() const override { return panels_; }
    const std::string& selectedID() const override { return selected_; }
    void setSelectedID(const std::string& uuid) override { selected_ = uuid; }
    void publish(const State&) override {}
    // The callback is dropped without being called, so nothing may wait for a chosen file.
    void chooseFile(const std::string&, const std::vector<std::string>&,
                    std::function<void(std::optional<std::filesystem::path>)>) override {}
    void open(DisplayID, const std::string&, PreviewStyle, StopHandler) override {}
    bool active() const override { return false; }
    void finish(const std::optional<std::string>&) override {}
    void updateDestination() override {}
    void retitle() override {}
    // Stays empty because setModeConfirmation ignores its argument; confirmation() returns a
    // reference and needs an object that outlives the call.
    std::optional<DisplayWindow::ModeConfirmation> none;
    std::vector<DisplayWindow::Panel> panels_;
    std::string selected_;
};

struct NoHelpers final : VirtualDisplayLauncher {
    // The completion runs before launch returns, so the caller's handler must not rely on having
    // the host yet.
    std::unique_ptr<VirtualDisplayHost> launch(const VirtualDisplaySpec&, Completion completion) override {
        completion(std::nullopt);
        return nullptr;
    }
};

} // namespace veluna::bench
