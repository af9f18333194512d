// One control write as the hardware queue does it on the simulated bus: the service search, Set
// VCP, the pause before the read-back and the Get VCP, on a real serial queue with real waits.
// The counter "overhead_ms" is what the queue and the bus cost beyond the waits a monitor needs
// (20 ms before each write, 80 ms before the read-back, 50 ms before reading the reply).
#include <benchmark/benchmark.h>

#include <chrono>
#include <future>

#include "app/hardware/MonitorHardware.h"
#include "core/WorkerQueue.h"
#include "engine/model/Displays.h"
#include "sim/World.h"

using namespace veluna;

namespace {

constexpr auto kMandated = std::chrono::milliseconds(20 + 80 + 20 + 50);

void SetAndReadBack(benchmark::State& state) {
    auto world = sim::World::builtin();
    auto app = world->connect();
    auto system = app->platform();
    auto corvid = Displays::describe(system, 2).value();
    WorkerQueue queue("local.veluna.hardware");
    std::chrono::nanoseconds beyond{};
    std::uint16_t value = 0;
    for (auto _ : state) {
        value = std::uint16_t((value + 7) % 100);
        auto start = std::chrono::steady_clock::now();
        std::promise<bool> confirmed;
        queue.async([&] {
            bool ok = false;
            if (auto service = MonitorHardware::service(system, corvid))
                if (MonitorHardware::set(MonitorControl::volume, value, *service, queue)) {
                    queue.sleep(std::chrono::milliseconds(80));
                    auto readback = MonitorHardware::value(MonitorControl::volume, *service, queue);
                    ok = readback && readback->current == value;
                }
            confirmed.set_value(ok);
        });
        if (!confirmed.get_future().get()) state.SkipWithError("the write was not confirmed");
        beyond += std::chrono::steady_clock::now() - start - kMandated;
    }
    state.counters["overhead_ms"] = benchmark::Counter(
        std::chrono::duration<double, std::milli>(beyond).count() / double(state.iterations()));
}

} // namespace

BENCHMARK(SetAndReadBack)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
BENCHMARK_MAIN();
