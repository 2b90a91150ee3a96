#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/core/Variant.h"

namespace engine {
class Texture2D;
}

// What the resource manager keeps after a load.
enum class LoadCachType : int32_t { None = 0, Obj = 1, AssetBundle = 2 };

// Who asks; UI requests (and main-player ones) go to the head of the queue.
enum class LoadModelType : int32_t { None = 0, RoleForce = 1, RoleNormal = 2, UI = 3, Other = 4 };

// (context, asset): the asset is null when the load failed.
using AsyncLoadCallBack = engine::Delegate<void(engine::Variant, engine::Object*)>;
// (context, bytes) of a web request.
using AsyncLoadUrlCallBack = engine::Delegate<void(engine::Variant, engine::Bytes)>;
// (context, text) of a web request.
using AsyncLoadUrlTextCallBack = engine::Delegate<void(engine::Variant, std::string)>;
// (context, texture) of an image read from the temporary cache folder.
using AsyncLoadUrlTextureCallBack = engine::Delegate<void(engine::Variant, engine::Texture2D*)>;
