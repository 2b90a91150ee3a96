/*
 * Runs the timeline items that create, mount, animate, label and remove cutscene models. A
 * creating item fills its `models` list during the preload, and `Trigger` takes one model from it
 * and puts it under the actor. The other items keep no link to the creating item: they search the
 * actor's children for a character, so the creating item has to fire before them on the same
 * actor. Character-creating items clean up through a delayed `DestoryRole`, which empties their
 * actors and destroys the models never used.
 */
#include "presentation/CutsceneRoleEvents.h"

#include "animation/AnimationEx.h"
#include "animation/RoleObjectAnimationLayer.h"
#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/timeline/TimelineTrack.h"
#include "lua/Function.h"
#include "presentation/CutScenePlayController.h"
#include "presentation/CutsceneActions.h"
#include "presentation/CutsceneModels.h"
#include "presentation/PresentationModule.h"
#include "presentation/PresentationPorts.h"
#include "resource/ResourceManager.h"
#include "roles/MonsterConfig.h"
#include "roles/MonsterTab.h"
#include "ui/UITools.h"

using engine::GameObject;
using engine::Vector3;

namespace CutsceneRoles {

// The position in the table is the role id, so entries can be added only at the end; an insertion
// would shift the ids after it. Ids 0, 9 and 10 are empty, and 11 to 14 show mount models as
// characters.
const std::array<const char*, 15> kProfessions = {
    "",
    "Role_zhanshi/Role_zhanshi.txt",
    "Role_fashi/Role_fashi.txt",
    "Role_mushi/Role_mushi.txt",
    "Role_daozei/Role_daozei.txt",
    "Role_lieren/Role_lieren.txt",
    "Role_deluyi/Role_deluyi.txt",
    "Role_shushi/Role_shushi.txt",
    "Role_saman/Role_saman.txt",
    "",
    "",
    "Role_horse/Role_shijiu/Role_shijiu.txt",
    "Role_horse/Role_xiong/Role_xiong.txt",
    "Role_horse/Role_bianfu/Role_bianfu.txt",
    "Role_horse/Role_laohu/Role_laohu.txt",
};

// The position is the mount id. Entry 0 only keeps ids and positions equal, since `CreateMount`
// refuses id 0 before reading the table.
const std::array<const char*, 14> kMounts = {
    "",
    "Role_horse/Role_shijiu/Role_shijiu.txt",
    "Role_horse/Role_xiong/Role_xiong.txt",
    "Role_horse/Role_xiong/Role_xiong_2.txt",
    "Role_horse/Role_xiong/Role_xiong_3.txt",
    "Role_horse/Role_bianfu/Role_bianfu.txt",
    "Role_horse/Role_laohu/Role_laohu.txt",
    "Role_horse/Role_lang/Role_lang.txt",
    "Role_horse/Role_fenghuang/Role_fenghuang.txt",
    "Role_horse/Role_xukonglong/Role_xukonglong.txt",
    "Role_vehicle/V_jxkl/Role_jxkl.txt",
    "Role_vehicle/V_jxkl/Role_jxkl2.txt",
    "Role_vehicle/V_tanke/Role_tanke.txt",
    "Role_vehicle/V_feiji/Role_feiji.txt",
};

// Walks from the object up to the root and puts each parent's name in front, so an item "C" under
// "B" under "A" reads A, B, C. The error logs use it to point at the wrongly set item.
std::string HierarchyPath(const GameObject& go) {
  std::string path = go.name();
  for (const engine::Transform* t = go.transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "\\" + path;
  return path;
}

// A null actor gives null, so callers need to check only the result.
staticRoleObject* ShowModelOf(GameObject* actor) {
  return actor ? actor->GetComponentInChildren<staticRoleObject>(true) : nullptr;
}

}  // namespace CutsceneRoles

namespace {

using CutsceneRoles::HierarchyPath;
using CutsceneRoles::ShowModelOf;

constexpr int32_t kParkLayer = 9;
constexpr int32_t kAnimLayer = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
constexpr float kCrossFade = 0.2f;
constexpr float kDestroyDelay = 0.2f;
const Vector3 kFarAway(10000, 10000, 10000);
const Vector3 kTableRoleParking(1000, 1000, 1000);

// The parent is set first and the local pose written afterwards, so whatever pose the object had
// before is discarded. The scale is left alone.
void Place(engine::Transform& t, engine::Transform* parent, const Vector3& at) {
  t.SetParent(parent, false);
  t.set_localPosition(at);
  t.set_localRotation(engine::Quaternion::identity());
}

// A new model parks under the cutscene instance, named after its item, on `layer`.
void Park(BaseObject& model, const engine::TimelineItem& item, int32_t layer, const Vector3& at) {
  GameObject* go = model.gameObject();
  go->set_name(item.gameObject()->name());
  go->set_layer(layer);
  // Without a cutscene instance the parent is null and the parking position is no longer relative
  // to the cutscene.
  GameObject* cutscene = GameObject::Find(CutScenePlayController::kInstanceName);
  Place(*model.transform(), cutscene ? cutscene->transform() : nullptr, at);
}

// The first parked model, or a new one from `make`; it leaves the list.
template <class Model, class Make>
Model* TakeModel(std::vector<engine::Ref<Model>>& models, Make&& make) {
  // Entries whose model has been destroyed meanwhile are dropped on the way. With a dead entry
  // followed by A and B, the call returns A and leaves B. When nothing is left the result is that
  // of `make`, which may be null.
  while (!models.empty()) {
    Model* m = models.front().get();
    models.erase(models.begin());
    if (m) return m;
  }
  return make();
}

template <class Model, class Make>
void PreloadPerActor(const engine::TimelineItem& item, std::vector<engine::Ref<Model>>& models, Make&& make) {
  // A list that already has entries is left as it is, so a repeated preload does not double the
  // models.
  if (!CutsceneRunsInGame(item) || !models.empty()) return;
  // Three actors give three models. A `make` that returns null for a wrong id adds nothing, but it
  // runs, and logs, once per actor.
  for (std::size_t i = 0, n = CutsceneActors(item).size(); i < n; ++i)
    if (Model* m = make()) models.emplace_back(m);
}

void PutOnActor(staticRoleObject& model, GameObject& actor) {
  // The model leaves its parking place for the actor's origin before its animation starts. That
  // animation is the one `CreateModel` stored in `needPlayAniName`.
  Place(*model.transform(), actor.transform(), Vector3(0, 0, 0));
  model.PlayDefaultAnim();
}

void DestroyChildren(GameObject& go) {
  engine::Transform* t = go.transform();
  // Counts down from the last child so that the indexes still to visit stay valid even if a child
  // leaves the list at once.
  for (int i = t->childCount(); i-- > 0;) engine::Object::Destroy(t->GetChild(i)->gameObject());
}

// Everything under the item's actors and the models still parked.
template <class Model>
void DestroyRoles(const engine::TimelineItem& item, std::vector<engine::Ref<Model>>& models) {
  for (GameObject* actor : CutsceneActors(item)) DestroyChildren(*actor);
  for (const engine::Ref<Model>& m : models)
    if (Model* model = m.get()) engine::Object::Destroy(model->gameObject());
  // Clearing also lets a later preload build models again, since it works only on an empty list.
  models.clear();
}

// The single text the scripts give for a function, or empty.
std::string SingleText(const char* function, int32_t arg) {
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return {};
  const std::optional<lua::Results> results = lua->CallFunction(function, arg);
  // Exactly one result is accepted: none, two or more, or a value that is not text all give an
  // empty string.
  if (!results || results->size() != 1) return {};
  const std::string* text = (*results)[0].As<std::string>();
  return text ? *text : std::string();
}

}  // namespace

// ---- the main player's look ----

void CreateSelfEvent::Awake() {
  // The authored `OriSurface` and `OriModels` stay in force wherever the scripts give no usable
  // answer; each of the two is replaced on its own.
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  if (auto surface = lua->CallFunction("CutScene.GetSelfOriSurface"); surface && !surface->empty())
    if (const std::string* text = (*surface)[0].As<std::string>()) OriSurface = *text;
  if (auto parts = lua->CallFunction("CutScene.GetSelfOriModels"); parts && !parts->empty() && !(*parts)[0].IsNil()) {
    // The conversion throws when the value is not a list of texts. It is caught here so that a bad
    // script value costs only the part models, not the item.
    try {
      OriModels = engine::FromVariantArg<std::vector<std::string>>((*parts)[0]);
    } catch (const std::exception& e) {
      LogManager::LogError(std::string("CutScene.GetSelfOriModels: not a list of part models: ") + e.what());
    }
  }
}

staticRoleObject* CreateSelfEvent::CreateModel() {
  // Without a surface the model of role id 1 stands in. The path is stored in `OriSurface`, so
  // later models of this item use it too.
  if (OriSurface.empty()) OriSurface = std::string(CutsceneRoles::kRoleFolder) + CutsceneRoles::kProfessions[1];
  staticRoleObject* model = staticRoleObject::Create3DShowPlayer(OriSurface, scale, OriModels);
  model->needPlayAniName = defaultAnimation;
  model->needPlayMode = wrapMode;
  Park(*model, *this, kParkLayer, kFarAway);
  return model;
}

void CreateSelfEvent::PreLoadRes() { PreloadPerActor(*this, models, [this] { return CreateModel(); }); }

void CreateSelfEvent::Trigger(GameObject* actor) {
  // The checks come before `TakeModel`, so a firing without an actor does not use up a parked
  // model.
  if (!CutsceneRunsInGame(*this) || !actor) return;
  if (staticRoleObject* model = TakeModel(models, [this] { return CreateModel(); })) PutOnActor(*model, *actor);
}

void CreateSelfEvent::lastSaveRes(bool forceSave) {
  (void)forceSave;
  // `Invoke` finds the method by its name, so this text has to match the one registered in
  // `ReflectCutsceneRoleEvents`. The models stay for another 0.2 after the call.
  Invoke("DestoryRole", kDestroyDelay);
}

void CreateSelfEvent::DestoryRole() { DestroyRoles(*this, models); }

// ---- profession, NPC and monster models ----

staticRoleObject* RoleCreateEvent::CreateModel() {
  staticRoleObject* model = nullptr;
  // Ids 1 to 14 come from the profession table and 20 upwards from the monster table. The ids
  // between, 15 to 19, and those below 1 are logged and give no model.
  if (roleId < kFirstTableId) {
    if (roleId < 1 || roleId >= static_cast<int32_t>(CutsceneRoles::kProfessions.size())) {
      LogManager::LogError("职业编辑错误" + HierarchyPath(*gameObject()));
      return nullptr;
    }
    const std::string entry = CutsceneRoles::kProfessions[static_cast<std::size_t>(roleId)];
    // An empty entry must give an empty surface; joining it would hand the bare folder to the
    // loader.
    const std::string surface = entry.empty() ? std::string() : CutsceneRoles::kRoleFolder + entry;
    model = staticRoleObject::Create3DShowPlayer(surface, scale, {});
    model->needPlayAniName = defaultAnimation;
    model->needPlayMode = wrapMode;
    Park(*model, *this, kParkLayer, kFarAway);
    // The model has only just begun to load, so the name normally waits inside it until its
    // display is made. A profession has no name of its own, so without `roleName` nothing is
    // shown.
    if (showName && !roleName.empty()) model->ShowHeadName(UITools::GetString(roleName), fontStyle);
  } else {
    const std::shared_ptr<MonsterConfig>& table = MonsterConfig::Instance.value();
    const std::shared_ptr<MonsterTab> row = table ? table->GetTab(roleId) : nullptr;
    // Reached both when the table is not loaded and when it has no such id.
    if (!row) {
      LogManager::LogError(HierarchyPath(*gameObject()));
      LogManager::LogError(gameObject()->name() + "上面挂的createrole roleId 错误");
      return nullptr;
    }
    // The monster row proves the id and supplies the name, but the surface path comes from the
    // scripts.
    model = staticRoleObject::Create3DShowPlayer(SingleText("GetNPCSurfaceById", roleId), scale, {});
    model->needPlayAniName = defaultAnimation;
    model->needPlayMode = wrapMode;
    // Table models wait on the player layer and at a nearer parking place than the profession
    // models.
    Park(*model, *this, ConstDefine::Layer::Player, kTableRoleParking);
    // `roleName` goes through `UITools::GetString`, while the row's name is used as it stands.
    if (showName) model->ShowHeadName(roleName.empty() ? row->Name : UITools::GetString(roleName), fontStyle);
  }
  // Records only the seat; the mount is not known until `Trigger` finds the driver.
  if (horseIndex > 0) model->RideViceHorse(nullptr, horseIndex);
  return model;
}

void RoleCreateEvent::PreLoadRes() { PreloadPerActor(*this, models, [this] { return CreateModel(); }); }

void RoleCreateEvent::Trigger(GameObject* actor) {
  if (!CutsceneRunsInGame(*this) || !actor) return;
  staticRoleObject* model = TakeModel(models, [this] { return CreateModel(); });
  // Null here means a wrong id, which `CreateModel` has already logged.
  if (!model) return;
  PutOnActor(*model, *actor);
  if (horseIndex == 0) return;
  // The driver's mount is read at this moment, so the driver has to be created and mounted before
  // this item fires. A mount the driver gets later is not passed on to the passenger.
  if (staticRoleObject* driver = ShowModelOf(driverObj.get())) model->RideViceHorse(driver->Horse.get(), horseIndex);
}

void RoleCreateEvent::lastSaveRes(bool forceSave) {
  (void)forceSave;
  Invoke("DestoryRole", kDestroyDelay);
}

void RoleCreateEvent::DestoryRole() { DestroyRoles(*this, models); }

// ---- mounts ----

staticHorseObject* RoleCreateHorseEvent::CreateMount() {
  // Valid ids are 1 to 13.
  if (horseId < 1 || horseId >= static_cast<int32_t>(CutsceneRoles::kMounts.size())) {
    LogManager::LogError("职业编辑错误" + HierarchyPath(*gameObject()));
    return nullptr;
  }
  GameObject* go = GameObject::Create(gameObject()->name() + "_horse");
  auto* mount = go->AddComponent<staticHorseObject>();
  mount->needPlayAniName = playAnimation;
  mount->needPlayMode = mode;
  mount->IsHorse = true;
  mount->SetRoleScale(1);
  mount->IsLoadNow = true;
  mount->IsCountLimitResObj = false;
  // Parked by hand, not through `Park`, which would replace the "_horse" name with the item's own.
  go->set_layer(kParkLayer);
  GameObject* cutscene = GameObject::Find(CutScenePlayController::kInstanceName);
  Place(*go->transform(), cutscene ? cutscene->transform() : nullptr, kFarAway);
  mount->ChangeMainPlayerMaterial = true;
  // Comes last, so the load starts with the flags, layer and position already set.
  mount->LoadSurface(std::string(CutsceneRoles::kRoleFolder) + CutsceneRoles::kMounts[static_cast<std::size_t>(horseId)]);
  return mount;
}

void RoleCreateHorseEvent::PreLoadRes() { PreloadPerActor(*this, models, [this] { return CreateMount(); }); }

void RoleCreateHorseEvent::Trigger(GameObject* actor) {
  if (!CutsceneRunsInGame(*this)) return;
  staticRoleObject* rider = ShowModelOf(actor);
  // Leaves before `TakeModel`, so without a rider the parked mount stays available for a later
  // firing.
  if (!rider) return;
  if (staticHorseObject* mount = TakeModel(models, [this] { return CreateMount(); })) rider->CreateHorse(mount);
}

// ---- removal and animation ----

void RoleDestoryEvent::Trigger(GameObject* actor) {
  if (actor) DestroyChildren(*actor);
}

void PlayRoleAnimationEvent::Trigger(GameObject* actor) {
  staticRoleObject* model = ShowModelOf(actor);
  if (!model) {
    LogManager::LogError(HierarchyPath(*gameObject()) + "当前不存在角色");
    return;
  }
  // A direct play leaves the stored default untouched, so `End` can return to it.
  if (!animationName.empty() && model->AnimationPlayer()) {
    model->PlayAnim(animationName, 1, kAnimLayer, wrapMode, true, kCrossFade);
    return;
  }
  // Without an animation player yet, the name becomes the model's default and is heard at its next
  // default play. An empty name takes this way too and brings back the base default.
  model->needPlayAniName = animationName;
  model->needPlayMode = wrapMode;
}

void PlayRoleAnimationEvent::End(GameObject* actor) {
  staticRoleObject* model = ShowModelOf(actor);
  if (!model || !endPlayDefalut) return;
  // The running animation is stopped first so that the default one does not have to compete with
  // it.
  if (AnimationEx* player = model->AnimationPlayer()) player->Stop();
  model->PlayDefaultAnim();
}

void HorsePlayAnimationEvent::Trigger(GameObject* actor) {
  if (!CutsceneRunsInGame(*this) || !actor) return;
  if (staticRoleObject* model = ShowModelOf(actor)) model->horsePlayAnimation(animationName, mode);
}

void QZPlayAnimationEvent::PreLoadRes() {
  if (_animationPath.empty()) return;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) return;
  // The load may finish after the item is gone, so the callback goes through a `Ref` and not
  // through `this`.
  engine::Ref<QZPlayAnimationEvent> self(this);
  rm->Load(_animationPath, true, engine::Variant(), AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
             QZPlayAnimationEvent* item = self.get();
             // An asset of another type makes the cast null; the item then has no clip and both
             // update methods do nothing.
             if (item && asset) item->animationClip = dynamic_cast<engine::AnimationClip*>(asset);
           }));
}

void QZPlayAnimationEvent::Update() {
  const engine::AnimationClip* clip = animationClip.get();
  if (!clip || wrapMode == engine::WrapMode::Loop || wrapMode == engine::WrapMode::PingPong) return;
  // Only shortens: with a clip of 3, a span of 5 becomes 3 and a span of 2 stays 2. Looping and
  // ping-pong clips can fill any span and have left above.
  if (duration > clip->length()) duration = clip->length();
}

void QZPlayAnimationEvent::UpdateTime(GameObject* actor, float time, float dt) {
  (void)dt;
  engine::AnimationClip* clip = animationClip.get();
  engine::Animation* anim = actor ? actor->GetComponentInChildren<engine::Animation>(true) : nullptr;
  if (!anim || !clip) return;
  const std::string& name = clip->name();
  // The clip is added once under its own name; later calls find it there.
  if (!(*anim)[name]) anim->AddClip(clip, name);
  if (!anim->IsPlaying(name)) {
    anim->Stop();
    anim->wrapMode = wrapMode;
    anim->Play(name);
  }
  engine::AnimState* state = (*anim)[name];
  if (!state) return;
  // The time is set outright, not advanced by `dt`, so jumping back or forth on the timeline gives
  // the right pose in one call.
  state->time = time;
  // The state has to be enabled for `Sample` to apply it. It is disabled again right after, so the
  // animation does not run on by itself between timeline updates.
  state->enabled = true;
  anim->Sample();
  state->enabled = false;
}

void QZPlayAnimationEvent::End(GameObject* actor) {
  if (engine::Animation* anim = actor ? actor->GetComponentInChildren<engine::Animation>(true) : nullptr) anim->Stop();
}

// ---- bubbles ----

void ShowBubbleTextAction::Trigger(GameObject* actor) {
  if (!CutsceneRunsInGame(*this) || !actor) return;
  staticRoleObject* model = ShowModelOf(actor);
  engine::Component* display = model ? model->HeadNameObj.get() : nullptr;
  // The display is made only once the model has loaded, so this is reached for a character still
  // loading as well as for an actor without one.
  if (!display) {
    LogManager::LogError("当前时间轴之前没有创建角色");
    return;
  }
  roleObj = model;
  PresentationPorts::CutsceneDisplays().ShowBubble(*display, UITools::GetString(languageKey), duration, showHeight);
}

void ShowBubbleTextAction::End(GameObject* actor) {
  // Looks the character up again, so if it was removed during the span there is nothing to hide
  // and nothing is logged.
  staticRoleObject* model = ShowModelOf(actor);
  if (engine::Component* display = model ? model->HeadNameObj.get() : nullptr)
    PresentationPorts::CutsceneDisplays().HideBubble(*display);
}

// Registers the authored settings by name. Run-time state such as the `models` lists and the
// loaded `animationClip` is left out, and `DestoryRole` is included for the delayed `Invoke`.
void ReflectCutsceneRoleEvents() {
  using S = CreateSelfEvent;
  engine::Reflect<S>()
      .Field("OriSurface", &S::OriSurface)
      .Field("OriModels", &S::OriModels)
      .Field("defaultAnimation", &S::defaultAnimation)
      .Field("wrapMode", &S::wrapMode)
      .Field("scale", &S::scale)
      .Method("DestoryRole", &S::DestoryRole);
  using R = RoleCreateEvent;
  engine::Reflect<R>()
      .Field("roleId", &R::roleId)
      .Field("defaultAnimation", &R::defaultAnimation)
      .Field("wrapMode", &R::wrapMode)
      .Field("showName", &R::showName)
      .Field("roleName", &R::roleName)
      .Field("fontStyle", &R::fontStyle)
      .Field("scale", &R::scale)
      .Field("driverObj", &R::driverObj)
      .Field("horseIndex", &R::horseIndex)
      .Method("DestoryRole", &R::DestoryRole);
  using H = RoleCreateHorseEvent;
  engine::Reflect<H>().Field("horseId", &H::horseId).Field("playAnimation", &H::playAnimation).Field("mode", &H::mode);
  engine::Reflect<RoleDestoryEvent>();
  using P = PlayRoleAnimationEvent;
  engine::Reflect<P>()
      .Field("animationName", &P::animationName)
      .Field("wrapMode", &P::wrapMode)
      .Field("endPlayDefalut", &P::endPlayDefalut);
  engine::Reflect<HorsePlayAnimationEvent>()
      .Field("animationName", &HorsePlayAnimationEvent::animationName)
      .Field("mode", &HorsePlayAnimationEvent::mode);
  using Q = QZPlayAnimationEvent;
  engine::Reflect<Q>().Field("_animationPath", &Q::_animationPath).Field("wrapMode", &Q::wrapMode);
  using B = ShowBubbleTextAction;
  engine::Reflect<B>().Field("languageKey", &B::languageKey).Field("showHeight", &B::showHeight);
}
