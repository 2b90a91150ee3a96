#include "resource/ResourceModule.h"

#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/render/Shader.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/RoleResManager.h"
#include "resource/PatchTypes.h"
#include "core/CoreModule.h"

using engine::Reflect;
using engine::Variant;

namespace {

void RegisterIndex() {
  Reflect<ResourceTab>()
      .Field("Id", &ResourceTab::Id, engine::LuaRead)
      .Prop("Path", [](ResourceTab& t) { return t.Path.empty() ? Variant() : Variant(t.Path); })
      .Field("PathHash", &ResourceTab::PathHash, engine::LuaRead)
      .Field("AssetBundleIndex", &ResourceTab::AssetBundleIndex, engine::LuaRead)
      .Field("InPackage", &ResourceTab::InPackage, engine::LuaRead)
      .Field("IsAudio", &ResourceTab::IsAudio, engine::LuaRead)
      .Field("PackageId", &ResourceTab::PackageId, engine::LuaRead)
      .Field("MemSize", &ResourceTab::MemSize, engine::LuaRead)
      .Prop("AssetBundlePath", &ResourceTab::AssetBundlePath)
      .Static("IsAudioRes", [](const std::string& path) { return ResourceTab::IsAudioRes(path); });
  Reflect<ResourceConfig>()
      .StaticProp("Instance", [] { return ResourceConfig::Instance.value(); })
      .Method("GetTab", [](ResourceConfig& c, const Variant& key) {
        return key.IsNumber() ? c.GetTab(static_cast<int32_t>(key.ToInt64())) : c.GetTab(key.ToString());
      })
      .Method("GetABPathIndex", [](ResourceConfig& c, const std::string& s, bool in) { return c.GetABPathIndex(s, in); });
}

void RegisterScenesAndWeb() {
  using R = ResourceManager;
  using TextCb = AsyncLoadUrlTextCallBack;
  Reflect<R>()
      .StaticField("NoCacheBusterHost", &R::NoCacheBusterHost)
      .Field("RandomGuid", &R::RandomGuid, engine::LuaRead)
      .Field("IsLoadLevel", &R::IsLoadLevel, engine::LuaRead)
      .Field("LoadLevelPath", &R::LoadLevelPath, engine::LuaRead)
      .Field("isLoadingSceneAssetBundle", &R::isLoadingSceneAssetBundle, engine::LuaRead)
      .Field("urlLoadingCount", &R::urlLoadingCount, engine::LuaRead)
      .Method("PreLoadInPakckage", [](R& r, PreloadCallBack cb) { r.PreLoadInPakckage(std::move(cb)); })
      .Method("LoadLevel", [](R& r, const std::string& path) { r.LoadLevel(path); })
      .Method("LoadLevel", [](R& r, const std::string& path, bool force) { r.LoadLevel(path, force); })
      .Method("LoadSceneAdd", [](R& r, const std::string& path, LuaSceneCallBack cb) { r.LoadSceneAdd(path, std::move(cb)); })
      .Method("GetLoadLevelProcess", &R::GetLoadLevelProcess)
      .Method("GetFolderAllFiles", &R::GetFolderAllFiles)
      .Method("GetFolderAllFilesArr", &R::GetFolderAllFilesArr)
      .Method("LoadTextInStreamingAssets", [](R& r, const std::string& path, Variant contex, TextCb cb) {
        r.LoadTextInStreamingAssets(path, std::move(contex), std::move(cb));
      })
      .Method("LoadTextInTemporaryCachePath",
              [](R& r, const std::string& path, Variant contex, AsyncLoadUrlTextureCallBack cb) {
                r.LoadTextInTemporaryCachePath(path, std::move(contex), std::move(cb));
              })
      // A script function fits both forms; the bytes form is declared first and wins.
      .Method("LoadUrl", [](R& r, const std::string& path, Variant contex, AsyncLoadUrlCallBack cb) {
        r.LoadUrl(path, std::move(contex), std::move(cb));
      })
      .Method("LoadUrl", [](R& r, const std::string& path, Variant contex, TextCb cb) {
        r.LoadUrl(path, std::move(contex), std::move(cb));
      })
      .Method("LoadUrlPost", [](R& r, const std::string& path, const std::string& key, const std::string& value,
                                Variant contex, TextCb cb) {
        r.LoadUrlPost(path, key, value, std::move(contex), std::move(cb));
      })
      .Method("IsDownLoad", &R::IsDownLoad);
}

void RegisterManager() {
  using R = ResourceManager;
  using C = LoadCachType;
  using M = LoadModelType;
  engine::ReflectEnum<C>("LoadCachType", {{"None", C::None}, {"Obj", C::Obj}, {"AssetBundle", C::AssetBundle}});
  engine::ReflectEnum<M>("LoadModelType", {{"None", M::None}, {"RoleForce", M::RoleForce}, {"RoleNormal", M::RoleNormal},
                                           {"UI", M::UI}, {"Other", M::Other}});
  Reflect<R>()
      .StaticProp("Instance", [] { return R::Instance.get(); }, [](R* r) { R::Instance = r; })
      .StaticField("IsInGame", &R::IsInGame)
      .StaticField("ResVersion", &R::ResVersion)
      .Field("ChangeScene", &R::ChangeScene, engine::LuaRead | engine::LuaWrite)
      .Field("CutScenePreLoad", &R::CutScenePreLoad, engine::LuaRead | engine::LuaWrite)
      .Field("IsLoadingLevel", &R::IsLoadingLevel, engine::LuaRead | engine::LuaWrite)
      .Field("MaxLoadingCount", &R::MaxLoadingCount, engine::LuaRead | engine::LuaWrite)
      .Field("LoadingCount", &R::LoadingCount, engine::LuaRead)
      .Field("modelMemPath", &R::modelMemPath, engine::LuaRead | engine::LuaWrite)
      .Field("modelMems", &R::modelMems, engine::LuaRead | engine::LuaWrite)
      .Method("Load", [](R& r, const std::string& path, LoadCachType type, LoadModelType model, bool changescene,
                         bool mainplayer, Variant contex, AsyncLoadCallBack cb) {
        r.Load(path, type, model, changescene, mainplayer, std::move(contex), std::move(cb));
      })
      .Method("Load", [](R& r, const std::string& path, LoadCachType type, LoadModelType model, bool changescene,
                         Variant contex, AsyncLoadCallBack cb) {
        r.Load(path, type, model, changescene, std::move(contex), std::move(cb));
      })
      .Method("Load", [](R& r, const std::string& path, LoadCachType type, Variant contex, AsyncLoadCallBack cb) {
        r.Load(path, type, std::move(contex), std::move(cb));
      })
      .Method("Load", [](R& r, const std::string& path, bool cache, Variant contex, AsyncLoadCallBack cb) {
        r.Load(path, cache, std::move(contex), std::move(cb));
      })
      .Method("LoadNow", &R::LoadNow)
      .Method("IsResInCache", &R::IsResInCache)
      .Method("LoadFromCache", &R::LoadFromCache)
      .Method("IsResLoading", &R::IsResLoading)
      .Method("IsWorking", &R::IsWorking)
      .Method("IsLoadingUIRes", &R::IsLoadingUIRes)
      .Method("StartChangeScenePreload", &R::StartChangeScenePreload)
      .Method("EndChangeScenePreload", &R::EndChangeScenePreload)
      .Method("ReleaseRes", &R::ReleaseRes)
      .Method("ReleaseAll", &R::ReleaseAll)
      .Method("OnFixReleaseAll", &R::OnFixReleaseAll)
      .Method("PreLoadRes", &R::PreLoadRes)
      .Method("PreCacheBundle", [](R& r, const std::string& path) { r.PreCacheBundle(path); })
      .Static("FindShader", [](const std::string& name) { return R::FindShader(name); })
      .Method("InitShader", &R::InitShader)
      .Method("AddShaderName", &R::AddShaderName)
      .Method("AddShaderTextureName", &R::AddShaderTextureName)
      // The table comes back filled: the one passed (or a new one) with the built-in rows added.
      .Static("GetAllShaderTextureNames", &R::GetAllShaderTextureNames)
      .Static("GetResoucePath", [](const std::string& path) { return R::GetResoucePath(path); });
  RegisterScenesAndWeb();
}

void RegisterRoleResManager() {
  using L = LoadRequestType;
  using R = RoleResManager;
  engine::ReflectEnum<L>("LoadRequestType", {{"Res", L::Res},
                                             {"NormalAnimAudio", L::NormalAnimAudio},
                                             {"ExAnim", L::ExAnim},
                                             {"ActionRes", L::ActionRes}});
  Reflect<R>()
      .StaticProp("Instance", [] { return R::Instance.get(); })
      .Field("LeveleId", &R::LeveleId, engine::LuaRead)
      .Field("curMem", &R::curMem, engine::LuaRead)
      .Field("ModelEffectCount", &R::ModelEffectCount, engine::LuaRead | engine::LuaWrite)
      .Method("LoadRoleRes", [](R& r, int32_t id, const std::string& path, bool isLoadNow, bool isCountLimitRes,
                                bool ismain, float distance, bool action, L type, Variant obj, AsyncLoadCallBack cb) {
        r.LoadRoleRes(id, path, isLoadNow, isCountLimitRes, ismain, distance, action, type, std::move(obj), std::move(cb));
      })
      .Method("ReleaseRes", [](R& r, const std::string& path) { r.ReleaseRes(path); })
      .Method("ReleaseRes", [](R& r, const std::string& path, int32_t count) { r.ReleaseRes(path, count); })
      .Method("LoadRoleFinish", &R::LoadRoleFinish)
      .Method("DestroyRole", &R::DestroyRole)
      .Method("SetRoleLoadSortDistance", &R::SetRoleLoadSortDistance)
      .Method("AddEffectInitRequest", [](R& r, engine::GameObject* go, EffectInitCallBack cb) {
        r.AddEffectInitRequest(go, std::move(cb));
      })
      .Method("ChangeScene", &R::ChangeScene)
      .Method("GetDeleteResourceTime", &R::GetDeleteResourceTime)
      .Method("SortLoadList", &R::SortLoadList)
      .Method("CheckDeleteRequest", &R::CheckDeleteRequest);
}

}  // namespace

const engine::Module& ResourceModule() {
  static const engine::Module m{"resource", {&CoreModule()}, [] {
                                  RegisterIndex();
                                  RegisterManager();
                                  RegisterPatchTypes();
                                  RegisterRoleResManager();
                                }};
  return m;
}
