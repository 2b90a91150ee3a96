/*
 * Describes the animation module to the engine: the modules it depends on and two callbacks. One
 * callback declares clips, states, players, controllers and scripted animations to the reflection
 * registry, binds the ".clip" extension to its loader and registers the two animation-state tables
 * by name. The other hands the resource layer an adapter that prepares compressed clips. The
 * adapter takes plain engine objects and picks out the clips itself, so other kinds of asset pass
 * through it untouched.
 */
#include "animation/AnimationModule.h"

#include "animation/AnimationClipEx.h"
#include "animation/AnimationStateConfig.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateEx.h"
#include "animation/MonsterAnimationStateConfig.h"
#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Reflect.h"
#include "engine/core/Engine.h"
#include "core/ConfigTableFactory.h"
#include "core/CoreModule.h"
#include "engine/core/RegisterEngineTypes.h"
#include "resource/ResourceModule.h"
#include "resource/ResourcePorts.h"
#include "ui/UiModule.h"
#include "walkmap/WalkMapModule.h"

namespace {

void RegisterTypes() {
  using engine::LuaRead;
  using engine::Reflect;

  // Compressed clips are stored as ".clip" assets.
  engine::RegisterAssetLoader(".clip", &LoadAnimationClipExAsset);

  // The three properties are given a getter only, so this declaration offers no way to assign
  // them. HermiteLerp goes through a lambda that spells out its five arguments, which fixes the
  // signature the registry sees.
  Reflect<AnimationClipEx>()
      .Prop("BoneNames", [](AnimationClipEx& c) { return c.BoneNames; })
      .Prop("Length", [](AnimationClipEx& c) { return c.Length; })
      .Prop("FrameCount", [](AnimationClipEx& c) { return c.FrameCount; })
      .Field("PerFrameTime", &AnimationClipEx::PerFrameTime, LuaRead)
      .Field("IsInit", &AnimationClipEx::IsInit, LuaRead)
      .Method("PreInitData", &AnimationClipEx::PreInitData)
      .Method("InitDataUpdate", &AnimationClipEx::InitDataUpdate)
      .Method("InitDataAll", &AnimationClipEx::InitDataAll)
      .Static("UnCompressQuaternion", &AnimationClipEx::UnCompressQuaternion)
      .Static("HermiteLerp", [](engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1, engine::Vector3 p2,
                                float t) { return AnimationClipEx::HermiteLerp(start, end, p1, p2, t); });

  // Animation and Clip are held through references, so their getters hand out the plain pointer,
  // which can be null. Mixing is changed through AddMixingTransform and RemoveMixingTransform,
  // which set the flag and the bone name together; the two fields themselves are marked LuaRead.
  Reflect<AnimationStateEx>()
      .Prop("Animation", [](AnimationStateEx& s) { return s.Animation.get(); })
      .Prop("Clip", [](AnimationStateEx& s) { return s.Clip.get(); })
      .Field("StateName", &AnimationStateEx::StateName, LuaRead)
      .Field("wrapMode", &AnimationStateEx::wrapMode)
      .Field("layer", &AnimationStateEx::layer)
      .Field("speed", &AnimationStateEx::speed)
      .Field("time", &AnimationStateEx::time)
      .Field("weight", &AnimationStateEx::weight)
      .Field("length", &AnimationStateEx::length, LuaRead)
      .Field("FadeLength", &AnimationStateEx::FadeLength)
      .Field("PlayId", &AnimationStateEx::PlayId, LuaRead)
      .Field("PlayStartTime", &AnimationStateEx::PlayStartTime)
      .Field("Enable", &AnimationStateEx::Enable)
      .Field("NeedUpdate", &AnimationStateEx::NeedUpdate, LuaRead)
      .Field("IsMixBone", &AnimationStateEx::IsMixBone, LuaRead)
      .Field("MixBoneName", &AnimationStateEx::MixBoneName, LuaRead)
      .Method("AddMixingTransform", &AnimationStateEx::AddMixingTransform)
      .Method("RemoveMixingTransform", &AnimationStateEx::RemoveMixingTransform)
      .Method("PlayInit", &AnimationStateEx::PlayInit);

  // Stop has two overloads, one without arguments and one that takes a name. The casts pick each
  // of them, since the bare address of Stop would be ambiguous here.
  Reflect<AnimationEx>()
      .Field("UpdateFrame", &AnimationEx::UpdateFrame)
      .Field("CurUpdateFrame", &AnimationEx::CurUpdateFrame, LuaRead)
      .Field("IsBoneMask", &AnimationEx::IsBoneMask)
      .Field("IsBoneMaskActive", &AnimationEx::IsBoneMaskActive)
      .Field("cullingType", &AnimationEx::cullingType)
      .Field("IsRenderUpdate", &AnimationEx::IsRenderUpdate)
      .Field("InitBoneId", &AnimationEx::InitBoneId, LuaRead)
      .Method("SaveBoneDic", &AnimationEx::SaveBoneDic)
      .Static("InitBoneMask", &AnimationEx::InitBoneMask)
      .Method("AddClip", &AnimationEx::AddClip)
      .Method("RemoveClip", &AnimationEx::RemoveClip)
      .Method("Item", &AnimationEx::Item)
      .Method("Play", &AnimationEx::Play)
      .Method("CrossFade", &AnimationEx::CrossFade)
      .Method("Stop", static_cast<void (AnimationEx::*)()>(&AnimationEx::Stop))
      .Method("Stop", static_cast<void (AnimationEx::*)(const std::string&)>(&AnimationEx::Stop))
      .Method("IsPlaying", &AnimationEx::IsPlaying)
      .Method("RefreshAllStateEnable", &AnimationEx::RefreshAllStateEnable);

  ReflectAnimationControllerBase();
  ReflectAnimationController();
  ReflectAnimationControllerMonster();
  ReflectCallLuaFunc();
  ReflectAnimationScripts();
  // The factory is given a function that makes the table, not a finished table.
  ConfigTableFactory::SetTable("AnimationStateConfig", [] { return NewConfigInstance<AnimationStateConfig>(); });
  ConfigTableFactory::SetTable("MonsterAnimationStateConfig",
                               [] { return NewConfigInstance<MonsterAnimationStateConfig>(); });
}

// Loaded clips build their frame-index caches before their first use, a bone at a time.
struct ClipPreparation : IClipPreparation {
  // True only for a clip whose IsInit is still false. The cast gives null for other asset types
  // and for a null pointer, and both count as needing nothing.
  bool NeedsPreparation(engine::Object* asset) override {
    auto* clip = dynamic_cast<AnimationClipEx*>(asset);
    return clip && !clip->IsInit;
  }
  // True means that no work is left. An asset that is not a clip reports true at once, so a caller
  // that repeats the step until it gets true ends for it as well.
  bool PrepareStep(engine::Object* asset) override {
    auto* clip = dynamic_cast<AnimationClipEx*>(asset);
    return !clip || clip->InitDataUpdate();
  }
  void PrepareAll(engine::Object* asset) override {
    if (auto* clip = dynamic_cast<AnimationClipEx*>(asset)) clip->InitDataAll();
  }
};

// The port receives a plain pointer to an object that this engine's services hold, so separate
// engines do not share one adapter.
void InstallServices(engine::Engine& engine) {
  ResourcePorts::SetClipPreparation(&engine.services.Get<ClipPreparation>());
}

}  // namespace

// The descriptor is built on the first call and then shared. Being local to the function, it does
// not depend on the order in which static objects of different sources are initialized.
const engine::Module& AnimationModule() {
  static const engine::Module m{"animation",
                                {&engine::EngineCoreModule(), &engine::AssetsModule(), &engine::AnimModule(),
                                 &CoreModule(), &ResourceModule(), &UiModule(), &WalkMapModule()},
                                &RegisterTypes,
                                &InstallServices};
  return m;
}
