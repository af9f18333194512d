/*
 * Plays the parts around the controller in tests: calls are written to a text log or kept as
 * fields, and answers come from fields the test sets. One Recorder holds all the state; the
 * console and the check window only keep a reference to it, so it must outlive them, and what they
 * recorded stays readable after they are gone. Callbacks handed over by the controller are stored
 * here, and a test calls them to play a user's choice or a wake.
 */
#pragma once
// Recording stand-ins for the status item, the console window, the live preview, the test-pattern
// window, the system's display panel, its volume and colour toggles and the workspace: each call
// the controller makes is one line of the log, and what it publishes is kept.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/controller/ControllerParts.h"
#include "veluna/platform/Workspace.h"

namespace veluna::test {

struct Recorder final : StatusMenu, ScreenPreview, DisplayPanelBridge, SystemControls, platform::Workspace {
    std::vector<std::string> log;
    // Raised by setPanels() only, so the difference between two moments tells how often the
    // controller published panels.
    int updates = 0; // panel publications
    std::function<void()> wake;
    ConsoleOutlets outlets; // what the console sends intents through

    // The console model.
    std::optional<DisplayWindow::ModeConfirmation> confirmation;
    std::vector<DisplayWindow::Panel> panels, statusPanels;
    std::string selectedID;
    ConsoleWindow::State state;
    std::map<std::string, std::string> nicknames; // by UUID

    // The display panel and the system controls.
    std::map<DisplayID, NativePanelDetails> panelDetails;
    // Counts details() calls, which leave no log line, so tests can check how long the controller
    // reuses an answer.
    int detailReads = 0;
    // The answer of setHDR() and setRotation(). False plays a refusal; the call is logged either
    // way, and panelDetails does not change with it.
    bool panelAccepts = true;
    std::optional<double> systemVolume;
    std::map<SystemColor, bool> colors;
    bool controlsAccept = true;

    // The preview and the test-pattern window.
    bool previewActive = false;
    StopHandler stop;
    std::function<void(std::optional<std::filesystem::path>)> chosen; // the open file panel

    void createStatusItem() override { log.push_back("createStatusItem"); }
    void updateStatusItem(const std::vector<DisplayWindow::Panel>& p) override {
        statusPanels = p;
        log.push_back("updateStatusItem " + std::to_string(p.size()));
    }
    void installMainMenu() override { log.push_back("installMainMenu"); }

    void open(DisplayID source, const std::string& title, PreviewStyle, StopHandler onStop) override {
        log.push_back("preview.open " + std::to_string(source) + " " + title);
        previewActive = true;
        stop = std::move(onStop);
    }
    bool active() const override { return previewActive; }
    // Only logs: previewActive stays as it was and the stop handler is not called, so a test that
    // wants the preview closed does both itself.
    void finish(const std::optional<std::string>& message) override {
        log.push_back("preview.finish" + (message ? " " + *message : std::string{}));
    }
    void updateDestination() override {}
    void retitle() override { log.push_back("preview.retitle"); }

    std::map<DisplayID, NativePanelDetails> details() override {
        ++detailReads;
        return panelDetails;
    }
    bool setHDR(DisplayID d, bool on) override {
        log.push_back("setHDR " + std::to_string(d) + (on ? " on" : " off"));
        return panelAccepts;
    }
    bool setRotation(DisplayID d, std::int32_t degrees) override {
        log.push_back("setRotation " + std::to_string(d) + " " + std::to_string(degrees));
        return panelAccepts;
    }

    // Returned as set, without clamping: with systemVolume at 1.5 it is the controller that must
    // bring the published volume down to 1.0. Empty means no reading.
    std::optional<double> volume() override { return systemVolume; }
    bool setVolume(double level) override {
        if (controlsAccept) systemVolume = level;
        return controlsAccept;
    }
    // A colour without an entry is unknown, which is different from known and off.
    std::optional<bool> color(SystemColor c) override {
        auto it = colors.find(c);
        if (it == colors.end()) return std::nullopt;
        return it->second;
    }
    bool setColor(SystemColor c, bool on) override {
        if (controlsAccept) colors[c] = on;
        return controlsAccept;
    }

    platform::ObserverToken observeWake(std::function<void()> observer) override {
        log.push_back("observeWake");
        wake = std::move(observer);
        return 1;
    }
    // The token is not compared, since one observer is held at a time; a second observeWake()
    // would replace the first.
    void removeObserver(platform::ObserverToken) override {
        log.push_back("removeWakeObserver");
        wake = nullptr;
    }
    bool open(const std::string& address) override {
        log.push_back("open " + address);
        return true;
    }
};

struct RecordingConsole final : ConsoleWindow {
    RecordingConsole(Recorder& r, ConsoleOutlets o) : recorder(r) {
        recorder.log.push_back("makeControls");
        recorder.outlets = std::move(o);
    }
    void show() override { recorder.log.push_back("controls.show"); }
    const std::optional<DisplayWindow::ModeConfirmation>& confirmation() const override {
        return recorder.confirmation;
    }
    void setModeConfirmation(const std::optional<DisplayWindow::ModeConfirmation>& c) override {
        recorder.confirmation = c;
    }
    void revealModeConfirmation() override { recorder.log.push_back("revealModeConfirmation"); }
    // Gives an entry for each UUID asked about; one without a nickname gets a default identity, so
    // callers need no missing-key case.
    std::map<std::string, DisplayIdentity> identities(const std::vector<std::string>& uuids) override {
        std::map<std::string, DisplayIdentity> out;
        for (const auto& uuid : uuids) {
            DisplayIdentity identity;
            if (auto it = recorder.nicknames.find(uuid); it != recorder.nicknames.end())
                identity.nickname = it->second;
            out[uuid] = identity;
        }
        return out;
    }
    // Replaces the whole list, so a reference to one of the earlier panels must not be used after
    // the next publication.
    void setPanels(const std::vector<DisplayWindow::Panel>& panels) override {
        ++recorder.updates;
        recorder.log.push_back("updateControls");
        recorder.panels = panels;
    }
    const std::vector<DisplayWindow::Panel>& panels() const override { return recorder.panels; }
    const std::string& selectedID() const override { return recorder.selectedID; }
    void setSelectedID(const std::string& uuid) override { recorder.selectedID = uuid; }
    void publish(const State& state) override { recorder.state = state; }
    // Returns at once without an answer: the completion is kept in chosen for the test to call,
    // and a newer request replaces it.
    void chooseFile(const std::string& title, const std::vector<std::string>&,
                    std::function<void(std::optional<std::filesystem::path>)> completion) override {
        recorder.log.push_back("chooseFile " + title);
        recorder.chosen = std::move(completion);
    }
    Recorder& recorder;
};

struct RecordingCheck final : ScreenCheck {
    explicit RecordingCheck(Recorder& r) : recorder(r) { recorder.log.push_back("makeCheckWindow"); }
    // Writes pattern, screen and origin as one line; the frame's size is left out, so the log
    // cannot tell apart two frames with the same origin.
    void run(DisplayID screen, const Rect& frame, CheckPattern pattern) override {
        recorder.log.push_back("check " + std::string(rawValue(pattern)) + " on " + std::to_string(screen) +
                               " at " + std::to_string(frame.origin.x) + "," +
                               std::to_string(frame.origin.y));
    }
    Recorder& recorder;
};

} // namespace veluna::test
