#include <benchmark/benchmark.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

// Cost of one main-queue hop, the path every manager takes back from a request.
static void BM_MainQueuePostAndRun(benchmark::State& state) {
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    int counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) foundation::DispatchQueue::main().async([&] { ++counter; });
        loop.runUntilIdle();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MainQueuePostAndRun);
