/*
 * Describes the core as a module: its name, the modules it builds on and the function that
 * registers its types. CoreModule() hands out that one description, and RegisterCoreTypes() runs
 * the Reflect function of each core class once.
 */
#include "core/CoreModule.h"

#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetTypes.h"
#include "engine/audio/Audio.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/font/FontTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/timeline/TimelineTypes.h"
#include "engine/video/VideoTypes.h"
#include "engine/web/WebTypes.h"
#include "lua/LuaModule.h"
#include "toolkit/ToolkitModule.h"

const engine::Module& CoreModule() {
  // Built on the first call, which also calls every module function listed here. None of them may
  // call CoreModule() in turn, since the static would be entered again during its own
  // initialisation.
  static const engine::Module m{"core",
                                {&engine::EngineCoreModule(), &engine::AssetsModule(), &engine::RenderModule(),
                                 &engine::PhysicsModule(), &engine::WebModule(), &engine::AnimModule(),
                                 &engine::CameraModule(), &engine::FontModule(), &engine::AudioModule(), &engine::VideoModule(),
                                 &engine::TimelineModule(), &toolkit::ToolkitModule(),
                                 &lua::LuaModule()},
                                &RegisterCoreTypes};
  return m;
}

void RegisterCoreTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // A new core class needs its Reflect call added to this list.
  ReflectTabBase();
  ReflectConstDefine();
  ReflectLuaClient();
  ReflectLuaManager();
  ReflectLuaTool();
  ReflectLuaZip();
  ReflectGameObjectCallLuaFunc();
  ReflectGameDebug();
  ReflectScheduleMgr();
  ReflectDelayTimeMgr();
  ReflectDelay();
  ReflectDeviceMsg();
  ReflectDevOverlays();
}
