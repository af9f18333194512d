#pragma once
// A controller on the default world whose monitors answer on the test's virtual time, with a
// recording level indicator.

#include "controller/ControllerFixture.h"
#include "sim/World.h"

namespace veluna::test {

struct RecordingIndicator final : LevelIndicator {
    std::vector<std::string> log;
    std::optional<std::string> shown;
    void show(LevelKind kind, double value, const std::string& name, const std::string& uuid,
              const platform::Screen& screen) override {
        shown = uuid;
        log.push_back("show " + std::to_string(int(kind)) + " " + std::to_string(value) + " " + name +
                      " on " + std::to_string(screen.screenNumber.value_or(0)));
    }
    void confirm(LevelKind kind, double value, const std::string&) override {
        log.push_back("confirm " + std::to_string(int(kind)) + " " + std::to_string(value));
    }
    void hide() override {
        shown.reset();
        log.push_back("hide");
    }
    std::optional<std::string> key() const override { return shown; }
};

class HardwareFixture : public ControllerFixture {
public:
    HardwareFixture() {
        world->setMonitorClock(&scheduler);
        levelHUD = &hud;
    }
    ~HardwareFixture() override {
        controller.reset();
        world->setMonitorClock(nullptr);
    }

    std::shared_ptr<AppDelegate> start() {
        make();
        return controller;
    }
    // Start-up as the panel builder does it: prune, then probe every online external display.
    void probeAll() {
        controller->updateHardware(controller->physicalExternals());
        scheduler.runUntilIdle();
    }
    // The values written to a monitor, in order, and how many reads followed each.
    std::vector<std::uint16_t> writes(std::uint8_t code, const std::string& uuid = kCorvidUUID) const {
        std::vector<std::uint16_t> out;
        for (const auto& t : world->i2cTraffic())
            if (t.write && t.monitor == uuid && t.bytes.size() == 6 && t.bytes[2] == code)
                out.push_back(std::uint16_t(t.bytes[3] << 8 | t.bytes[4]));
        return out;
    }
    int requests(std::uint8_t code, const std::string& uuid = kCorvidUUID) const {
        int n = 0;
        for (const auto& t : world->i2cTraffic())
            n += t.write && t.monitor == uuid && t.bytes.size() == 4 && t.bytes[2] == code;
        return n;
    }
    MonitorValue stored(MonitorControl c, const std::string& uuid = kCorvidUUID) const {
        return controller->hardware().snapshot(uuid)->values.at(c);
    }
    void setLevel(LevelKind kind, double value, bool final, platform::DisplayID id = kCorvid) {
        controller->setLevel(kind, value, final, physical(id), id);
    }

    RecordingIndicator hud;
};

} // namespace veluna::test
