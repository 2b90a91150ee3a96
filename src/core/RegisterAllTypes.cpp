#include "core/RegisterAllTypes.h"

#include "core/CoreConfigTypes.h"
#include "core/CoreHostTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/RegisterEngineTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/web/WebTypes.h"

void RegisterAllTypes() {
  engine::RegisterEngineTypes();
  engine::RegisterAssetTypes();
  engine::RegisterRenderTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterWebTypes();
  engine::RegisterAnimTypes();
  RegisterCoreConfigTypes();
  RegisterCoreHostTypes();
}
