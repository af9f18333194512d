// The cost of one text lookup, as views pay it on every redraw.
#include <benchmark/benchmark.h>

#include "engine/model/AppLanguage.h"
#include "engine/model/InterfaceStrings.h"

using namespace veluna;

// DoNotOptimize keeps the otherwise unused result alive, so the compiler cannot drop the lookup
// being timed.
static void lookupWithoutArguments(benchmark::State& state) {
    InterfaceStrings::values(); // parsed once, before timing
    for (auto _ : state)
        benchmark::DoNotOptimize(L("刷新显示器"));
}
BENCHMARK(lookupWithoutArguments);

// The 2 goes with the key's %@, so the time includes handling one argument.
static void lookupWithOneArgument(benchmark::State& state) {
    InterfaceStrings::values();
    for (auto _ : state)
        benchmark::DoNotOptimize(L("显示器 %@", 2));
}
BENCHMARK(lookupWithOneArgument);

// Holds only while the table lacks this key; adding it would time a hit instead.
static void lookupOfAMissingKey(benchmark::State& state) {
    InterfaceStrings::values();
    for (auto _ : state)
        benchmark::DoNotOptimize(L("没有这个键"));
}
BENCHMARK(lookupOfAMissingKey);

// Parses afresh on every iteration, with fetching the embedded text inside the timed loop.
static void parseTheTable(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(InterfaceStrings::parse(InterfaceStrings::embeddedText()));
}
BENCHMARK(parseTheTable)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
