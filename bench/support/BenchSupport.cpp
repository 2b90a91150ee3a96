#include "BenchSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_allocatedBytes{0};
}  // namespace

namespace bench {

int64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
int64_t AllocatedBytes() { return g_allocatedBytes.load(std::memory_order_relaxed); }

void ReportAllocsPerIteration(benchmark::State& state, int64_t before, const char* name) {
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters[name] = benchmark::Counter(static_cast<double>(AllocationCount() - before) / iterations);
}

}  // namespace bench

// Counts every heap allocation of the program. The replacements live in their own file, so no
// caller sees malloc and free inlined into them and pairs them wrongly.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  g_allocatedBytes.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
