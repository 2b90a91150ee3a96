/*
 * Hands out process-wide unique lambda ids from an atomic counter.
 */
#include "engine/core/Delegate.h"

namespace engine::detail {

uint64_t NextLambdaId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine::detail
