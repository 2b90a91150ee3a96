/*
 * Runs the type registration of the engine's subsystems, then the toolkit's, then the core config
 * and host types, in one fixed sequence. It keeps no guard of its own, so repeating the call
 * relies on each called function tolerating it.
 */
#include "core/RegisterAllTypes.h"

#include "core/CoreConfigTypes.h"
#include "core/CoreHostTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetTypes.h"
#include "engine/audio/Audio.h"
#include "engine/camera/CameraTypes.h"
#include "engine/font/FontTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/RegisterEngineTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/web/WebTypes.h"
#include "toolkit/RegisterToolkitTypes.h"

void RegisterAllTypes() {
  engine::RegisterEngineTypes();
  engine::RegisterAssetTypes();
  engine::RegisterAudioTypes();
  engine::RegisterRenderTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterWebTypes();
  engine::RegisterAnimTypes();
  engine::RegisterCameraTypes();
  engine::RegisterFontTypes();
  toolkit::RegisterToolkitTypes();
  RegisterCoreConfigTypes();
  RegisterCoreHostTypes();
}
