/*
 * Walks a shared object's class chain toward a wanted base, converting the pointer at each step.
 */
#include "engine/core/ArgTraits.h"

namespace engine::detail {

void* UpcastShared(void* p, const ClassInfo* from, const ClassInfo* to) {
  for (const ClassInfo* c = from; c && p; c = c->base()) {
    if (c == to) return p;
    if (!c->toBase) return nullptr;
    p = c->toBase(p);
  }
  return nullptr;
}

}  // namespace engine::detail
