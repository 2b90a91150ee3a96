/*
 * Declares the loaders that build an engine object from the bytes of an animation asset, or return
 * null on failure.
 */
#pragma once

#include <string>

#include "engine/assets/AssetLoaders.h"

namespace engine {

Object* LoadAnimationClip(const AssetLoadContext& ctx, std::string& error);  // .anim
Object* LoadAnimatorController(const AssetLoadContext& ctx, std::string& error);  // .controller

}  // namespace engine
