/*
 * Splits rows into contiguous bands and runs them in parallel, one band on the calling thread and
 * the rest on the global dispatch queue, then blocks until all have finished. The band count grows
 * with the picture height, one band per 32 rows, but never exceeds the cores this process may use.
 */
#include "platform/av/detail/RowBands.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/foundation/DispatchQueue.h"

namespace av::detail {

namespace {

constexpr int kMinRowsPerBand = 32;

// The cores this process may run on (fewer than the machine's under taskset).
int usableCores() {
    cpu_set_t set;
    // CPU_COUNT can only reach zero if the mask is empty, and max keeps the result at one or more.
    // When the affinity call fails, the hardware count is used, and a zero from it is also raised
    // to one.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

void forEachRowBand(int rows, const std::function<void(int, int)>& work) {
    // Computed once, on the first call.
    static const int cores = usableCores();
    // For example, with 100 rows and 8 cores, 100 / 32 = 3 bands. Under 64 rows there is a single
    // band, which runs inline.
    const int bands = std::clamp(rows / kMinRowsPerBand, 1, cores);
    if (bands == 1) {
        work(0, rows);
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    int left = bands - 1;
    for (int b = 1; b < bands; ++b) {
        // With 100 rows in 3 bands, the bands are [0,33), [33,66) and [66,100). Integer division
        // still covers every row with no gaps.
        const int begin = rows * b / bands, end = rows * (b + 1) / bands;
        // The task captures mutex, done, left and work by reference. This only works because the
        // wait below keeps this frame alive until every task has decremented left.
        foundation::DispatchQueue::global().async([&, begin, end] {
            work(begin, end);
            std::lock_guard lock(mutex);
            if (--left == 0) done.notify_one();
        });
    }
    // Band 0 ends at rows / bands, which equals rows * 1 / bands.
    work(0, rows / bands);
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return left == 0; });
}

}  // namespace av::detail
