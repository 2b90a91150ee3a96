/*
 * Ties the animation classes and their two file loaders into one module. AnimModule lists
 * AssetsModule beside it and hands over RegisterAnimTypes, whose call_once lets repeated or
 * concurrent calls register everything a single time.
 */
#include "engine/anim/AnimTypes.h"

#include <mutex>

#include "engine/anim/AnimLoaders.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/AssetTypes.h"

namespace engine {

void RegisterAnimTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    ReflectAnimationClip();
    ReflectAnimation();
    ReflectAnimator();
    RegisterAssetLoader(".anim", &LoadAnimationClip);
    RegisterAssetLoader(".controller", &LoadAnimatorController);
  });
}

const Module& AnimModule() {
  static const Module m{"engine.anim", {&AssetsModule()}, &RegisterAnimTypes};
  return m;
}

}  // namespace engine
