#pragma once

#include <optional>
#include <vector>

#include "engine/core/ArgTraits.h"
#include "engine/core/Variant.h"

// The scene manager's bound members, declared in parts by the files that hold them; the scene
// module's type registration runs each once.
void RegisterSceneManagerTravel();
void RegisterSceneManagerChecks();
void RegisterSceneManagerBattle();
void RegisterSceneManagerRiding();
void RegisterSceneManagerTreasure();
void RegisterSceneManagerRanges();
void RegisterSceneManagerDressing();

// A list the scripts may give as nil.
template <class E>
std::optional<std::vector<E>> ListOrNil(const engine::Variant& v) {
  if (v.IsNil()) return std::nullopt;
  return engine::FromVariantArg<std::vector<E>>(v);
}
