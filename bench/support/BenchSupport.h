#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

// What the benchmark programs share: a count of heap allocations (every operator new of the
// program, so a timed loop can show what it allocates) and batch timing for forms compared
// inside one benchmark.
namespace bench {

// operator new calls of the program so far.
int64_t AllocationCount();
// Bytes asked for by those calls.
int64_t AllocatedBytes();

// Sets counter `name` to the allocations since `before`, per iteration.
void ReportAllocsPerIteration(benchmark::State& state, int64_t before, const char* name = "allocs/iter");

// On a shared machine two rows measured one after the other drift apart, so forms compared run
// in alternating batches inside one benchmark, each batch adding its time to its form's total.
using Clock = std::chrono::steady_clock;

template <class Work>
void TimeBatch(Clock::duration& total, int batch, Work&& work) {
  const auto start = Clock::now();
  for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(work());
  total += Clock::now() - start;
}

// One form's total time over the baseline's.
inline double Ratio(Clock::duration form, Clock::duration baseline) {
  return std::chrono::duration<double>(form).count() / std::chrono::duration<double>(baseline).count();
}

}  // namespace bench
