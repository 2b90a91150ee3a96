/*
 * Makes the role classes known to the scripts and the configuration loader, and gives the UI its
 * monster names. The module record names the modules it depends on and two entry points: one
 * registers tables and reflected types, the other installs the name service. Script calls pass
 * through the small lambdas here wherever a C++ method is overloaded, has default arguments or
 * uses types that need converting. BaseObject is registered in two passes, loading first and then
 * animation and sound, ahead of the role, monster, pet and horse registrations.
 */
#include "roles/RolesModule.h"

#include "animation/AnimationEx.h"
#include "animation/AnimationModule.h"
#include "core/CoreModule.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/audio/Audio.h"
#include "engine/core/RegisterEngineTypes.h"
#include "resource/ResourceModule.h"
#include "roles/BaseObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/BuffConfig.h"
#include "roles/RoleModelConfig.h"
#include "roles/ModelObject.h"
#include "roles/MonsterConfig.h"
#include "roles/RoleObject.h"
#include "core/ConfigTableFactory.h"
#include "engine/core/Engine.h"
#include "ui/UiPorts.h"

using engine::LuaRead;
using engine::Reflect;
using engine::Transform;
using engine::WrapMode;

namespace {

using Finish = BaseObject::OnObjectLoadFinish;
using Names = std::vector<std::string>;
using Tab = std::shared_ptr<BaseObjectTab>;

// An empty script list turns into "no list", so a script calling the overloads that use this can't
// ask for an explicitly empty set of models. A list of one or more names is copied through
// unchanged.
std::optional<Names> ListOrNone(const Names& list) { return list.empty() ? std::nullopt : std::optional<Names>(list); }

// The description record crosses as a read-only value: scripts read a role's description but
// neither build nor write one.
void RegisterDescriptions() {
  using T = BaseObjectTab;
  // Props with a null setter can't be written. The optional members are flattened with value_or,
  // so a script sees an absent name or list as an empty one and can't tell the two apart. A new
  // field needs LuaRead as well to keep the record read-only.
  Reflect<T>()
      .Prop("Name", [](T& t) { return t.Name.value_or(""); }, nullptr, LuaRead)
      .Prop("BonePath", [](T& t) { return t.BonePath.value_or(""); }, nullptr, LuaRead)
      .Field("MixBone", &T::MixBone, LuaRead)
      .Prop("AnimNameList", [](T& t) { return t.AnimNameList.value_or(Names{}); }, nullptr, LuaRead)
      .Prop("AudioNameList", [](T& t) { return t.AudioNameList.value_or(Names{}); }, nullptr, LuaRead)
      .Field("ModelCenter", &T::ModelCenter, LuaRead)
      .Field("BodyRadius", &T::BodyRadius, LuaRead)
      .Field("Scale", &T::Scale, LuaRead)
      .Field("EffectScale", &T::EffectScale, LuaRead)
      .Field("SelectEffectScale", &T::SelectEffectScale, LuaRead)
      .Field("HeadNameHeight", &T::HeadNameHeight, LuaRead)
      .Field("MoveAnimWalk", &T::MoveAnimWalk, LuaRead)
      .Field("MoveAnimSpeed", &T::MoveAnimSpeed, LuaRead)
      .Field("MoveAnimSpeedRun", &T::MoveAnimSpeedRun, LuaRead)
      .Field("NoRotation", &T::NoRotation, LuaRead)
      .Field("IsTank", &T::IsTank, LuaRead)
      .Field("IsBoss", &T::IsBoss, LuaRead)
      .Field("BeginAction", &T::BeginAction, LuaRead)
      .Field("EndAction", &T::EndAction, LuaRead)
      .Field("RelaxAction", &T::RelaxAction, LuaRead);
  // These are the descriptions of single model parts, held to the same read-only rule as the
  // role's own record.
  Reflect<ModelObjectTab>()
      .Field("Name", &ModelObjectTab::Name, LuaRead)
      .Field("HangPoint", &ModelObjectTab::HangPoint, LuaRead)
      .Field("Skine", &ModelObjectTab::Skine, LuaRead)
      .Field("ModelPosition", &ModelObjectTab::ModelPosition, LuaRead)
      .Field("Weight", &ModelObjectTab::Weight, LuaRead)
      .Field("ForceShowEffect", &ModelObjectTab::ForceShowEffect, LuaRead);
  // The getter turns the engine reference into a plain object pointer, which is null once the part
  // has been destroyed, so scripts must check go before using it. Tab is returned as a shared
  // pointer, so a description a script holds stays alive even if the part is released.
  Reflect<ModelObject>()
      .Prop("go", [](ModelObject& m) { return m.go.get(); }, nullptr, LuaRead)
      .Prop("Tab", [](ModelObject& m) { return m.Tab; }, nullptr, LuaRead)
      .Field("EffectModel", &ModelObject::EffectModel, LuaRead);
}

// The state side of BaseObject: load calls, their finish callbacks, scale timing and the load
// flags. Unlike the descriptions, most members here are registered without the LuaRead mark;
// AnimationPlayer is the exception, with no setter. RoleScale goes through its getter and
// SetRoleScale and not through a field, so a script's write runs the same code as a C++ caller's.
void RegisterLoading() {
  using B = BaseObject;
  using L = B::LoadingType;
  // LoadSurface is registered once per argument list under one name, for a path or a ready
  // description, each with or without models and callback. The lambdas pick the C++ overload,
  // since the bare address of an overloaded method would be ambiguous. Keep the argument types
  // distinct when adding another.
  Reflect<B>()
      .Enum<L>("LoadingType", {{"None", L::None}, {"Create", L::Create}, {"Tab", L::Tab}, {"Body", L::Body},
                               {"Models", L::Models}, {"FinishAnim", L::FinishAnim}, {"Finish", L::Finish}})
      .StaticField("UseSkinMeshCombine", &B::UseSkinMeshCombine)
      .Method("ReInit", [](B& b) { b.ReInit(); })
      .Method("DestroyRes", &B::DestroyRes)
      .Method("Update", [](B& b) { b.Update(); })
      .Method("AddFinishCall", [](B& b, Finish cb) { b.AddFinishCall(std::move(cb)); })
      .Method("RemoveFinishCall", [](B& b, Finish cb) { b.RemoveFinishCall(cb); })
      .Method("LoadSurface", [](B& b, const std::string& path) { b.LoadSurface(path); })
      .Method("LoadSurface", [](B& b, const std::string& path, const Names& equips) { b.LoadSurface(path, equips); })
      .Method("LoadSurface", [](B& b, const std::string& path, Finish cb) { b.LoadSurface(path, std::move(cb)); })
      .Method("LoadSurface", [](B& b, const std::string& path, const Names& models, Finish cb) {
        // The model list passes through ListOrNone here, whereas the overload taking a path and
        // equips hands its list over as it is, even when empty.
        b.LoadSurface(path, ListOrNone(models), std::move(cb));
      })
      .Method("LoadSurface", [](B& b, Tab tab) { b.LoadSurface(std::move(tab)); })
      .Method("LoadSurface", [](B& b, Tab tab, Finish cb) { b.LoadSurface(std::move(tab), std::move(cb)); })
      .Method("LoadSurface", [](B& b, Tab tab, const Names& models, Finish cb) {
        // The description is moved and not copied, as the lambda owns its by-value argument and
        // doesn't use it again.
        b.LoadSurface(std::move(tab), ListOrNone(models), std::move(cb));
      })
      .Method("LoadLastSurface", &B::LoadLastSurface)
      .Method("OnLoadFinish", &B::OnLoadFinish)
      .Method("LoadAnimations", [](B& b, const Names& keys, const Names& values, const std::vector<bool>& needload) {
        b.LoadAnimations(keys, values, needload);
      })
      .Method("SetLoadSortDistance", &B::SetLoadSortDistance)
      .Method("LoadActionRes", &B::LoadActionRes)
      .Method("ReleaseActionRes", &B::ReleaseActionRes)
      .Field("actionScale", &B::actionScale)
      .Field("roleScaleTarget", &B::roleScaleTarget)
      .Field("actionScaleTarget", &B::actionScaleTarget)
      .Field("roleScaleBegin", &B::roleScaleBegin)
      .Field("actionScaleBegin", &B::actionScaleBegin)
      .Field("roleScaleStartTime", &B::roleScaleStartTime)
      .Field("actionScaleStartTime", &B::actionScaleStartTime)
      .Field("roleScaleTime", &B::roleScaleTime)
      .Field("actionScaleTime", &B::actionScaleTime)
      .Prop("RootTransform", [](B& b) { return b.RootTransform.get(); }, [](B& b, Transform* t) { b.RootTransform = t; })
      .Prop("BoneRootTransform", [](B& b) { return b.BoneRootTransform.get(); },
            [](B& b, Transform* t) { b.BoneRootTransform = t; })
      .Field("MoveAnimName", &B::MoveAnimName)
      .Field("MoveAnimLength", &B::MoveAnimLength)
      .Field("AllSkinMeshRender", &B::AllSkinMeshRender)
      .Field("AllMeshRender", &B::AllMeshRender)
      .Field("AllAnimationMeshRender", &B::AllAnimationMeshRender)
      .Field("LoadCount", &B::LoadCount)
      .Field("RoleTab", &B::RoleTab)
      .Field("AllModelsTab", &B::AllModelsTab)
      .Field("ChangeMainPlayerMaterial", &B::ChangeMainPlayerMaterial)
      .Field("ChangeAlphaMaterial", &B::ChangeAlphaMaterial)
      .Field("IsHorse", &B::IsHorse)
      .Field("IsShowModel", &B::IsShowModel)
      .Field("IsLowModel", &B::IsLowModel)
      .Field("IsImportant", &B::IsImportant)
      .Field("IsLoadNow", &B::IsLoadNow)
      .Field("IsCountLimitResObj", &B::IsCountLimitResObj)
      .Field("IsForceShowModelEffect", &B::IsForceShowModelEffect)
      .Field("IsMainPlayerLoad", &B::IsMainPlayerLoad)
      .Field("IsFirstLoad", &B::IsFirstLoad)
      .Field("Qmode", &B::Qmode)
      .Field("LoadSortDistance", &B::LoadSortDistance)
      .Field("IsLoading", &B::IsLoading)
      .Prop("AnimationPlayer", [](B& b) { return b.AnimationPlayer(); }, nullptr, LuaRead)
      .Prop("RoleScale", [](B& b) { return b.RoleScale(); }, [](B& b, float v) { b.SetRoleScale(v); });
}

void RegisterAnimationAndSound() {
  using B = BaseObject;
  using Done = engine::Delegate<void()>;
  // Adds to the class already opened in RegisterLoading. Methods with a single form are bound by
  // address; a short and a long form under one name, as for PlayAnim and StopAnim, are bound by
  // separate lambdas, and the short one leaves the remaining arguments to the C++ side.
  Reflect<B>()
      .Method("SetScale", &B::SetScale)
      .Method("FindBone", &B::FindBone)
      .Method("FindBoneWithLoading", &B::FindBoneWithLoading)
      // Scripts call it on a role as well as on the class.
      .Static("FindTrans", &B::FindTrans)
      .Method("FindTrans", [](B&, const std::string& name, Transform* t) { return B::FindTrans(name, t); })
      .Method("SaveBoneDic", [](B& b) { b.SaveBoneDic(); })
      .Method("SaveBoneDic", [](B& b, Transform* t) { b.SaveBoneDic(t); })
      .Method("GetBoneDic", [](B& b) {
        // Scripts get a copy of the bone map with plain pointers in place of engine references.
        // Adding or removing entries in it doesn't change the role's own map, and the copy doesn't
        // follow a later SaveBoneDic, so it should be fetched again after the skeleton changes.
        std::unordered_map<std::string, Transform*> out;
        for (const auto& [name, t] : b.GetBoneDic()) out[name] = t.get();
        return out;
      })
      .Static("SetLayer", &B::SetLayer)
      .Method("SetDefaultLayer", &B::SetDefaultLayer)
      .Method("ChangeRoleMaterial", &B::ChangeRoleMaterial)
      .Method("PlayAlwaysAudio", &B::PlayAlwaysAudio)
      .Method("PlayAudio", &B::PlayAudio)
      .Method("StopAudio", [](B& b) { b.StopAudio(); })
      .Method("StopAudio", [](B& b, const std::string& name) { b.StopAudio(name); })
      .Method("PlayAudioOnShotLoad", &B::PlayAudioOnShotLoad)
      .Method("PlayAnim", [](B& b, const std::string& n, float s, int32_t l, WrapMode w) { b.PlayAnim(n, s, l, w); })
      .Method("PlayAnim", [](B& b, const std::string& n, float s, int32_t l, WrapMode w, bool c, float t) {
        b.PlayAnim(n, s, l, w, c, t);
      })
      .Method("PlayAnimShow", &B::PlayAnimShow)
      .Method("PlayAnimWithoutLoad",
              [](B& b, const std::string& n, float s, int32_t l, WrapMode w) { return b.PlayAnimWithoutLoad(n, s, l, w); })
      .Method("PlayAnimWithoutLoad", [](B& b, const std::string& n, float s, int32_t l, WrapMode w, bool c, float t) {
        // Both forms return the C++ result to the script, unlike the PlayAnim wrappers, which
        // return nothing.
        return b.PlayAnimWithoutLoad(n, s, l, w, c, t);
      })
      .Method("LoadAnim", [](B& b, const std::string& name, int32_t layer, Done cb) {
        // The script delegate is wrapped only when it is set. Wrapping an empty one would give a
        // callback that looks valid to the loader and then calls nothing, so an empty callback is
        // passed instead.
        b.LoadAnim(name, layer, cb ? BaseObject::Callback([cb] { cb(); }) : BaseObject::Callback());
      })
      .Method("PlayDefaultAnim", [](B& b) { b.PlayDefaultAnim(); })
      .Method("HasAnim", &B::HasAnim)
      .Method("IsPlaying", &B::IsPlaying)
      .Method("StopAnim", [](B& b, const std::string& name) { b.StopAnim(name); })
      .Method("StopAnim", [](B& b, const std::string& name, bool sub) { b.StopAnim(name, sub); })
      .Method("StopAllAnim", &B::StopAllAnim)
      .Method("Pause", &B::Pause)
      .Method("DePause", &B::DePause)
      .Method("SetAnimSpeed", &B::SetAnimSpeed)
      .Method("GetAnimSpeed", &B::GetAnimSpeed)
      .Method("GetAnimLength", &B::GetAnimLength)
      .Method("SetAnimTime", &B::SetAnimTime)
      .Method("GetAnimTime", &B::GetAnimTime)
      .Method("AddAnimTrans", &B::AddAnimTrans)
      .Method("RemoveAnimTrans", &B::RemoveAnimTrans)
      .Method("GetAllModel", [](B& b) { return b.GetAllModel(); })
      .Method("SetActionScaleBase", &B::SetActionScaleBase)
      .Method("SetRoleScaleBase", &B::SetRoleScaleBase)
      .Method("SetRoleTranslate", &B::SetRoleTranslate)
      .Method("GetCloneBoneTransform", &B::GetCloneBoneTransform);
}

// The configuration loader builds the buff and monster tables and clears the description cache
// at start.
void RegisterTables() {
  // Only the factory functions are stored here; a table is built when the loader calls its
  // factory.
  ConfigTableFactory::SetTable("BuffConfig", [] { return NewConfigInstance<BuffConfig>(); });
  ConfigTableFactory::SetTable("MonsterConfig", [] { return NewConfigInstance<MonsterConfig>(); });
  // This entry exists for its side effect: it runs Init on the one shared RoleModelConfig and
  // returns null, as there is no new table to hand over. Code that goes through the factory must
  // accept that null.
  ConfigTableFactory::SetTable("RoleModelConfig", []() -> std::shared_ptr<ConfigBase> {
    RoleModelConfig::Instance().Init();
    return nullptr;
  });
}

// RoleObject's registration comes after both BaseObject passes; keep that order if the list grows.
void RegisterTypes() {
  RegisterTables();
  RegisterDescriptions();
  RegisterLoading();
  RegisterAnimationAndSound();
  ReflectRoleObject();
  ReflectMonsterConfig();
  ReflectPetObject();
  ReflectCMultiplayerHorse();
}

// The UI facade reads monster names from the engine's monster table.
struct MonsterNames : IMonsterNames {
  // Three outcomes: with no table loaded the interface's own default answers, with a table but no
  // such id the result is empty, and otherwise the row's name is copied out, so the caller doesn't
  // depend on the row staying alive.
  std::optional<std::string> MonsterName(int32_t id) override {
    const std::shared_ptr<MonsterConfig>& table = MonsterConfig::Instance.value();
    if (!table) return IMonsterNames::MonsterName(id);
    const std::shared_ptr<MonsterTab> row = table->GetTab(id);
    return row ? std::optional<std::string>(row->Name) : std::nullopt;
  }
};

// The UI side receives a plain address, so the object comes from the engine's services and not
// from a local variable, which would be gone on return.
void InstallServices(engine::Engine& engine) { UiPorts::SetMonsterNames(&engine.services.Get<MonsterNames>()); }

}  // namespace

// The record is built on the first call, which also calls the functions of the modules it depends
// on; later calls return the same object, so its address can serve as the module's identity. None
// of those modules may call back into RolesModule while building its own record, as re-entering a
// static's initialisation is undefined. The two entry points are only stored here and run when the
// engine calls them.
const engine::Module& RolesModule() {
  static const engine::Module m{
      "roles", {&CoreModule(), &ResourceModule(), &AnimationModule(), &engine::AudioModule()}, &RegisterTypes,
      &InstallServices};
  return m;
}
