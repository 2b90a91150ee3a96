#include "core/CoreModule.h"

#include "core/CoreConfigTypes.h"
#include "core/CoreHostTypes.h"
#include "core/DeviceMsg.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/assets/AssetTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/font/FontTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/web/WebTypes.h"
#include "lua/LuaModule.h"
#include "toolkit/ToolkitModule.h"

const engine::Module& CoreModule() {
  static const engine::Module m{"core",
                                {&engine::EngineCoreModule(), &engine::AssetsModule(), &engine::RenderModule(),
                                 &engine::PhysicsModule(), &engine::WebModule(), &engine::AnimModule(),
                                 &engine::CameraModule(), &engine::FontModule(), &engine::AudioModule(), &toolkit::ToolkitModule(),
                                 &lua::LuaModule()},
                                [] {
                                  RegisterCoreConfigTypes();
                                  RegisterCoreHostTypes();
                                  RegisterDeviceTypes();
                                }};
  return m;
}
