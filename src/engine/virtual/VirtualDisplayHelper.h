#pragma once
// One helper child that hosts one virtual display: the parent side (this object) and the child's
// whole life (`serve`).
//
// The child is this executable started with "--virtual-helper" and the spec's payload. It answers with
// the new display's ID as 4 little-endian bytes on its standard output and keeps the display until its
// standard input ends: when stop() closes it, when the last reference to the helper goes, or when
// this process ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ChildProcess.h"
#include "engine/virtual/VirtualDisplaySpec.h"
#include "veluna/platform/Scheduler.h"
#include "veluna/platform/VirtualDisplays.h"

namespace veluna {

class RunLoop;

// Exit statuses of the helper child.
inline constexpr int kExitDone = 0;            // its input ended after the display was announced
inline constexpr int kExitBadPayload = 1;      // not base64, not a spec, or a limit broken
inline constexpr int kExitNotCreated = 2;      // the system refused to create the display
inline constexpr int kExitSettingsRefused = 3; // the system refused the display's modes

class VirtualDisplayHelper : public std::enable_shared_from_this<VirtualDisplayHelper> {
public:
    using Completion = std::function<void(std::optional<std::uint32_t>)>;
    static constexpr Duration answerTimeout = std::chrono::seconds(4);
    static constexpr std::string_view helperArgument = "--virtual-helper";

    // `executable` is the program started as the child: by default the very program this process
    // runs, even after its file was replaced on disk. The scheduler must outlive the helper's
    // pending read.
    static std::shared_ptr<VirtualDisplayHelper>
    make(Scheduler& scheduler, std::optional<std::string> executable = ChildProcess::runningExecutable());
    ~VirtualDisplayHelper();

    // Launches the child for the spec and reports the new display's ID, or nothing on any failure,
    // exactly once on the main queue (synchronously for failures before the launch). Once per helper.
    void start(const VirtualDisplaySpec& spec, Completion completion);
    // The same with a payload text as it goes on the command line.
    void start(const std::string& payload, Completion completion);
    // Closes the child's input, so that it removes its display and ends. Idempotent.
    void stop();

    // The child's side: decodes the payload, creates the display through the virtual displays that
    // `connect` gives (none: the system is unreachable, which counts as a refusal), announces its ID
    // and keeps it until standard input ends. Never returns: ends the process with a status above.
    // `loop` is the process's main queue.
    using ConnectDisplays = std::function<platform::VirtualDisplays*()>;
    [[noreturn]] static void serve(const std::string& payload, const ConnectDisplays& connect, RunLoop& loop);

    // The child, once launched (tests watch its exit).
    std::shared_ptr<ChildProcess> process() const { return process_; }

private:
    VirtualDisplayHelper(Scheduler& scheduler, std::optional<std::string> executable);
    void answered(std::uint32_t id);

    Scheduler& scheduler_;
    std::optional<std::string> executable_;
    std::shared_ptr<ChildProcess> process_;
    std::optional<Completion> pending_;
    bool launched_ = false;
    std::shared_ptr<bool> replied_ = std::make_shared<bool>(false); // shared with the time-out
};

} // namespace veluna
