#pragma once

#include <functional>

namespace av::detail {

// Runs work(begin, end) over bands of rows that together cover 0…rows: all
// but one band on the global queue, one on the calling thread; returns when
// every band is done. Small pictures stay in one band.
void forEachRowBand(int rows, const std::function<void(int begin, int end)>& work);

}  // namespace av::detail
