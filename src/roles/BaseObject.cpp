/*
 * Builds one role's visible model in stages and gives its resources back. A load starts from a
 * description path or a held description, picks the parts, requests the skeleton, then the parts,
 * clips and sounds, and Update polls until their counts match and the finish step runs. Answers
 * arrive through callbacks at unknown times, so requests carry LoadCount as a ticket and an answer
 * from an earlier load is dropped. IsLoading gates nearly every step. The previous model's parts
 * and paths stay in the Destroy lists until the next load finishes, so a path that is held must
 * sit in exactly one owner's list.
 */
#include "roles/BaseObject.h"

#include <algorithm>

#include "animation/AnimationClipEx.h"
#include "animation/AnimationEx.h"
#include "engine/assets/Instantiate.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "core/LogManager.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "engine/core/Time.h"
#include "roles/BaseObjectTab.h"
#include "roles/CTweenMoveRotation.h"
#include "roles/RoleModelConfig.h"
#include "roles/ModelObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using LoadRequestType = IRoleResources::LoadRequestType;

namespace {

constexpr int32_t kLayerUI = 5;
constexpr int32_t kLayerPlayer = 14;

// Clip and sound requests carry "name|path|ticket".
struct ResourceContext {
  std::string name, path;
  int32_t ticket = 0;
  bool ok = false;
};
// Leaves ok false when there are not exactly three fields or the last is no integer.
// "run|anim/run|7" gives name "run", path "anim/run" and ticket 7, so names and paths must not
// contain '|' themselves.
ResourceContext ParseContext(const engine::Variant& v) {
  ResourceContext c;
  const std::vector<std::string> p = engine::Split(v.ToString(), '|');
  if (p.size() != 3) return c;
  c.name = p[0];
  c.path = p[1];
  c.ok = engine::TryParseInt32(p[2], c.ticket);
  return c;
}

}  // namespace

// The numbers are only starting capacities; the containers may grow past them.
BaseObject::BaseObject() {
  normalAnimations.reserve(64);
  unLoadAnimations.reserve(64);
  unLoadAnimationEndTime.reserve(64);
  unLoadAnimationLoading.reserve(64);
  deleteKeys.reserve(64);
  changeKeys.reserve(64);
  unloadAudios.reserve(32);
  boneDic.reserve(128);
  AudioClips.reserve(32);
  AudioResPath.reserve(32);
  LoadedActionRes.reserve(32);
  AllSkinMeshRender.reserve(16);
  AllMeshRender.reserve(16);
  AllAnimationMeshRender.reserve(4);
  AllModel.reserve(16);
  AllModelsTab.reserve(16);
  DestroyModelList.reserve(16);
  DestroyAnimList.reserve(16);
  DestroyAudioList.reserve(16);
}

// Sources that are already set are kept, so only missing ones are added. A new one must not play
// by itself and is fully positional.
void BaseObject::Awake() {
  RootTransform = transform();
  IsLoading = LoadingType::Create;
  for (engine::Ref<engine::AudioSource>* source : {&AudioPlayerLoop, &AudioPlayerOneShot}) {
    if (*source) continue;
    engine::AudioSource* s = gameObject()->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = 1;
    RolesPorts::Sound().SetSoundDefaultParam(*s);
    *source = s;
  }
}

// DestroyRes comes first because it still needs the role's game object for its id when it signs
// off from the scheduler.
void BaseObject::OnDestroy() {
  DestroyRes();
  if (AnimationPlayer()) StopAllAnim();
  for (engine::Object* o : std::initializer_list<engine::Object*>{CurAnimationPlayer.get(), CloneAnimationPlayer.get(),
                                                                  AlwaysAudioPlayer.get()})
    if (o) engine::Object::Destroy(o);
}

// True as soon as either the component or its game object is marked, so late answers stop touching
// the role before it is really gone.
bool BaseObject::Destroyed() const { return destroyMarked() || !gameObject() || gameObject()->destroyMarked(); }

// Keys the role's queue in the scheduler; 0 when there is no game object.
int32_t BaseObject::RoleId() const { return gameObject() ? gameObject()->GetInstanceID() : 0; }

// The load check comes first, so a load that completes in this frame can already be swept and
// scaled in the same frame. The other two do nothing before the Finish stage.
void BaseObject::Update() {
  CheckLoadFinish();
  SweepClipCache();
  UpdateScaleBlends();
}

// --- Load start ------------------------------------------------------------------------------

void BaseObject::ReleaseBonePathForRestart() {
  // LoadSurfaceBegin sets Body and then asks for the skeleton, so one reference is owed from that
  // stage on. This has to run before RoleTab or IsLoading is replaced, or the wrong path, or none,
  // would be released.
  if (RoleTab && IsLoading >= LoadingType::Body)
    RolesPorts::RoleRes().ReleaseRes(RoleTab->BonePath.value_or(""), 1);
}

// Only a load between Models and its finish owns these parts and paths alone. After Finish they
// are also listed in the Destroy lists, which release them later, so here the containers are just
// emptied; releasing them too would count them down twice.
void BaseObject::DropUnfinishedLoad() {
  IRoleResources& res = RolesPorts::RoleRes();
  if (IsLoading == LoadingType::Models || IsLoading == LoadingType::FinishAnim) {
    for (const auto& part : AllModel) part->Destroy();
    for (const auto& [name, path] : normalAnimations) res.ReleaseRes(path, 1);
    for (const auto& [name, path] : AudioResPath) res.ReleaseRes(path, 1);
  }
  AllModel.clear();
  normalAnimations.clear();
  AudioResPath.clear();
  loadedAnimCount = 0;
  loadedAudioCount = 0;
}

// An empty equipment list counts as no list at all.
void BaseObject::LoadSurface(const std::string& path, const StringList& equips) {
  LoadSurface(path, equips.empty() ? std::nullopt : std::optional<StringList>(equips), nullptr);
}

// Starts from a path: the role description is fetched first, then each part's description, then
// LoadSurfaceBegin runs. A callback stays registered for later loads as well.
void BaseObject::LoadSurface(const std::string& path, std::optional<StringList> models, OnObjectLoadFinish callBack) {
  ReleaseBonePathForRestart();
  DropUnfinishedLoad();
  lastModels.reset();
  if (models) lastModels = *models;
  // Raised before the request goes out, so that answers still under way for the previous load no
  // longer match.
  ++LoadCount;
  IsLoading = LoadingType::Tab;
  needLoadModelCount = 0;
  loadedModelCount = 0;
  needLoadModels = std::move(models);
  if (callBack) finishCallBack.push_back(std::move(callBack));
  // The answer may come after the role is gone; the reference then yields null and the answer is
  // ignored.
  engine::Ref<BaseObject> self(this);
  RoleModelConfig::Instance().LoadRoleTab(path, LoadCount, [self](std::shared_ptr<BaseObjectTab> tab, int32_t ticket) {
    if (BaseObject* b = self.get()) b->OnRoleTab(std::move(tab), ticket);
  });
}

// Starts from a description already in hand, so the description stage is skipped and the skeleton
// is requested within this call. LoadCount still rises, because the skeleton, clip and sound
// answers are checked against it.
void BaseObject::LoadSurface(std::shared_ptr<BaseObjectTab> tab, std::optional<StringList> models,
                             OnObjectLoadFinish callBack) {
  ReleaseBonePathForRestart();
  DropUnfinishedLoad();
  lastModels.reset();
  if (models) lastModels = *models;
  RoleTab = std::move(tab);
  needLoadModels = std::move(models);
  if (callBack) finishCallBack.push_back(std::move(callBack));
  ++LoadCount;
  LoadSurfaceBegin();
}

// Repeats the last load with the same description and extra parts. LoadSurface resets lastModels
// and fills it again from its argument, hence the separate copy.
void BaseObject::LoadLastSurface() {
  std::optional<StringList> models = lastModels;
  LoadSurface(RoleTab, std::move(models), nullptr);
}

void BaseObject::AddFinishCall(OnObjectLoadFinish callBack) {
  if (callBack) finishCallBack.push_back(std::move(callBack));
}

// Removes the first equal entry only, so a callback added twice still runs once.
void BaseObject::RemoveFinishCall(const OnObjectLoadFinish& callBack) {
  if (!callBack) return;
  auto it = std::find(finishCallBack.begin(), finishCallBack.end(), callBack);
  if (it != finishCallBack.end()) finishCallBack.erase(it);
}

// The value is kept for requests made later; the scheduler is told only in the stages in which
// this role has requests with it.
void BaseObject::SetLoadSortDistance(float dis) {
  LoadSortDistance = dis;
  if (IsLoading == LoadingType::Body || IsLoading == LoadingType::Models)
    RolesPorts::RoleRes().SetRoleLoadSortDistance(RoleId(), dis);
}

// --- Description stage -----------------------------------------------------------------------

void BaseObject::OnRoleTab(std::shared_ptr<BaseObjectTab> tab, int32_t ticket) {
  if (!tab || ticket != LoadCount || IsLoading == LoadingType::None) return;
  RoleTab = std::move(tab);
  // A description without lists (fewer than 6 columns) names no parts: its load never completes.
  if (!RoleTab->ModelConfigPathList) return;
  const int32_t extras = needLoadModels ? static_cast<int32_t>(needLoadModels->size()) : 0;
  // The full number has to stand before the first request. With 2 extra parts and 5 of the role's
  // own, 7 answers are awaited; counting up along the way would let an immediate first answer
  // match 1 of 1 and start the body too early.
  needLoadModelCount += extras + static_cast<int32_t>(RoleTab->ModelConfigPathList->size());
  // The answers may come at once; copies keep the walk safe from what they change.
  const std::shared_ptr<BaseObjectTab> role = RoleTab;
  const std::optional<StringList> models = needLoadModels;
  engine::Ref<BaseObject> self(this);
  auto answer = [self](std::shared_ptr<ModelObjectTab>, int32_t t) {
    if (BaseObject* b = self.get()) b->OnModelTab(t);
  };
  for (const std::string& path : *role->ModelConfigPathList) RoleModelConfig::Instance().LoadModelTab(path, ticket, answer);
  if (models)
    for (const std::string& path : *models) RoleModelConfig::Instance().LoadModelTab(path, ticket, answer);
}

// A part description that failed to load counts as an answer too, so it cannot hold up the role;
// LoadSurfaceBegin leaves it out later. Testing for equality starts the body once, on the last
// answer.
void BaseObject::OnModelTab(int32_t ticket) {
  if (ticket != LoadCount || IsLoading == LoadingType::None) return;
  if (++loadedModelCount == needLoadModelCount) LoadSurfaceBegin();
}

// --- Part selection and skeleton -------------------------------------------------------------

void BaseObject::LoadSurfaceBegin() {
  if (Destroyed() || IsLoading == LoadingType::None || !RoleTab) return;
  if (!RoleTab->ModelConfigPathList) return;  // unreadable description: never completes
  IsLoading = LoadingType::Body;
  needLoadSkinCount = 0;
  // CheckLoadFinish measures progress by the sizes of these two lists against AllModelsTab, so
  // entries of the previous model would make the new load look further along than it is.
  AllMeshRender.clear();
  AllSkinMeshRender.clear();
  AllModelsTab.clear();

  std::vector<std::shared_ptr<ModelObjectTab>> candidates;
  auto collect = [&candidates](const std::string& path) {
    if (auto tab = RoleModelConfig::Instance().GetModelTab(path)) candidates.push_back(std::move(tab));
  };
  // Extra parts go in before the role's own, which matters for ties: on equal weight the earlier
  // candidate loses, so the role's own part wins over an extra one for the same slot.
  if (needLoadModels)
    for (const std::string& path : *needLoadModels) collect(path);
  for (const std::string& path : *RoleTab->ModelConfigPathList) collect(path);

  // Conflicting slot masks: the lower weight loses, the earlier on equal weights; a loser still
  // takes part in later comparisons.
  std::vector<bool> removed(candidates.size(), false);
  // Take masks 1, 3 and 2 with weights 1, 2 and 3. The first loses to the second over bit 1, the
  // second loses to the third over bit 2, and only the third is left, although the first and third
  // do not overlap.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    for (std::size_t j = i + 1; j < candidates.size(); ++j) {
      if ((candidates[i]->ModelPosition & candidates[j]->ModelPosition) <= 0) continue;
      const std::size_t loser = candidates[i]->Weight > candidates[j]->Weight ? j : i;
      removed[loser] = true;
    }
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (!removed[i]) AllModelsTab.push_back(candidates[i]);
  needLoadSkinCount = static_cast<int32_t>(
      std::count_if(AllModelsTab.begin(), AllModelsTab.end(), [](const auto& t) { return t->Skine; }));

  OnBeginLoadCall();
  engine::Ref<BaseObject> self(this);
  // LoadCount travels as the context and comes back to OnBoneLoaded, which compares it with the
  // current load.
  RolesPorts::RoleRes().LoadRoleRes(
      RoleId(), RoleTab->BonePath.value_or(""), IsLoadNow, IsCountLimitResObj, IsMainPlayerLoad, LoadSortDistance, false,
      LoadRequestType::Res, engine::Variant(LoadCount),
      AsyncLoadCallBack([self](engine::Variant context, engine::Object* res) {
        if (BaseObject* b = self.get()) b->OnBoneLoaded(context, res);
      }));
}

// Builds the new skeleton, hides the change behind a copy of the old model, and starts the parts,
// clips and sounds. A late answer is dropped without a release, since a restart and DestroyRes
// give the skeleton path back themselves.
void BaseObject::OnBoneLoaded(const engine::Variant& context, engine::Object* res) {
  if (Destroyed() || !RoleTab || IsLoading == LoadingType::None || !context.IsNumber() ||
      context.ToInt32() != LoadCount)
    return;
  IsLoading = LoadingType::Models;
  GameObject* skeleton = nullptr;
  // Without a usable asset an empty object takes the skeleton's place, so the load can still run
  // to its end.
  if (auto* templ = res ? res->As<GameObject>() : nullptr)
    skeleton = engine::Instantiate(templ);
  else
    skeleton = GameObject::Create("bone");

  // Keep the previous model on screen as a copy until this load finishes.
  GameObject* copy = nullptr;
  Vector3 copyScale{1, 1, 1};
  // Only one copy exists at a time. If a load is restarted before it finishes, the copy of the
  // last complete model stays and the half-built skeleton is simply destroyed below.
  if (BoneRootTransform && !CloneBoneTransform) {
    copyScale = BoneRootTransform->localScale();
    copy = engine::Instantiate(BoneRootTransform->gameObject());
    CloneBoneTransform = copy->transform();
    AnimationEx* from = CurAnimationPlayer.get();
    AnimationEx* to = copy->GetComponent<AnimationEx>();
    CloneAnimationPlayer = to;
    if (from && to) {
      // Clips the old player has but the instantiated copy lacks are added by name, so that the
      // current animation can be found on the copy.
      for (const auto& state : from->AllStates)
        if (!to->Item(state->StateName) && state->Clip) to->AddClip(state->Clip.get(), state->StateName);
      auto src = from->Item(CurAnimName);
      auto dst = to->Item(CurAnimName);
      if (src && dst) {
        dst->time = src->time;
        dst->speed = src->speed;
        dst->wrapMode = src->wrapMode;
        dst->layer = src->layer;
        to->Play(CurAnimName);
        // Set again after Play, so the copy goes on from the old player's position even if
        // starting the clip moved it.
        dst->time = src->time;
      }
    }
  }
  // Must follow the copying above, which reads the old skeleton's scale, clips and animation
  // state.
  if (BoneRootTransform) engine::Object::DestroyImmediate(BoneRootTransform->gameObject());

  Transform* bone = skeleton->transform();
  bone->SetParent(RootTransform.get(), false);
  bone->set_localRotation(engine::Quaternion::identity());
  bone->set_localPosition(RoleTab->ModelCenter);
  // All factors multiply, so scale changes made before or during the load carry over to the new
  // skeleton. A description scale of 2 with a roleScale of 1.5 and the rest at 1 gives 3.
  const float s = RoleTab->Scale * roleScale * monsterTabScale * transformScale * actionScale;
  bone->set_localScale(Vector3(s, s, s));
  BoneRootTransform = bone;
  SaveBoneDic();
  if (copy) {
    Transform* c = copy->transform();
    c->SetParent(RootTransform.get(), false);
    c->set_localPosition(RoleTab->ModelCenter);
    // The copy keeps the scale the old skeleton had, even if the new description asks for another
    // size.
    c->set_localScale(copyScale);
    c->set_localRotation(engine::Quaternion::identity());
  }
  if (RoleTab->bOpenMove || RoleTab->bOpenRotation) {
    auto* tween = skeleton->GetComponent<CTweenMoveRotation>();
    if (!tween) tween = skeleton->AddComponent<CTweenMoveRotation>();
    tween->SetMoveRotationData(RoleTab->bOpenRotation, RoleTab->bOpenMove, RoleTab->fRotationTime, RoleTab->fMoveTime,
                               RoleTab->fMoveOffset);
  }

  AnimationEx* player = skeleton->AddComponent<AnimationEx>();
  // Stays off while the model is incomplete; OnLoadFinish turns it on.
  player->IsRenderUpdate = false;
  player->IsBoneMask = !IsMainPlayerLoad;
  // Bosses go on animating when none of their renderers is visible; for other roles it depends on
  // the renderers.
  player->cullingType = RoleTab->IsBoss ? AnimationEx::CullingType::AlwaysAnimate : AnimationEx::CullingType::BasedOnRenderers;
  CurAnimationPlayer = player;

  AddMixAnimName.clear();
  AllModel.clear();
  // Load receives this role and could change the lists, so a copy is walked. Each part is entered
  // in AllModel before its load begins, so that a release of AllModel reaches it as well.
  const std::vector<std::shared_ptr<ModelObjectTab>> tabs = AllModelsTab;
  for (const auto& tab : tabs) {
    auto part = std::make_shared<ModelObject>();
    AllModel.push_back(part);
    part->Load(tab, *this);
  }

  // One flag per clip entry. A display model outside a movie takes just its two idle clips; other
  // roles go by the entry's type, so a Movie entry loads for a movie role and a MainPlayer entry
  // for an important one. Without the lists the flags stay unset and LoadAnimations requests
  // nothing.
  std::optional<std::vector<bool>> flags;
  if (RoleTab->AnimNeedLoad && RoleTab->AnimNameList) {
    flags.emplace();
    const bool display = IsShowModel && !IsMovieRole;
    for (std::size_t i = 0; i < RoleTab->AnimNeedLoad->size(); ++i) {
      if (display) {
        const std::string& name = i < RoleTab->AnimNameList->size() ? (*RoleTab->AnimNameList)[i] : std::string();
        flags->push_back(name == "normalstand" || name == "relax");
        continue;
      }
      switch ((*RoleTab->AnimNeedLoad)[i]) {
        case BaseObjectTab::AnimLoadType::Load: flags->push_back(true); break;
        case BaseObjectTab::AnimLoadType::MainPlayer: flags->push_back(IsImportant); break;
        case BaseObjectTab::AnimLoadType::Movie: flags->push_back(IsMovieRole); break;
        default: flags->push_back(false); break;
      }
    }
  }
  LoadAnimations(RoleTab->AnimNameList, RoleTab->AnimResPathList, flags);
  if (!IsShowModel) LoadAudios(RoleTab->AudioNameList, RoleTab->AudioPathList);
  OnLoadBodyCall();
}

// --- Clips and sounds of the body ------------------------------------------------------------

void BaseObject::LoadAnimations(const std::optional<StringList>& keys, const std::optional<StringList>& values,
                                const std::optional<std::vector<bool>>& needload) {
  needLoadAnimation.reset();
  needLoadAnimCount = 0;
  if (!keys || !values || !needload || Destroyed()) return;
  needLoadAnimation = needload;
  // Copied because an answer may come during the loop and change the description the arguments
  // refer to.
  const StringList names = *keys, paths = *values;
  const std::vector<bool> flags = *needload;
  const int32_t ticket = LoadCount;
  int32_t requests = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A name beyond the end of the flags is loaded, not skipped.
    if (i < flags.size() && !flags[i]) continue;
    // A name without a path is skipped rather than read past the list.
    if (i >= paths.size() || names[i].empty() || paths[i].empty()) continue;
    ++requests;
    RequestClipOrSound(names[i], paths[i], ticket, &BaseObject::OnClipLoaded);
  }
  // Counts requests sent, not names: of 10 names with 3 flagged off and 1 without a path, 6 are
  // awaited. Setting it after the loop is fine because the comparison is made from Update, not
  // from the answers.
  needLoadAnimCount = requests;
}

// Each answer must end in one of two ways: the handler records the path as held, or one reference
// is released. If the role is gone there is no handler to do it, so the path from the context is
// released right here. An unreadable ticket is passed on as -1, which is meant to match no load.
void BaseObject::RequestClipOrSound(const std::string& name, const std::string& path, int32_t ticket,
                                    NamedResLoaded loaded) {
  engine::Ref<BaseObject> self(this);
  RolesPorts::RoleRes().LoadRoleRes(
      RoleId(), path, IsLoadNow, IsCountLimitResObj, IsMainPlayerLoad, LoadSortDistance, false,
      LoadRequestType::NormalAnimAudio, engine::Variant(name + "|" + path + "|" + std::to_string(ticket)),
      AsyncLoadCallBack([self, loaded](engine::Variant context, engine::Object* res) {
        const ResourceContext c = ParseContext(context);
        if (BaseObject* b = self.get())
          (b->*loaded)(c.name, c.path, c.ok ? c.ticket : -1, res);
        else
          RolesPorts::RoleRes().ReleaseRes(c.path, 1);
      }));
}

// Stricter than the clips: names and paths of different lengths load no sound at all, and none is
// awaited.
void BaseObject::LoadAudios(const std::optional<StringList>& keys, const std::optional<StringList>& values) {
  needLoadAudioCount = 0;
  if (!keys || !values || Destroyed() || keys->size() != values->size()) return;
  const StringList names = *keys, paths = *values;
  const int32_t ticket = LoadCount;
  int32_t requests = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty() || paths[i].empty()) continue;
    ++requests;
    RequestClipOrSound(names[i], paths[i], ticket, &BaseObject::OnAudioLoaded);
  }
  needLoadAudioCount = requests;
}

// Takes over the path's reference if the clip belongs to the current load, and gives it back
// otherwise.
void BaseObject::OnClipLoaded(const std::string& name, const std::string& path, int32_t ticket, engine::Object* res) {
  IRoleResources& roleRes = RolesPorts::RoleRes();
  if (IsLoading == LoadingType::None || Destroyed() || !CurAnimationPlayer || ticket != LoadCount) {
    roleRes.ReleaseRes(path, 1);
    return;
  }
  // Counted before the asset is looked at, so a missing or wrongly typed clip does not keep the
  // role from finishing.
  ++loadedAnimCount;
  if (auto* clip = res ? res->As<AnimationClipEx>() : nullptr) {
    normalAnimations[name] = path;
    CurAnimationPlayer->AddClip(clip, name);
  } else {
    roleRes.ReleaseRes(path, 1);
  }
}

// Follows the same ownership rule as OnClipLoaded. The sound itself is kept by name beside its
// path, since there is no player to hold it.
void BaseObject::OnAudioLoaded(const std::string& name, const std::string& path, int32_t ticket, engine::Object* res) {
  IRoleResources& roleRes = RolesPorts::RoleRes();
  if (IsLoading == LoadingType::None || Destroyed() || !AudioPlayerLoop || ticket != LoadCount) {
    roleRes.ReleaseRes(path, 1);
    return;
  }
  ++loadedAudioCount;
  if (auto* clip = res ? res->As<engine::AudioClip>() : nullptr) {
    AudioResPath[name] = path;
    AudioClips[name] = clip;
  } else {
    roleRes.ReleaseRes(path, 1);
  }
}

// --- Completion and finish -------------------------------------------------------------------

void BaseObject::CheckLoadFinish() {
  // Second half of the first-load hiding in OnLoadFinish: the skeleton returns to its saved place
  // at the next update.
  if (IsLoadFinishHide && BoneRootTransform) {
    IsLoadFinishHide = false;
    BoneRootTransform->set_localPosition(loadFinishBonePos);
  }
  if (IsLoading != LoadingType::Models) return;
  // Each chosen part has to appear in one of the two lists. With 5 parts, 3 skinned and 2 plain
  // ones complete the model; clips and sounds must match their own counts as well.
  const std::size_t finished = AllSkinMeshRender.size() + AllMeshRender.size();
  if (AllModelsTab.size() != finished || loadedAnimCount != needLoadAnimCount || loadedAudioCount != needLoadAudioCount)
    return;
  // Leaving Models before the role animations are requested keeps later frames from requesting
  // them again.
  IsLoading = LoadingType::FinishAnim;
  if (LoadingRoleAnim.empty()) {
    OnLoadFinish();
    return;
  }
  FinishAfterLoadingAnim();
}

// The model is shown only once these clips have been answered, and the caller hears of it after
// that.
void BaseObject::FinishAfterLoadingAnim() {
  engine::Ref<BaseObject> self(this);
  LoadAnimRes(LoadingRoleAnim, [self] {
    BaseObject* b = self.get();
    if (!b) return;
    b->OnLoadFinish();
    b->LoadingRoleAnim.clear();
    if (b->LoadingAnimCallback) {
      // Called through a copy, so the callback may replace or clear LoadingAnimCallback while it
      // runs.
      Callback cb = b->LoadingAnimCallback;
      cb();
    }
  });
}

// Switches from the old model to the new one in a single call. The order matters: the stage is set
// first because ChangeRoleMaterial checks it, the old model is handed over before any animation
// starts, and the callbacks run last, when the role is complete.
void BaseObject::OnLoadFinish() {
  if (Destroyed() || IsLoading == LoadingType::None) return;
  IRoleResources& res = RolesPorts::RoleRes();
  for (const auto& part : AllModel) part->ReloadHangPoint();
  IsLoading = LoadingType::Finish;
  res.LoadRoleFinish(RoleId(), IsCountLimitResObj);
  if (CurAnimationPlayer) CurAnimationPlayer->IsRenderUpdate = true;
  for (const auto& part : AllAnimationMeshRender)
    if (part->Animation) part->Animation->IsRenderUpdate = true;
  if (CloneBoneTransform) {
    engine::Object::DestroyImmediate(CloneBoneTransform->gameObject());
    CloneBoneTransform = nullptr;
    CloneAnimationPlayer = nullptr;
  }
  for (const auto& part : AllMeshRender)
    if (part->go) part->go->SetActive(true);

  // The effect-part budget across all roles.
  int32_t effects = 0;
  // One forced part, or the role's own force flag, exempts the whole role: its effects are shown
  // and not counted.
  bool forced = false;
  for (const auto& part : AllMeshRender)
    if (part->EffectModel) {
      ++effects;
      forced = forced || (part->Tab && part->Tab->ForceShowEffect);
    }
  // The role's earlier share is returned first, or a reload would count it twice. With a limit of
  // 20 and a total of 18, 4 of them its own, 14 remain: 5 effect parts make 19 and are admitted,
  // while 7 would make 21, so all 7 are hidden and the total stays at 14.
  res.ModelEffectCount() -= LastModelEffectCount;
  LastModelEffectCount = 0;
  if (!forced && !IsForceShowModelEffect) {
    if (res.ModelEffectCount() + effects > RolesPorts::Settings().GetCurPlatformSetting().ModelEffectCount) {
      for (const auto& part : AllMeshRender)
        if (part->EffectModel && part->go) part->go->SetActive(false);
    } else {
      res.ModelEffectCount() += effects;
      LastModelEffectCount = effects;
    }
  }

  ChangeRoleMaterial();
  for (const auto& part : AllSkinMeshRender)
    if (part->go) part->go->SetActive(true);
  // Off-screen updates of skinned renderers (bosses, display models) join with the parts' renderers.

  if (IsFirstLoad && BoneRootTransform) {
    loadFinishBonePos = BoneRootTransform->localPosition();
    IsLoadFinishHide = true;
    BoneRootTransform->set_position(Vector3(-10000, -10000, -10000));
  }
  IsFirstLoad = false;
  SetScale();
  // A role shown in the UI keeps its layer. Otherwise the recursive call overwrites the whole
  // skeleton, so the parts have to set their own layers after it.
  if (gameObject()->layer() != kLayerUI) {
    SetLayer(BoneRootTransform.get(), kLayerPlayer);
    for (const auto& part : AllMeshRender) part->SetLayer();
  }
  HandOverPreviousModel();
  // Must follow the hand-over, which stops the player and would cut this animation off.
  if (RoleTab && RoleTab->BeginAction == 0) PlayDefaultAnim();
  PlayAlwaysAudio();
  PlayAudio("awake", false);
  OnLoadFinishCall();
}

// Callbacks are not removed after the call, so they run again for each later load until
// RemoveFinishCall or ReInit drops them.
void BaseObject::OnLoadFinishCall() {
  // A callback may add or remove callbacks; walk a copy.
  const std::vector<OnObjectLoadFinish> callbacks = finishCallBack;
  for (const auto& cb : callbacks)
    if (cb) cb(gameObject());
}

// Releases what the previous model held and then lists what the new one holds, so after a finished
// load the Destroy lists describe the model in use. The new references were taken during the load,
// so a path used by both models does not drop to zero in between.
void BaseObject::HandOverPreviousModel() {
  IRoleResources& res = RolesPorts::RoleRes();
  if (AnimationEx* player = AnimationPlayer()) player->Stop();
  for (const auto& part : DestroyModelList) part->Destroy();
  for (const std::string& path : DestroyAnimList) res.ReleaseRes(path, 1);
  for (const std::string& path : DestroyAudioList) res.ReleaseRes(path, 1);
  DestroyModelList.clear();
  DestroyAnimList.clear();
  DestroyAudioList.clear();
  DestroyModelList = AllModel;
  // One entry per name, so a path used under two names is listed, and later released, twice.
  for (const auto& [name, path] : normalAnimations) DestroyAnimList.push_back(path);
  for (const auto& [name, path] : AudioResPath) DestroyAudioList.push_back(path);
  loadedAnimCount = 0;
  loadedAudioCount = 0;
}

// --- Release and reuse -----------------------------------------------------------------------

void BaseObject::DestroyRes() {
  if (IsLoading == LoadingType::None) return;
  IRoleResources& res = RolesPorts::RoleRes();
  const LoadingType was = IsLoading;
  if (AnimationEx* player = AnimationPlayer()) player->Stop();
  for (auto* source : {AudioPlayerLoop.get(), AudioPlayerOneShot.get(), AlwaysAudioPlayer.get()})
    if (source) source->Stop();
  // An unfinished load holds its own parts and paths beside those of the previous model in the
  // Destroy lists, so both sets go. After Finish the lists already cover the current model, and
  // releasing AllModel too would do it twice.
  if (was == LoadingType::Models || was == LoadingType::FinishAnim) {
    for (const auto& part : AllModel) part->Destroy();
    for (const auto& [name, path] : normalAnimations) res.ReleaseRes(path, 1);
    for (const auto& [name, path] : AudioResPath) res.ReleaseRes(path, 1);
  }
  for (const auto& part : DestroyModelList) part->Destroy();
  for (const std::string& path : DestroyAnimList) res.ReleaseRes(path, 1);
  for (const std::string& path : DestroyAudioList) res.ReleaseRes(path, 1);
  // Emptied so that a later load's hand-over cannot release them a second time.
  DestroyModelList.clear();
  DestroyAnimList.clear();
  DestroyAudioList.clear();
  AllModel.clear();
  normalAnimations.clear();
  AudioResPath.clear();
  for (const auto& [name, path] : unLoadAnimations) res.ReleaseRes(path, 1);
  unLoadAnimations.clear();
  unLoadAnimationEndTime.clear();
  for (const auto& [path, until] : unloadAudios) res.ReleaseRes(path, 1);
  unloadAudios.clear();
  // An action resource may be held several times, so it is released by its count.
  for (const auto& [path, count] : LoadedActionRes) res.ReleaseRes(path, count);
  LoadedActionRes.clear();
  loadedAnimCount = 0;
  loadedAudioCount = 0;
  if (BoneRootTransform) engine::Object::DestroyImmediate(BoneRootTransform->gameObject());
  if (CloneBoneTransform) engine::Object::DestroyImmediate(CloneBoneTransform->gameObject());
  BoneRootTransform = nullptr;
  CloneBoneTransform = nullptr;
  CloneAnimationPlayer = nullptr;
  // Released after the skeleton instances are destroyed, and only if the load got far enough to
  // ask for the path.
  if (RoleTab && was >= LoadingType::Body) res.ReleaseRes(RoleTab->BonePath.value_or(""), 1);
  AllSkinMeshRender.clear();
  AllMeshRender.clear();
  AllAnimationMeshRender.clear();
  AllModelsTab.clear();
  boneDic.clear();
  // From here on clip and sound answers still under way release their own paths, and skeleton
  // answers are ignored.
  IsLoading = LoadingType::None;
  res.DestroyRole(RoleId(), !IsCountLimitResObj);
  // Hands this role's share of the common effect budget to the others.
  res.ModelEffectCount() -= LastModelEffectCount;
  ModelEffectCount = 0;
  LastModelEffectCount = 0;
}

// Resets the role for another use. It releases nothing and only forgets paths and objects, so
// DestroyRes has to run first or the references would stay counted.
void BaseObject::ReInit() {
  CurAnimName.clear();
  AddMixAnimName.clear();
  LoadingRoleAnim.clear();
  LoadingAnim.clear();
  StopLoadingAnim.clear();
  MoveAnimName.clear();
  needLoadAnimation.reset();
  LoadingAnimCallback = nullptr;
  CurAnimationPlayer = nullptr;
  CloneAnimationPlayer = nullptr;
  BoneRootTransform = nullptr;
  CloneBoneTransform = nullptr;
  AlwaysAudioPlayer = nullptr;
  RoleTab.reset();
  finishCallBack.clear();
  normalAnimations.clear();
  unLoadAnimations.clear();
  unLoadAnimationEndTime.clear();
  unLoadAnimationLoading.clear();
  deleteKeys.clear();
  changeKeys.clear();
  unloadAudios.clear();
  boneDic.clear();
  AudioClips.clear();
  AudioResPath.clear();
  LoadedActionRes.clear();
  AllSkinMeshRender.clear();
  AllMeshRender.clear();
  AllAnimationMeshRender.clear();
  AllModel.clear();
  AllModelsTab.clear();
  lastModels.reset();
  DestroyModelList.clear();
  DestroyAnimList.clear();
  DestroyAudioList.clear();
  // The lowest value makes the first sweep after the next finished load run at once.
  unLoadAnimationUpdateTime = std::numeric_limits<float>::lowest();
  IsMovieRole = false;
  PauseCount = 0;
  LastFoot1 = LastFoot2 = LastStandStep = false;
  IsLowModel = IsImportant = IsLoadNow = IsCountLimitResObj = ChangeMainPlayerMaterial = ChangeAlphaMaterial = false;
  IsHorse = IsShowModel = IsForceShowModelEffect = IsMainPlayerLoad = IsLoadFinishHide = false;
  IsFirstLoad = true;
  Qmode = 0;
  LoadSortDistance = 0;
  loadFinishBonePos = Vector3(0, 0, 0);
  roleScale = transformScale = actionScale = 1;
  roleScaleTarget = actionScaleTarget = roleScaleBegin = actionScaleBegin = 1;
  roleScaleTime = actionScaleTime = 0;
  // A start time at the maximum means that no blend is running.
  roleScaleStartTime = actionScaleStartTime = std::numeric_limits<float>::max();
  MoveAnimLength = 1;
  ModelEffectCount = LastModelEffectCount = 0;
  needLoadSkinCount = needLoadAnimCount = needLoadAudioCount = loadedAnimCount = loadedAudioCount = 0;
  // Makes answers to requests from the previous use stale.
  ++LoadCount;
  IsLoading = LoadingType::Create;
}

// --- Clip cache ------------------------------------------------------------------------------

void BaseObject::SweepClipCache() {
  if (IsLoading != LoadingType::Finish) return;
  const float now = engine::Time::time();
  if (!(now > unLoadAnimationUpdateTime)) return;
  unLoadAnimationUpdateTime = now + 2;
  IRoleResources& res = RolesPorts::RoleRes();
  if (AnimationEx* player = CurAnimationPlayer.get()) {
    changeKeys.clear();
    deleteKeys.clear();
    // A negative end time marks a clip with no deadline yet. Once it is found not playing it gets
    // one: with a keep time of 30, a clip found stopped at 100 expires at 130 and goes at the
    // first sweep after that. Names are collected first because erasing during the walk would
    // invalidate the iterator.
    for (const auto& [name, until] : unLoadAnimationEndTime) {
      if (until < 0) {
        if (!player->IsPlaying(name)) changeKeys.push_back(name);
      } else if (now > until) {
        deleteKeys.push_back(name);
      }
    }
    if (!changeKeys.empty()) {
      const float keep = RolesPorts::Settings().GetCurPlatformSetting().AnimationCacheTime;
      for (const std::string& name : changeKeys) unLoadAnimationEndTime[name] = now + keep;
    }
    for (const std::string& name : deleteKeys) {
      // The player lets go of the clip before its reference is given back.
      player->RemoveClip(name);
      if (auto it = unLoadAnimations.find(name); it != unLoadAnimations.end()) {
        res.ReleaseRes(it->second, 1);
        unLoadAnimations.erase(it);
      }
      unLoadAnimationEndTime.erase(name);
    }
  }
  // The index stays put after an erase, because the next sound has moved into that slot.
  for (std::size_t i = 0; i < unloadAudios.size();) {
    if (now > unloadAudios[i].second) {
      res.ReleaseRes(unloadAudios[i].first, 1);
      unloadAudios.erase(unloadAudios.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// --- Scale, layers and materials -------------------------------------------------------------

void BaseObject::SetScale() {
  if (!BoneRootTransform || !RoleTab) return;
  const float s = RoleTab->Scale * RoleScale();
  BoneRootTransform->set_localScale(Vector3(s, s, s));
}

void BaseObject::SetLayer(Transform* trans, int32_t layer) {
  if (!trans) return;
  trans->gameObject()->set_layer(layer);
  for (Transform* child : trans->children()) SetLayer(child, layer);
}

// The recursive pass gives every child the same layer, so the parts apply their own again
// afterwards.
void BaseObject::SetDefaultLayer(int32_t layer) {
  SetLayer(transform(), layer);
  for (const auto& part : AllMeshRender) part->SetLayer();
  for (const auto& part : AllSkinMeshRender) part->SetLayer();
}

// Ignored during a load; OnLoadFinish calls it once the stage is Finish, so settings changed in
// between still take effect.
void BaseObject::ChangeRoleMaterial() {
  if (IsLoading != LoadingType::Finish) return;
  for (const auto& part : AllSkinMeshRender) part->ChangeMaterial();
  for (const auto& part : AllMeshRender) part->ChangeMaterial();
}

void BaseObject::SetModelEffectActive(bool active) {
  for (const auto& part : AllMeshRender)
    if (part && part->EffectModel) RolesPorts::Effects().SetEffectActive(part->templateInstance.get(), active);
}

// --- Scale blends and translation ------------------------------------------------------------

void BaseObject::SetRoleScaleBase(float fscale, float fTime) {
  roleScaleStartTime = engine::Time::time();
  roleScaleTime = fTime;
  roleScaleBegin = roleScale;
  roleScaleTarget = fscale;
}

// The factor is relative: an action multiplies it in at its start and divides it out at its end,
// so overlapping actions may end in any order. Starting 2 and then 1.5 gives 3; ending the first
// leaves 1.5, ending the second 1. The target is changed, not the current value, so an interrupted
// blend does not distort the result.
void BaseObject::SetActionScaleBase(float fscale, float fTime, bool begin) {
  // Written as a negation so that NaN is refused along with zero and negative factors; zero would
  // later be divided by.
  if (!(fscale > 0)) {
    LogManager::LogError("BaseObject.SetActionScaleBase: the factor " + std::to_string(fscale) +
                         " is not above 0; the action scale stays as it is");
    return;
  }
  actionScaleTarget = begin ? actionScaleTarget * fscale : actionScaleTarget / fscale;
  actionScaleBegin = actionScale;
  actionScaleStartTime = engine::Time::time();
  actionScaleTime = fTime;
}

namespace {

// One blend's step at `now`: true when the factor changed. A blend of duration 0 completes at
// the first step after its start.
bool StepBlend(float now, float& value, float begin, float target, float& startTime, float duration) {
  // From 1 to 3, started at 10 for 2 seconds, the value is 2 at 11 and exactly 3 after 12. The
  // start time then goes to the maximum, which ends the blend. A duration of 0 is caught here,
  // before the division below.
  if (now > startTime + duration) {
    value = target;
    startTime = std::numeric_limits<float>::max();
    return true;
  }
  if (!(now > startTime)) return false;
  const float t = std::clamp((now - startTime) / duration, 0.0f, 1.0f);
  value = begin + (target - begin) * t;
  return true;
}

}  // namespace

// Waits for a finished load, but the blend's clock runs on meanwhile, so one that expired during
// the load jumps straight to its target.
void BaseObject::UpdateScaleBlends() {
  if (IsLoading != LoadingType::Finish) return;
  const float now = engine::Time::time();
  if (StepBlend(now, roleScale, roleScaleBegin, roleScaleTarget, roleScaleStartTime, roleScaleTime)) SetScale();
  if (StepBlend(now, actionScale, actionScaleBegin, actionScaleTarget, actionScaleStartTime, actionScaleTime)) SetScale();
}

// Moves the skeleton, not the role's own transform. The way out is a curve in world space, the way
// back a straight line in local space.
void BaseObject::SetRoleTranslate(Transform* tPos, Vector3 deviation, float fTime, bool bBack) {
  if (IsLoading != LoadingType::Finish || !BoneRootTransform) return;
  if (!bBack && !tPos) {
    LogManager::LogError("BaseObject.SetRoleTranslate: no target to move to");
    return;
  }
  GameObject* skeleton = BoneRootTransform->gameObject();
  ITweenLite& tween = UiPorts::Tween();
  // A move still running would go on pulling the skeleton, so it is cleared first.
  tween.Clear(skeleton);
  if (bBack) {
    tween.MoveTo(skeleton, BoneRootTransform->localPosition(), Vector3(0, 0, 0), fTime, 0, nullptr, ITweenLite::eLocalLine);
    return;
  }
  const Vector3 end = tPos->position();
  // The deviation is turned by the target's rotation and gives the curve's middle point: an
  // unrotated target at (10, 0, 0) with deviation (0, 3, 0) bends the path through the control
  // point (10, 3, 0).
  tween.BesselMove(skeleton, {BoneRootTransform->position(), end + tPos->rotation() * deviation, end}, fTime, 0, nullptr,
                   ITweenLite::eBessel);
}
