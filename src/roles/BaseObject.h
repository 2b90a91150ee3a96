#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "animation/RoleObjectAnimationLayer.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Variant.h"
#include "engine/math/Vector3.h"
#include "engine/math/WrapMode.h"

class AnimationEx;
class BaseObjectTab;
class ModelObject;
class ModelObjectTab;
namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine


// The model base of every loadable character or model: turns a role description into a visible,
// animated model in stages (description, part descriptions, skeleton, parts, clips, sounds),
// every stage answered under a load ticket so a load may restart at any time, and keeps the last
// finished model on screen until a reload is complete. Also the play, bone and sound operations
// that controllers and scripts use on every role.
class BaseObject : public engine::Behaviour {
  MM_OBJECT(BaseObject, engine::Behaviour)
 public:
  enum class LoadingType : int32_t { None = 0, Create = 1, Tab = 2, Body = 3, Models = 4, FinishAnim = 5, Finish = 6 };
  using OnObjectLoadFinish = engine::Delegate<void(engine::GameObject*)>;
  using ModelList = std::vector<std::shared_ptr<ModelObject>>;
  using StringList = std::vector<std::string>;
  using Callback = std::function<void()>;

  BaseObject();

  static inline bool UseSkinMeshCombine = false;
  std::string CurAnimName;
  std::string AddMixAnimName;
  std::optional<std::vector<bool>> needLoadAnimation;
  std::unordered_map<std::string, std::string> normalAnimations;
  std::unordered_map<std::string, std::string> unLoadAnimations;
  std::unordered_map<std::string, float> unLoadAnimationEndTime;
  StringList unLoadAnimationLoading;
  StringList deleteKeys;
  StringList changeKeys;
  float unLoadAnimationUpdateTime = std::numeric_limits<float>::lowest();
  bool IsMovieRole = false;
  Callback LoadingAnimCallback;
  std::string LoadingRoleAnim;
  std::string LoadingAnim;
  std::string StopLoadingAnim;
  int32_t PauseCount = 0;
  std::vector<std::pair<std::string, float>> unloadAudios;
  engine::Ref<AnimationEx> CurAnimationPlayer;
  engine::Ref<AnimationEx> CloneAnimationPlayer;
  float roleScale = 1;
  float monsterTabScale = 1;
  float transformScale = 1;
  float actionScale = 1;
  float roleScaleTarget = 1;
  float actionScaleTarget = 1;
  float roleScaleBegin = 1;
  float actionScaleBegin = 1;
  float roleScaleStartTime = std::numeric_limits<float>::max();
  float actionScaleStartTime = std::numeric_limits<float>::max();
  float roleScaleTime = 0;
  float actionScaleTime = 0;
  std::unordered_map<std::string, engine::Ref<engine::Transform>> boneDic;
  engine::Ref<engine::Transform> RootTransform;
  engine::Ref<engine::Transform> BoneRootTransform;
  engine::Ref<engine::Transform> CloneBoneTransform;
  engine::Ref<engine::AudioSource> AudioPlayerLoop;
  engine::Ref<engine::AudioSource> AudioPlayerOneShot;
  engine::Ref<engine::AudioSource> AlwaysAudioPlayer;
  std::unordered_map<std::string, engine::Ref<engine::AudioClip>> AudioClips;
  std::unordered_map<std::string, std::string> AudioResPath;
  std::string MoveAnimName;
  float MoveAnimLength = 1;
  bool LastFoot1 = false, LastFoot2 = false, LastStandStep = false;
  std::unordered_map<std::string, int32_t> LoadedActionRes;
  int32_t ModelEffectCount = 0;
  int32_t LastModelEffectCount = 0;
  ModelList AllSkinMeshRender;
  ModelList AllMeshRender;
  ModelList AllAnimationMeshRender;
  ModelList AllModel;
  int32_t LoadCount = 0;
  std::shared_ptr<BaseObjectTab> RoleTab;
  std::vector<std::shared_ptr<ModelObjectTab>> AllModelsTab;
  bool ChangeMainPlayerMaterial = false;
  bool ChangeAlphaMaterial = false;
  bool IsHorse = false;
  bool IsShowModel = false;
  bool IsLowModel = false;
  bool IsImportant = false;
  bool IsLoadNow = false;
  bool IsCountLimitResObj = false;
  bool IsForceShowModelEffect = false;
  bool IsMainPlayerLoad = false;
  bool IsFirstLoad = true;
  bool IsLoadFinishHide = false;
  engine::Vector3 loadFinishBonePos{0, 0, 0};
  int32_t Qmode = 0;
  float LoadSortDistance = 0;
  LoadingType IsLoading = LoadingType::None;
  int32_t needLoadSkinCount = 0;
  int32_t needLoadAnimCount = 0;
  int32_t needLoadAudioCount = 0;
  int32_t loadedAnimCount = 0;
  int32_t loadedAudioCount = 0;
  int32_t needLoadModelCount = 0;
  int32_t loadedModelCount = 0;
  std::optional<StringList> needLoadModels;
  std::optional<StringList> lastModels;
  std::vector<OnObjectLoadFinish> finishCallBack;
  ModelList DestroyModelList;
  StringList DestroyAnimList;
  StringList DestroyAudioList;

  void Awake() override;
  void OnDestroy() override;
  // The per-frame step: completion check, clip-cache sweep, scale blends.
  void Update() override;

  // Virtual operations a role object or display model replaces.
  virtual void ReInit();
  virtual void OnBeginLoadCall() {}
  virtual void OnLoadBodyCall() {}
  virtual void OnLoadFinishCall();
  virtual void PlayDefaultAnim();

  // Loading.
  void LoadSurface(const std::string& path) { LoadSurface(path, std::nullopt, nullptr); }
  void LoadSurface(const std::string& path, const StringList& equips);
  void LoadSurface(const std::string& path, OnObjectLoadFinish callBack) { LoadSurface(path, std::nullopt, std::move(callBack)); }
  void LoadSurface(const std::string& path, std::optional<StringList> models, OnObjectLoadFinish callBack);
  void LoadSurface(std::shared_ptr<BaseObjectTab> tab) { LoadSurface(std::move(tab), std::nullopt, nullptr); }
  void LoadSurface(std::shared_ptr<BaseObjectTab> tab, OnObjectLoadFinish callBack) {
    LoadSurface(std::move(tab), std::nullopt, std::move(callBack));
  }
  void LoadSurface(std::shared_ptr<BaseObjectTab> tab, std::optional<StringList> models, OnObjectLoadFinish callBack);
  void LoadLastSurface();
  void AddFinishCall(OnObjectLoadFinish callBack);
  void RemoveFinishCall(const OnObjectLoadFinish& callBack);
  void SetLoadSortDistance(float dis);
  void LoadAnimations(const std::optional<StringList>& keys, const std::optional<StringList>& values,
                      const std::optional<std::vector<bool>>& needload);
  void OnLoadFinish();
  void DestroyRes();

  // Bones.
  AnimationEx* AnimationPlayer() const;
  engine::Transform* FindBone(const std::string& name) const;
  engine::Transform* FindBoneWithLoading(const std::string& name) const;
  static engine::Transform* FindTrans(const std::string& name, engine::Transform* trans);
  void SaveBoneDic();
  void SaveBoneDic(engine::Transform* trans);
  const std::unordered_map<std::string, engine::Ref<engine::Transform>>& GetBoneDic() const { return boneDic; }

  // Clips.
  bool HasAnim(const std::string& name) const;
  bool IsPlaying(const std::string& name) const;
  float GetAnimTime(const std::string& name) const;
  float GetAnimLength(const std::string& name) const;
  float GetAnimSpeed(const std::string& name) const;
  void PlayAnim(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode) {
    PlayAnim(name, speed, layer, wrapmode, true, 0.2f);
  }
  void PlayAnim(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode, bool cross,
                float fcrossTime);
  bool PlayAnimWithoutLoad(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode) {
    return PlayAnimWithoutLoad(name, speed, layer, wrapmode, true, 0.2f);
  }
  bool PlayAnimWithoutLoad(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode, bool cross,
                           float fcrossTime);
  void PlayAnimShow(const std::string& name, float speed, bool loop);
  void LoadAnim(const std::string& name, int32_t layer, Callback callback);
  void SetAnimTime(const std::string& name, float time);
  void SetAnimSpeed(const std::string& name, float speed);
  void StopAnim(const std::string& name) { StopAnim(name, true); }
  void StopAnim(const std::string& name, bool stopsub);
  void StopAllAnim();
  void Pause(bool pause);
  void DePause();
  void AddAnimTrans(const std::string& name, engine::Transform* trans);
  void RemoveAnimTrans(const std::string& name, engine::Transform* trans);

  // Sounds.
  void PlayAudio(const std::string& name, bool loop);
  void StopAudio(const std::string& name);
  void StopAudio();
  void PlayAlwaysAudio();
  void PlayAudioOnShotLoad(const std::string& path);

  // Resources loaded on the role's behalf, counted per path.
  int32_t LoadActionRes(const std::string& path, engine::Variant obj,
                        engine::Delegate<void(engine::Variant, engine::Object*)> callback);
  void ReleaseActionRes(const std::string& path);

  // Scale, layers and materials.
  float RoleScale() const { return roleScale * monsterTabScale * transformScale * actionScale; }
  void SetRoleScale(float v) { roleScale = v; }
  void SetScale();
  static void SetLayer(engine::Transform* trans, int32_t layer);
  void SetDefaultLayer(int32_t layer);
  void ChangeRoleMaterial();
  // Shows or hides the effect templates of every rigid part.
  void SetModelEffectActive(bool active);
  // Blends `roleScale` to `fscale` over `fTime` seconds from now.
  void SetRoleScaleBase(float fscale, float fTime);
  // Blends `actionScale` over `fTime` seconds to the previous target multiplied by `fscale`
  // (`begin`) or divided by it, so a skill's begin and end with one factor cancel, also when
  // skills overlap. A factor that is not above 0 is refused (logged).
  void SetActionScaleBase(float fscale, float fTime, bool begin);
  // Moves the skeleton away from the role's root along a curve to `tPos` (the curve pulled
  // towards `tPos` turned by `deviation`), or back to the root (`bBack`), over `fTime` seconds.
  void SetRoleTranslate(engine::Transform* tPos, engine::Vector3 deviation, float fTime, bool bBack);
  const ModelList& GetAllModel() const { return AllModel; }
  engine::Transform* GetCloneBoneTransform() const { return CloneBoneTransform.get(); }

  // The instance id the scheduler queues this role's requests under.
  int32_t RoleId() const;

 private:
  // What a play of clip `name` on `layer` comes to: nothing, a play at once, a load of the clip
  // on demand, or a wait for the model's load (animation and death layers only).
  enum class ClipPlan { Drop, PlayNow, Load, Wait };
  ClipPlan PlanClip(const std::string& name, int32_t layer) const;
  bool Destroyed() const;
  void ReleaseBonePathForRestart();
  void DropUnfinishedLoad();
  void OnRoleTab(std::shared_ptr<BaseObjectTab> tab, int32_t ticket);
  void OnModelTab(int32_t ticket);
  void LoadSurfaceBegin();
  void OnBoneLoaded(const engine::Variant& context, engine::Object* res);
  void LoadAudios(const std::optional<StringList>& keys, const std::optional<StringList>& values);
  void OnClipLoaded(const std::string& name, const std::string& path, int32_t ticket, engine::Object* res);
  void OnAudioLoaded(const std::string& name, const std::string& path, int32_t ticket, engine::Object* res);
  // Asks the role scheduler for one clip or sound of the current load (`ticket`); the answer goes
  // to `loaded`, or is given back when this role is gone.
  using NamedResLoaded = void (BaseObject::*)(const std::string&, const std::string&, int32_t, engine::Object*);
  void RequestClipOrSound(const std::string& name, const std::string& path, int32_t ticket, NamedResLoaded loaded);
  void CheckLoadFinish();
  void HandOverPreviousModel();
  void SweepClipCache();
  // The clip named while loading, fetched after everything else; `callback` runs once it is on
  // the player, or at once when it cannot arrive.
  void LoadAnimRes(const std::string& name, Callback callback);
  void FinishAfterLoadingAnim();
  // The path of the on-demand clip `name`, or empty.
  std::string OnDemandClipPath(const std::string& name) const;
  void RegisterBones(engine::Transform* trans);
  // The third part of the per-frame step: the running scale blends, once the model is finished.
  void UpdateScaleBlends();
};
