/*
 * Gives each started stream its own thread, which paces itself, asks the world for the stream's
 * scene, draws it and posts the picture to the queues of the screen outputs. The stream object and
 * its thread share a core: starting launches `run` on it, stopping sets a flag and wakes the
 * thread, which then ends the world's stream and answers the waiting completions. One mutex in the
 * core guards its outputs, flags and completions; another guards the count of running threads, on
 * which the service's destructor waits. Where both are held, the core's is taken first.
 */
#include "sim/SimulatedCapture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/DisplayPicture.h"

namespace veluna::sim {

using namespace platform;

struct StreamCore;

// The streams' threads that still run: the service ends only after the last.
struct SimulatedCapture::Threads {
    std::mutex mutex;
    std::condition_variable ended;
    // Raised in startCapture before the thread exists and lowered in the last step of `run`, so a
    // thread is counted before it does anything.
    int running = 0;
    std::vector<std::weak_ptr<StreamCore>> cores;
};

class SimulatedStream;

// What a stream's thread shares with the stream: the thread never touches the stream object
// itself except through a strong reference taken for one call, so the stream may end on any
// thread, its own included.
struct StreamCore {
    StreamCore(CaptureWorld& world, std::shared_ptr<SimulatedCapture::Threads> threads,
               CaptureWorld::StreamID id, StreamConfiguration configuration,
               std::weak_ptr<StreamDelegate> delegate)
        : world(world), threads(std::move(threads)), id(id), configuration(configuration),
          delegate(std::move(delegate)) {}

    struct Output {
        std::shared_ptr<StreamOutput> output;
        StreamOutputType type;
        std::shared_ptr<SerialQueue> queue;
    };

    CaptureWorld& world;
    const std::shared_ptr<SimulatedCapture::Threads> threads;
    const CaptureWorld::StreamID id;
    const StreamConfiguration configuration;
    const std::weak_ptr<StreamDelegate> delegate;
    // Weak, because the stream owns the core and a strong reference back would keep both alive for
    // good.
    std::weak_ptr<SimulatedStream> self;

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Output> outputs;
    bool stopping = false;
    bool finished = false; // the thread hands out nothing more
    std::vector<CaptureCompletion> stops;
    // Counts posted tasks, not pictures: with two screen outputs and a queue depth of 3, the
    // second picture still goes out at a count of 2 and makes it 4, and later ones are skipped
    // until two tasks have run.
    std::atomic<int> inFlight = 0;

    void run(CaptureCompletion started);
    void end() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
    }
    void deliver(const std::shared_ptr<const PixelBuffer>& picture, FrameStatus status, std::int64_t frame);
};

class SimulatedStream final : public CaptureStream, public std::enable_shared_from_this<SimulatedStream> {
public:
    explicit SimulatedStream(std::shared_ptr<StreamCore> core) : core_(std::move(core)) {}
    ~SimulatedStream() override {
        {
            std::lock_guard lock(core_->mutex);
            core_->stopping = true;
        }
        core_->wake.notify_all();
        if (thread_.joinable()) {
            // `run` holds a strong reference while it calls the delegate or posts a picture. If
            // that turns out to be the last one, this destructor runs on the stream's own thread,
            // where a join would wait for itself.
            if (thread_.get_id() == std::this_thread::get_id())
                thread_.detach(); // its last steps touch only the core
            else
                thread_.join();
        }
    }

    std::optional<std::string> addStreamOutput(std::shared_ptr<StreamOutput> output, StreamOutputType type,
                                               std::shared_ptr<SerialQueue> queue) override {
        if (!output || !queue) return "An output and a queue are required.";
        if (auto error = core_->world.attachStreamOutput(core_->id)) return error;
        std::lock_guard lock(core_->mutex);
        core_->outputs.push_back({std::move(output), type, std::move(queue)});
        return std::nullopt;
    }

    std::optional<std::string> removeStreamOutput(const StreamOutput& output,
                                                  StreamOutputType type) override {
        std::lock_guard lock(core_->mutex);
        auto removed = std::erase_if(core_->outputs, [&](const StreamCore::Output& o) {
            return o.output.get() == &output && o.type == type;
        });
        if (removed == 0) return "The output is not one of this stream's.";
        return std::nullopt;
    }

    void startCapture(CaptureCompletion completion) override {
        {
            std::lock_guard lock(core_->mutex);
            // A stream runs once: the thread stays joinable after it has finished, so a start
            // after a stop is refused too.
            if (!thread_.joinable() && !core_->stopping) {
                {
                    std::lock_guard count(core_->threads->mutex);
                    ++core_->threads->running;
                    core_->threads->cores.push_back(core_);
                }
                thread_ = std::thread([core = core_, completion = std::move(completion)]() mutable {
                    core->run(std::move(completion));
                });
                return;
            }
        }
        if (completion) completion("The stream has started already.");
    }

    void stopCapture(CaptureCompletion completion) override {
        std::optional<std::string> now;
        {
            std::lock_guard lock(core_->mutex);
            // While the thread runs, the completion is left for it to answer. After it has
            // finished, the completion runs here with no error; before any start, with a message.
            if (thread_.joinable() && !core_->finished) {
                core_->stopping = true;
                if (completion) core_->stops.push_back(std::move(completion));
                core_->wake.notify_all();
                return;
            }
            if (!thread_.joinable()) now = "The stream is not capturing.";
        }
        if (completion) completion(now);
    }

private:
    std::shared_ptr<StreamCore> core_;
    std::thread thread_;
};

void StreamCore::run(CaptureCompletion started) {
    auto failed = world.startStream(id);
    if (started) started(failed);
    // An interval of zero would make the loop spin; it becomes 1 ms, at most about 1000 frames a
    // second.
    const auto interval =
        std::max<Duration>(configuration.minimumFrameInterval, std::chrono::milliseconds(1));
    auto next = std::chrono::steady_clock::now();
    bool systemStopped = !!failed;
    for (std::int64_t frame = 0;; ++frame) {
        {
            std::unique_lock lock(mutex);
            wake.wait_until(lock, next, [&] { return stopping; });
            if (stopping || systemStopped) {
                if (stopping) break;
                // A failed start or a stop by the world keeps the thread idle here until the
                // stream is stopped or destroyed, so a later stopCapture is still answered by this
                // thread.
                wake.wait(lock, [&] { return stopping; });
                break;
            }
        }
        // The schedule adds up from the planned time, not from now, so small delays do not slow
        // the rate. With a 16 ms interval, a frame planned at 100 but reached at 150 would put the
        // next at 116; it is moved to 150, and the one after to 166.
        next += interval;
        if (const auto now = std::chrono::steady_clock::now(); next < now) next = now; // never a burst
        auto scene = world.streamScene(id);
        if (!scene) {
            systemStopped = true;
            auto stream = self.lock();
            auto listener = delegate.lock();
            bool stoppingNow = false;
            {
                // The lock is released before the delegate is called, so the delegate may stop the
                // stream from inside its call.
                std::lock_guard lock(mutex);
                stoppingNow = stopping;
            }
            if (stream && listener && !stoppingNow) listener->stream(*stream, scene.error());
            continue;
        }
        // The outputs hold as many frames as the queue allows: this one is skipped.
        if (inFlight.load() >= std::max(1, configuration.queueDepth)) continue;
        auto picture = std::make_shared<PixelBuffer>();
        picture->width = configuration.width;
        picture->height = configuration.height;
        drawDisplayPicture(*scene, std::chrono::system_clock::now(), *picture);
        deliver(picture, frame == 0 ? FrameStatus::started : FrameStatus::complete, frame);
    }
    {
        // A stop that came before this is in `stops` and answered below; one that comes after sees
        // `finished` and is answered on its caller's thread. Either way, no completion is lost.
        std::lock_guard lock(mutex);
        finished = true;
    }
    world.endStream(id);
    std::vector<CaptureCompletion> completions;
    {
        std::lock_guard lock(mutex);
        completions.swap(stops);
    }
    for (auto& c : completions)
        c(std::nullopt);
    // Releases what the completions captured before the count drops; left to the end of the
    // function, that would happen after the service may be gone.
    completions.clear();
    // The last step: the service may end once no thread of its own uses the world.
    auto count = threads;
    std::lock_guard lock(count->mutex);
    --count->running;
    count->ended.notify_all();
}

void StreamCore::deliver(const std::shared_ptr<const PixelBuffer>& picture, FrameStatus status,
                         std::int64_t frame) {
    auto stream = self.lock();
    if (!stream) return;
    SampleBuffer sample;
    sample.imageBuffer = picture;
    sample.attachments = {SampleAttachments{static_cast<std::int64_t>(status)}};
    sample.duration = configuration.minimumFrameInterval;
    // Skipped frames count too: at 20 ms, frame 3 is stamped 60 ms whether or not frame 2 was
    // handed out.
    sample.presentationTime = configuration.minimumFrameInterval * frame;
    // Declared after `stream`, so the lock is released first. If `stream` held the last reference,
    // its destructor would otherwise lock this mutex a second time.
    std::lock_guard lock(mutex);
    if (stopping) return; // nothing is handed out once the stop has begun
    for (const auto& o : outputs) {
        if (o.type != StreamOutputType::screen) continue;
        ++inFlight;
        o.queue->async([stream, output = o.output, sample, counter = &inFlight] {
            // The stream (and so this counter) lives as long as the task.
            output->stream(*stream, sample, StreamOutputType::screen);
            --*counter;
        });
    }
}

void SimulatedCapture::shareableContent(
    bool, bool, std::function<void(std::expected<ShareableContent, std::string>)> completion) {
    SerialQueue* queue = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!requests_) requests_ = std::make_unique<WorkerQueue>("sim.capture.content");
        queue = requests_.get();
    }
    queue->async([&world = world_, completion = std::move(completion)] {
        auto content = world.captureContent();
        if (completion) completion(std::move(content));
    });
}

std::shared_ptr<CaptureStream> SimulatedCapture::makeStream(const ContentFilter& filter,
                                                            const StreamConfiguration& configuration,
                                                            std::weak_ptr<StreamDelegate> delegate) {
    const auto id = world_.createStream(filter);
    auto core = std::make_shared<StreamCore>(world_, threads_, id, configuration, std::move(delegate));
    auto stream = std::make_shared<SimulatedStream>(core);
    core->self = stream;
    return stream;
}

SimulatedCapture::SimulatedCapture(CaptureWorld& world)
    : world_(world), threads_(std::make_shared<Threads>()) {}

SimulatedCapture::~SimulatedCapture() {
    std::vector<std::weak_ptr<StreamCore>> cores;
    {
        std::lock_guard lock(threads_->mutex);
        // Taken out of the list so that `end`, which locks a core, is called without this mutex.
        // startCapture locks the two in the other order, and holding both here could deadlock.
        cores.swap(threads_->cores);
    }
    for (auto& weak : cores)
        if (auto core = weak.lock()) core->end();
    std::unique_lock lock(threads_->mutex);
    // Waits on the count rather than joining, since a stream may have detached its thread.
    threads_->ended.wait(lock, [&] { return threads_->running == 0; });
}

std::optional<PixelBuffer> SimulatedCapture::picture(DisplayID display, std::int64_t width,
                                                     std::int64_t height) {
    auto scene = world_.displayScene(display);
    if (!scene || width <= 0 || height <= 0) return std::nullopt;
    PixelBuffer out;
    out.width = width;
    out.height = height;
    drawDisplayPicture(*scene, std::chrono::system_clock::now(), out);
    return out;
}

} // namespace veluna::sim
