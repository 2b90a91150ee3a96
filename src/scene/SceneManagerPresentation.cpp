// Presentation requests of the scripts and of native callers: head-display switches and flags,
// show distances and click switches, the object under the mouse, the quest blur and the grey
// screen, the tap-here marker, timed effects on roles, in the scene and on the UI, the duel ring
// and the main player's switches between manual and automatic control.
//
// Everything that loads asynchronously looks again when the load arrives: an effect for a role
// that has left goes back to the effect pool, a marker for a role that has left is destroyed, and
// a duel ring overtaken by a later create or destroy is released.

#include <string>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/assets/Instantiate.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "scene/ScenePorts.h"
#include "ui/UIManager.h"

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kTouchPromptPath = "Prefab/Effect/tongyong/Effect_cj_xinshouzhiyin_green.prefab";
constexpr float kMainPlayerVehicleDistance = 1000;
constexpr float kMouseRayDepth = 10;
constexpr float kMouseRayLength = 1000;
// This is a squared distance: 0.0001 corresponds to a move of 0.01 units.
constexpr float kManualMoveSqr = 0.0001f;

int32_t BlurShownLayers() { return ConstDefine::LayerMask::RealTimeLight | ConstDefine::LayerMask::BuildVeryFar; }
// BeginBlur clears these layers and EndBlur sets them again, so both must use this one set.
int32_t BlurHiddenLayers() {
  using M = ConstDefine::LayerMask;
  return M::EffectBlend | M::Effect | M::Monster | M::Player;
}

void PlaceUnder(engine::GameObject& go, engine::Transform* parent) {
  engine::Transform* t = go.transform();
  // The parent comes first and the local values after it, so the object ends exactly on the
  // parent's origin, with the parent's rotation.
  t->SetParent(parent, false);
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localRotation(engine::Quaternion::identity());
}

}  // namespace

void SceneManager::SetObjHpShowState(uint32_t uniqueId, bool show) {
  RoleObject* ro = GetRoleObject(uniqueId);
  // An unknown role and a role without a head display end the same way, with nothing changed.
  if (engine::Component* head = ro ? ro->HeadNameObj.get() : nullptr) ScenePorts::Hud().SetShowHp(head, show);
}

void SceneManager::SetObjectRelation(uint32_t uniqueId, int32_t relation) {
  RoleObject* ro = GetRoleObject(uniqueId);
  // An unchanged relation stops here and saves the update of the head display.
  if (!ro || static_cast<int32_t>(ro->RelationVal) == relation) return;
  // The value is stored before the head display is looked for, so a role without one still has the
  // new relation.
  ro->RelationVal = static_cast<RoleObject::Relation>(relation);
  if (engine::Component* head = ro->HeadNameObj.get()) ScenePorts::Hud().SetRelation(head);
}

void SceneManager::SetPlayerTeamer(uint32_t id, bool teamer) {
  RoleObject* ro = GetRoleObject(id);
  engine::Component* head = ro ? ro->HeadNameObj.get() : nullptr;
  // Here the head display is required: without it the flag on the role stays as it was, unlike in
  // SetObjectRelation.
  if (!head) return;
  ro->IsTeamMember = teamer;
  ScenePorts::Hud().SetTeamMember(head, teamer);
}

void SceneManager::SetPlayerGuildMember(uint32_t id, bool member) {
  RoleObject* ro = GetRoleObject(id);
  engine::Component* head = ro ? ro->HeadNameObj.get() : nullptr;
  // The same condition holds as for the team flag.
  if (!head) return;
  ro->IsGuildMember = member;
  ScenePorts::Hud().SetGuildMember(head, member);
}

void SceneManager::SetPlayerCamp(uint32_t id, int32_t side) {
  if (RoleObject* ro = GetRoleObject(id)) ro->ShowCamp(side);
}

void SceneManager::SetComboPoint(uint32_t uniqueId, int32_t value) {
  (void)uniqueId;
  // The id is ignored; the value goes to the main player whichever role was named.
  MainPlayerComboPoint = value;
}

void SceneManager::SetMainPlayerDkEnergyPoint(int32_t index, int32_t value, float severUpdateTime,
                                              float serverfulltime) {
  // The index addresses three parallel arrays. It is tested while still signed, since a negative
  // one would become huge in the cast below.
  if (index < 0 || index > 2) return;
  const auto i = static_cast<std::size_t>(index);
  MainPlayerDkEnergyPoint[i] = value;
  MainPlayerDkEnergyPointUpdateTime[i] = severUpdateTime;
  MainPlayerDkEnergyPointFullTime[i] = serverfulltime;
}

void SceneManager::ShowAllPlayerHeadName(bool bState) { ScenePorts::Hud().SetShowAllPlayerHeadName(bState); }

void SceneManager::RefresAllRoleHeadAndModel() {
  for (const auto& [id, ref] : allPlayers) {
    RoleObject* ro = ref.get();
    if (!ro) continue;
    if (engine::Component* head = ro->HeadNameObj.get()) ScenePorts::Hud().SetDirty(head);
    // The pet is refreshed even for a player without a head display.
    ro->SetPetVisableState();
  }
}

void SceneManager::SubmitGuardB(uint32_t uniqueId, const std::string& surface, int32_t followtype,
                                OnObjectLoadFinish callBack) {
  // For an unknown role the callback is dropped without being called.
  if (RoleObject* ro = GetRoleObject(uniqueId)) ro->SubmitGuardB(surface, followtype, 1.3f, std::move(callBack));
}

void SceneManager::SetRoleModelShowDis(uint32_t uniqueId, float headNameDis, float modelShowDis) {
  RoleObject* ro = Live(allRole, uniqueId);
  if (!ro) return;
  // The given distances are written first and may be replaced below when the role turns out to be
  // a vehicle with riders.
  ro->HeadNameShowDis = headNameDis;
  ro->ModelShowDis = modelShowDis;
  // A rider's distances are copied to the vehicle, so that both disappear at the same range.
  if (RoleObject* bus = ro->BusRole.get()) {
    bus->HeadNameShowDis = headNameDis;
    bus->ModelShowDis = modelShowDis;
    return;
  }
  // A role without seats is no vehicle and keeps the given values.
  if (ro->BusSeater.empty()) return;
  RoleObject* first = nullptr;
  for (const engine::Ref<RoleObject>& seat : ro->BusSeater) {
    RoleObject* rider = seat.get();
    if (!rider) continue;
    if (!first) first = rider;
    // The main player's vehicle gets the large distance, wherever that seat is in the list. The
    // search therefore goes on after the first rider is found.
    if (rider->IsMainPlayer) {
      ro->HeadNameShowDis = kMainPlayerVehicleDistance;
      ro->ModelShowDis = kMainPlayerVehicleDistance;
      return;
    }
  }
  // Otherwise the first living rider decides. With a vacated seat, then a rider at 30 and 40, the
  // vehicle takes 30 and 40 in place of the values passed in. If all the seats are vacated, the
  // passed values stay.
  if (first) {
    ro->HeadNameShowDis = first->HeadNameShowDis;
    ro->ModelShowDis = first->ModelShowDis;
  }
}

void SceneManager::SetPetModelShowDis(uint32_t uniqueId, float headNameDis, float modelShowDis) {
  RoleObject* ro = GetRoleObject(uniqueId);
  // The distances belong to the pet's own role object; the owner's are not touched.
  RoleObject* pet = ro ? ro->mPet.get() : nullptr;
  if (!pet) return;
  pet->HeadNameShowDis = headNameDis;
  pet->ModelShowDis = modelShowDis;
}

bool SceneManager::CanSelectRole(uint32_t uniqueId) const {
  RoleObject* ro = GetRoleObject(uniqueId);
  // An unknown id cannot be selected.
  return ro && ro->CanClick;
}

void SceneManager::SetRoleCanClick(uint32_t uniqueId, bool canClick) {
  if (RoleObject* ro = GetRoleObject(uniqueId)) ro->CanClick = canClick;
}

engine::GameObject* SceneManager::GetMouseHit() const {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return nullptr;
  const Vector3 mouse = engine::Input::mousePosition();
  const engine::Ray ray = camera->ScreenPointToRay(Vector3(mouse.x, mouse.y, kMouseRayDepth));
  engine::RaycastHit hit;
  using M = ConstDefine::LayerMask;
  // Only these two layers take part, so objects on other layers are neither returned nor in the
  // way of the ray.
  if (!engine::Physics::Raycast(ray, hit, kMouseRayLength, M::TreeNear | M::Player)) return nullptr;
  engine::Collider* collider = hit.collider();
  return collider ? collider->gameObject() : nullptr;
}

void SceneManager::BeginBlur(uint32_t id, int32_t Degree) {
  ISceneImageEffect& effects = ScenePorts::ImageEffect();
  if (!effects.HasImageEffect()) return;
  // The id is stored even if no such role exists at the moment; EndBlur resets it to kNoRole.
  m_QuestBlurRoleId = id;
  ISceneCamera& follow = ScenePorts::Camera();
  // In camera state 1 the blur and the hiding of names are skipped, but the layer mask and the
  // role's layer below still change.
  if (follow.Exists() && follow.CameraState() != 1) {
    effects.BeginQuestBlur(Degree);
    ScenePorts::Hud().SetShowAllPlayerHeadName(false);
  }
  if (engine::Camera* main = engine::Camera::main())
    main->cullingMask = (main->cullingMask | BlurShownLayers()) & ~BlurHiddenLayers();
  if (RoleObject* ro = GetRoleObject(id)) {
    follow.SetQuestBlur(true);
    // The mask has just lost the Monster and Player layers, so the role is moved to a layer of its
    // own to stay in the picture.
    BaseObject::SetLayer(ro->transform(), ConstDefine::Layer::QuestBlur);
  }
}

void SceneManager::EndBlur(uint32_t id) {
  engine::Camera* main = engine::Camera::main();
  ISceneImageEffect& effects = ScenePorts::ImageEffect();
  if (!main || !effects.HasImageEffect()) return;
  // BeginBlur may have skipped the blur, so it is ended, and the names brought back, only if it is
  // running.
  if (effects.OnBlur()) {
    effects.EndQuestBlur();
    ScenePorts::Hud().SetShowAllPlayerHeadName(true);
  }
  main->cullingMask |= BlurHiddenLayers();
  if (RoleObject* ro = GetRoleObject(id)) {
    ScenePorts::Camera().SetQuestBlur(false);
    // This takes the role off the QuestBlur layer and back to the one its own GetLayer reports.
    ro->SetDefaultLayer(ro->GetLayer());
  }
  m_QuestBlurRoleId = kNoRole;
}

void SceneManager::AddCameraGray() { ScenePorts::Camera().AddCameraGray(); }
void SceneManager::DeleteCameraGray() { ScenePorts::Camera().DeleteCameraGray(); }

engine::GameObject* SceneManager::ShowTouchPrompt(uint32_t uniqueId) {
  RoleObject* ro = GetRoleObject(uniqueId);
  if (!ro) return nullptr;
  engine::GameObject* holder = engine::GameObject::Create("TouchPrompt");
  engine::Transform* bone = ro->FindBone("Bip001");
  // A model without this bone carries the marker at its root.
  PlaceUnder(*holder, bone ? bone : ro->transform());
  ResourceManager* res = ResourceManager::Instance.get();
  // The caller gets the holder right away in either case; the marker appears under it only once
  // the load arrives.
  if (!res) return holder;
  const engine::Ref<engine::GameObject> holderRef = holder;
  const engine::Ref<RoleObject> roleRef = ro;
  // The callback keeps references, not raw pointers, because the manager, the holder and the role
  // may each be destroyed before the load arrives.
  res->Load(kTouchPromptPath, LoadCachType::None, LoadModelType::None, false, engine::Variant(),
            AsyncLoadCallBack([self = engine::Ref<SceneManager>(this), uniqueId, holderRef, roleRef](engine::Variant,
                                                                                                  engine::Object* asset) {
              engine::GameObject* at = holderRef.get();
              RoleObject* role = self.get() ? self->GetRoleObject(uniqueId) : nullptr;
              // Finding the id again is not enough: it may meanwhile belong to another role
              // object. Only the same object as at the request keeps its marker.
              if (!role || engine::Ref<RoleObject>(role) != roleRef) {
                if (at) engine::Object::DestroyImmediate(at);
                return;
              }
              auto* original = dynamic_cast<engine::GameObject*>(asset);
              // The holder can be destroyed on its own while the role stays; then there is nothing
              // to attach the marker to.
              if (!at || !original) return;
              engine::GameObject* marker = engine::Instantiate(original);
              PlaceUnder(*marker, at->transform());
              // The marker takes the role's present layer, so it is shown and hidden together with
              // the role.
              BaseObject::SetLayer(marker->transform(), role->GetLayer());
            }));
  return holder;
}

void SceneManager::PlayEffectOnRole(uint32_t uniqueId, const std::string& effectPath, float effectLifeTime) {
  RoleObject* ro = GetRoleObject(uniqueId);
  // An effect without a positive lifetime is refused before anything is loaded.
  if (!ro || effectPath.empty() || effectLifeTime <= 0) return;
  const engine::Ref<RoleObject> roleRef = ro;
  ScenePorts::Effects().LoadEffect(effectPath, [self = engine::Ref<SceneManager>(this), uniqueId, roleRef, effectPath,
                                                effectLifeTime](engine::GameObject* fx) {
    // A failed load has no instance to give back.
    if (!fx) return;
    RoleObject* role = self.get() ? self->GetRoleObject(uniqueId) : nullptr;
    if (!role || engine::Ref<RoleObject>(role) != roleRef) {
      // The role left while the effect loaded: the instance goes back to the pool unseen.
      ScenePorts::Effects().DeleteEffect(effectPath, fx);
      return;
    }
    PlaceUnder(*fx, role->transform());
    // The effect is activated only after it has been placed, so it never shows at its previous
    // spot.
    fx->SetActive(true);
    BaseObject::SetLayer(fx->transform(), ConstDefine::Layer::EffectNear);
    // The lifetime is handed over when the effect appears, so loading time does not shorten it.
    // The path goes along because the release needs it.
    self->AddDynaObjReleaseRes(effectLifeTime, fx, effectPath);
  });
}

void SceneManager::PlayEffectInScene(const std::string& effectPath, float effectLifeTime, Vector3 pos) {
  ScenePorts::Effects().LoadEffect(effectPath, [self = engine::Ref<SceneManager>(this), effectPath, effectLifeTime,
                                                pos](engine::GameObject* fx) {
    if (!fx) return;
    // Without the manager nobody would time the release, so the instance goes back at once.
    if (!self.get()) return ScenePorts::Effects().DeleteEffect(effectPath, fx);
    fx->transform()->set_localScale(Vector3(1, 1, 1));
    // The effect belongs to no role, so the position is a world position and follows nothing.
    fx->transform()->set_position(pos);
    fx->SetActive(true);
    BaseObject::SetLayer(fx->transform(), ConstDefine::Layer::EffectNear);
    self->AddDynaObjReleaseRes(effectLifeTime, fx, effectPath);
  });
}

void SceneManager::PlayEffectInUIScreen(const std::string& effectPath, float effectLifeTime, Vector3 pos,
                                        Vector3 localScale) {
  ScenePorts::Effects().LoadEffect(effectPath, [self = engine::Ref<SceneManager>(this), effectPath, effectLifeTime, pos,
                                                localScale](engine::GameObject* fx) {
    if (!fx) return;
    UIManager* ui = UIManager::Instance.get();
    engine::Transform* root = ui ? ui->UIRoot.get() : nullptr;
    // The UI root is looked up when the load arrives, not at the request, as the UI may have gone
    // in between. The manager is needed as well, to time the release.
    if (!root || !self.get()) {
      LogManager::LogError("SceneManager.PlayEffectInUIScreen: no UI root for " + effectPath);
      ScenePorts::Effects().DeleteEffect(effectPath, fx);
      return;
    }
    fx->transform()->SetParent(root, false);
    // Scale and position are local to the UI root, so they are set after the parent.
    fx->transform()->set_localScale(localScale);
    fx->transform()->set_localPosition(pos);
    fx->SetActive(true);
    BaseObject::SetLayer(fx->transform(), ConstDefine::Layer::UI);
    self->AddDynaObjReleaseRes(effectLifeTime, fx, effectPath);
  });
}

void SceneManager::CreateDuelArea(Vector2 pos, float fscale, const std::string& strRes) {
  // The old ring goes first. This has to come before DuelAreaRes is assigned, because it releases
  // the old path and then clears the field.
  DestroyDuelArea();
  DuelAreaRes = strRes;
  ResourceManager* res = ResourceManager::Instance.get();
  if (!res) return;
  // Each request remembers its own ticket. If the counter stands at 4, the destroy above makes it
  // 5 and this request gets 6; another create moves it on to 8, so the load with ticket 6 is
  // turned away.
  const uint32_t ticket = ++duelAreaTicket_;
  res->Load(strRes, LoadCachType::Obj, LoadModelType::None, false, engine::Variant(),
            AsyncLoadCallBack([self = engine::Ref<SceneManager>(this), ticket, pos, fscale, strRes](engine::Variant,
                                                                                                  engine::Object* asset) {
              auto* original = dynamic_cast<engine::GameObject*>(asset);
              // A failed load leaves no ring and nothing to release.
              if (!original) return;
              if (!self.get() || ticket != self->duelAreaTicket_) {
                // Overtaken by a later create or a destroy: nothing shows, the load is given back.
                if (ResourceManager* r = ResourceManager::Instance.get()) r->ReleaseRes(strRes);
                return;
              }
              engine::GameObject* ring = engine::Instantiate(original);
              ring->set_name("DuelArea");
              ring->set_layer(ConstDefine::Layer::EffectFar);
              // The y of the ground position is world z; the height comes from the map at that
              // point.
              ring->transform()->set_position(Vector3(pos.x, self->GetMapHeight(pos), pos.y));
              ring->transform()->set_localScale(Vector3(fscale, fscale, fscale));
              self->DuelArea = ring;
            }));
}

void SceneManager::DestroyDuelArea() {
  // A ring still loading is not wanted any more either.
  ++duelAreaTicket_;
  if (engine::GameObject* ring = DuelArea.get()) {
    engine::Object::DestroyImmediate(ring);
    // The resource is released here only if a ring was made from it. For one still loading, the
    // callback does it, so each load is given back once.
    if (ResourceManager* res = ResourceManager::Instance.get()) res->ReleaseRes(DuelAreaRes);
  }
  DuelArea = nullptr;
  // The path is cleared last, since the release above still needs it.
  DuelAreaRes.clear();
}

void SceneManager::OnPlayerManualOpt(bool manual) {
  LuaClient* lua = LuaClient::Instance.get();
  // Without a script client the switch is not recorded either, so the same request takes effect
  // once the client exists.
  if (!lua || manual == manualCtrl) return;
  manualCtrl = manual;
  const Vector3 at = GetRolePos(MainPlayerUserId);
  // The ground plane: x and z.
  const Vector2 moved(at.x - manualPos.x, at.z - manualPos.z);
  // The scripts hear of the switch only if the player has moved since manual control last began. A
  // shift of 0.005 gives 0.000025 and is not reported; 0.02 gives 0.0004 and is.
  if (moved.sqrMagnitude() > kManualMoveSqr) {
    try {
      lua->CallFunction("PlayerManualCtrl", manualCtrl);
    } catch (const std::exception& e) {
      LogManager::LogError(std::string("SceneManager.OnPlayerManualOpt: PlayerManualCtrl failed: ") + e.what());
    }
  }
  // The position is stored only on the change to manual, and after the test that needs the old
  // one. The next change back to automatic is thus measured from where manual control began.
  if (manualCtrl) manualPos = at;
}
