// The role's visibility: the twice-a-second show tick, the hide types with their alpha fade, the
// model's show and hide, and the loader's hooks.

#include "animation/AnimationControllerBase.h"
#include "animation/AnimationEx.h"
#include "core/TransformConfig.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "roles/BaseObjectTab.h"
#include "roles/ModelObject.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

using engine::Vector3;

namespace {

// Visibility ticks are this far apart.
constexpr float kShowTickSeconds = 0.5f;
// Every hide type change fades over this time.
constexpr float kFadeSeconds = 0.5f;
constexpr float kStealthAlpha = 0.4f;
// Left and right footprints of the stealth trail are this far apart.
constexpr float kFootDistance = 0.3f;
// A test point counts as in screen inside this projected range and up to this far behind the camera.
constexpr float kScreenMargin = 1.2f;
constexpr float kBehindCamera = 5.0f;

float Now() { return engine::Time::time(); }

bool IsBoss(const BaseObjectTab* tab) { return tab && tab->IsBoss; }

}  // namespace

// Puts the next tick slightly in the past, because UpdateShowType still returns when the time
// equals `nextUpdateTime`.
void RoleObject::ForceUpdateShowType() { nextUpdateTime = Now() - 0.1f; }

bool RoleObject::IsShowBusName() const {
  if (BusController && CurBusState != BusState::None) return false;
  return !RolesPorts::SceneQueries().IsRoleInBus(UserId);
}

void RoleObject::SetModelShowDis(float headNameDis, float modelDis) {
  HeadNameShowDis = headNameDis;
  ModelShowDis = modelDis;
}

void RoleObject::SetShowHide(bool show) {
  if (ShowHide == show) return;
  ShowHide = show;
  RefreshMeshShowHide(true);
}

void RoleObject::SetSkillHide(bool hide) {
  if (IsSkillActionHide == hide) return;
  IsSkillActionHide = hide;
  RefreshMeshShowHide(true);
}

// Decides twice a second whether model and name show, then loads or frees the model on a change.
// The order matters: distance and selection first, then the ShowHide override, then the riders of
// a vehicle, and only then the comparison with the last tick's values.
void RoleObject::UpdateShowType() {
  if (IsShowModel) return;
  const float now = Now();
  if (now <= nextUpdateTime) return;
  engine::Camera* camera = engine::Camera::main();
  // Returns before `nextUpdateTime` moves, so a tick without a camera or scene is tried again on
  // the next call instead of half a second later.
  if (!camera || !RolesPorts::SceneQueries().Exists()) return;
  ++visibilityTicks_;

  const RoleObject* target = RolesPorts::Camera().LookTarget();
  // Without a look target, distances are measured from the world origin.
  const Vector3 reference = target ? target->transform()->position() : Vector3(0, 0, 0);
  nextUpdateTime = now + kShowTickSeconds;

  const Vector3 position = transform()->position();
  const bool boss = IsBoss(RoleTab.get());
  if (IsMainPlayer || boss) {
    IsInScreen = true;
  } else {
    // Tests a point at half the body height rather than the role's own position.
    const Vector3 point = position + Vector3(0, 1, 0) * (BodyHeight() * 0.5f);
    const Vector3 view = camera->worldToCameraMatrix().MultiplyPoint(point);
    const Vector3 projected = camera->projectionMatrix().MultiplyPoint(view);
    IsInScreen = std::abs(projected.x) < kScreenMargin && std::abs(projected.y) < kScreenMargin && view.z < kBehindCamera;
  }

  // Stays squared, so the limits below are squared as well: a ModelShowDis of 20 shows the model
  // while d is under 400.
  const float d = (position - reference).sqrMagnitude();
  SetLoadSortDistance(d);

  const bool lastShowRole = ShowRole;
  const bool lastShowName = ShowName;
  const bool forcedByMovie =
      MovieForceShowNpc() && !IsPlayer && NpcType != ConstDefine::NpcType::Object;
  if (IsMainPlayer || boss || IsBattleMVP || forcedByMovie) {
    ShowRole = ShowName = true;
  } else if (HeadNameShowDis > 0) {
    ShowRole = d < ModelShowDis * ModelShowDis;
    ShowName = d < HeadNameShowDis * HeadNameShowDis;
  } else {
    // Without a name distance the name shows only for the selected role, which also shows its
    // model at any distance. Id 0 means nothing is selected, so a role whose own id is 0 does not
    // match.
    const uint32_t selectedId = RolesPorts::SceneQueries().MainPlayerSelectId();
    const bool selected = selectedId != 0 && UserId == selectedId;
    ShowName = selected;
    ShowRole = selected || d < ModelShowDis * ModelShowDis;
  }
  // Comes after the forced cases, so ShowHide also hides the main player and bosses.
  if (!ShowHide) ShowRole = ShowName = false;

  // A vehicle with riders shows as its riders do.
  if (!BusSeater.empty() && BusSeater.front() && CurBusMode != BusMode::Server) {
    // Each rider overwrites the one before, so the last rider with ShowHide set decides. If there
    // is none, the vehicle keeps its own result.
    for (const engine::Ref<RoleObject>& rider : BusSeater) {
      if (!rider || !rider->ShowHide) continue;
      ShowRole = rider->ShowRole;
      ShowName = rider->ShowName;
    }
  }

  // Only the step from shown to hidden frees the model. Forgetting the last surface and model list
  // makes the next shown tick see a difference and load again.
  if (lastShowRole && !ShowRole) {
    lastSurface.clear();
    lastLoadModels.reset();
    if (BusRole && CurBusMode != BusMode::Server && BusRole->gameObject()) BusRole->gameObject()->SetActive(false);
    DestroyRes();
    ShowHideRoleRes(false);
    IsLoadFinishHide = false;
    if (AnimationControllerBase* controller = AnimController()) controller->LoadFinishFirstAnim = true;
    if (MonsterAnimStateId > 0) DestroyAnimationScript();
  }

  if (HeadNameObj && lastShowName != ShowName) RolesPorts::HeadNames().SetRangeVisible(*HeadNameObj, ShowName);

  if (ShowRole) {
    std::string surface;
    ModelListRef models;
    if (TransformId <= 0) {
      surface = OriSurface;
      models = OriModels;
      transformScale = 1;
    } else {
      const auto& table = TransformConfig::Instance.value();
      if (auto row = table ? table->GetTab(TransformId) : nullptr) {
        transformScale = row->Scale;
        ShowBeginAction = true;
        if (row->Surface && !row->Surface->empty()) {
          surface = row->Surface->front();
          // Qmode picks a later surface for players only. With three surfaces, Qmode 2 takes the
          // third if it is not empty, while 0 or 3 keeps the first.
          if (IsPlayer && Qmode > 0 && Qmode < static_cast<int32_t>(row->Surface->size()) &&
              !(*row->Surface)[static_cast<std::size_t>(Qmode)].empty())
            surface = (*row->Surface)[static_cast<std::size_t>(Qmode)];
        }
      }
    }
    // The new values are stored before loading starts, so later ticks do not request the same
    // surface again.
    if (surface != lastSurface || models != lastLoadModels || IsLowModel != lastLowModel) {
      if (BusRole && BusRole->gameObject()) BusRole->gameObject()->SetActive(true);
      lastSurface = surface;
      lastLoadModels = models;
      lastLowModel = IsLowModel;
      LoadSurface(surface, models ? std::optional<StringList>(*models) : std::nullopt, nullptr);
      ShowHideRoleRes(true);
      if (MonsterAnimStateId > 0) BeginStateAnim(true);
    }
  }

  if (AnimationEx* player = AnimationPlayer()) {
    player->UpdateFrame = RolesPorts::Presentation().IsLowQuality() && !IsMainPlayer && !boss ? 2 : 1;
    // Being off screen does not unload the model; it only stops the render updates of the
    // animation and its parts.
    const bool render = IsLoading == LoadingType::Finish && ShowRole && IsInScreen;
    player->IsRenderUpdate = render;
    for (const auto& part : AllAnimationMeshRender)
      if (part && part->Animation) part->Animation->IsRenderUpdate = render;
  }
  UpdateGuardB();
}

void RoleObject::ShowHideRoleRes(bool active) {
  if (Horse && Horse->gameObject()) {
    // The horse is not simply switched on with the rest: it comes back through OnLoadHorse, and
    // only while the role rides. Otherwise it is switched off, unless the multiplayer horse
    // identity is 1.
    if (active && IsRideHorse) OnLoadHorse(Horse->gameObject());
    else if (GetMultiplayerHorseIdentity() != 1) Horse->gameObject()->SetActive(false);
  }
  for (const engine::Ref<BaseObject>& ex : ExRoleList)
    if (ex && ex->gameObject()) ex->gameObject()->SetActive(active);
  for (const engine::Ref<engine::GameObject>& effect : BodyEffectList)
    if (effect) effect->SetActive(active);
}

// The reference and all footstep listeners go first, so nothing still points at the trail when it
// is destroyed at once.
void RoleObject::DestroyStealthTrail() {
  engine::Component* trail = stealthTrail_.get();
  stealthTrail_ = nullptr;
  OnFootStep.Clear();
  if (trail) engine::Object::DestroyImmediate(trail);
}

// Starts a fade to a hide type: 1 is fully visible, 2 is stealth and 3 is fully hidden.
// UpdateAlpha then carries the fade out. Asking for the type already set does nothing, so a
// running fade is not restarted.
void RoleObject::SetHideType(int32_t type) {
  if (type == AlphaEndType) return;
  IsHide = type > 1;
  AlphaStartTime = Now();
  // Starts from the current alpha, so an interrupted fade does not jump. Turning back at 0.7 on
  // the way into stealth fades from 0.7 to 1, again over the full half second.
  AlphaStart = AlphaCur;
  // Leaving type 3 brings back the mesh, collider, head name and animation first, or the new fade
  // would run on a hidden model.
  if (HideStop) {
    AllHideBegin = AllHide = HideStop = false;
    RefreshMeshShowHide(false);
    RefreshBoxCollider();
    if (HeadNameObj) RolesPorts::HeadNames().SetHideVisible(*HeadNameObj, true);
    Pause(false);
  }
  if (type == 3) {
    // AllHide is left for UpdateAlpha to set when the fade ends, so the mesh stays visible while
    // it fades out.
    AllHideBegin = HideStop = true;
    if (HeadNameObj) RolesPorts::HeadNames().SetHideVisible(*HeadNameObj, false);
    Pause(true);
  }
  if (IsHide) RaiseAnimation(&AnimationControllerBase::OnHide);
  else RaiseAnimation(&AnimationControllerBase::OnShow);
  SetModelEffectActive(!IsHide);
  ChangeAlphaMaterial = true;
  ChangeRoleMaterial();
  switch (type) {
    case 1:
      AlphaEnd = 1;
      AlphaEndType = 1;
      if (engine::Component* trail = stealthTrail_.get()) {
        // The trail fades out after its last footprint.
        OnFootStep.Clear();
        // The reference is dropped so that a later stealth does not destroy this trail while it is
        // still fading.
        stealthTrail_ = nullptr;
        RolesPorts::Footprints().SetDestroy(*trail);
      }
      break;
    case 2: {
      AlphaEnd = kStealthAlpha;
      AlphaEndType = 2;
      // Removes the old trail and its listener first, so a footstep is reported to one trail only.
      DestroyStealthTrail();
      engine::Component* trail = RolesPorts::Footprints().AddStealthTrail(*this, kFootDistance);
      stealthTrail_ = trail;
      if (trail) {
        engine::Ref<engine::Component> ref(trail);
        // Captures a reference, not the pointer, because the trail can be destroyed while the
        // listener is still attached.
        OnFootStep += [ref](bool left) {
          if (engine::Component* t = ref.get()) RolesPorts::Footprints().OnAddStep(*t, left);
        };
      }
      break;
    }
    case 3:
      AlphaEnd = 0;
      AlphaEndType = 3;
      break;
    default:
      // Other types keep the earlier AlphaEnd as the target of the fade.
      AlphaEndType = type;
      break;
  }
}

void RoleObject::UpdateAlpha() {
  const float now = Now();
  // With no fade running, the start time is the largest float, so this check also ends the idle
  // case.
  if (!(now > AlphaStartTime)) return;
  if (now < AlphaStartTime + kFadeSeconds) {
    // A fade from 1 to 0.4 that began at 10.0 has t = 0.2 at 10.1, which gives an alpha of 0.88.
    const float t = (now - AlphaStartTime) / kFadeSeconds;
    AlphaCur = AlphaStart + (AlphaEnd - AlphaStart) * t;
    SetAlpha();
    return;
  }
  // Sets the exact end value, since a frame seldom falls right on the end of the fade.
  AlphaCur = AlphaEnd;
  SetAlpha();
  if (AlphaEndType == 3) {
    AllHideBegin = AllHide = true;
    RefreshMeshShowHide(true);
    RefreshBoxCollider();
  } else if (AlphaEndType == 1) {
    // Only a completed fade to full visibility gives up the fade material; stealth and hidden keep
    // it.
    ChangeAlphaMaterial = false;
    ChangeRoleMaterial();
  }
  AlphaStartTime = std::numeric_limits<float>::max();
}

void RoleObject::SetAlpha() {
  for (const auto& part : AllSkinMeshRender)
    if (part) part->ChangeAlpha(AlphaCur);
  for (const auto& part : AllMeshRender)
    if (part) part->ChangeAlpha(AlphaCur);
}

void RoleObject::SetRoleHideStateImmediately(bool hide, bool isFriend) {
  AlphaEnd = AlphaCur = hide ? (isFriend ? kStealthAlpha : 0.0f) : 1.0f;
  SetAlpha();
  AllHide = AllHideBegin = hide;
  RefreshMeshShowHide(true);
  RefreshBoxCollider();
}

// The model is active only if none of the four hide reasons applies, so ending one of them does
// not reveal a role that another still hides.
void RoleObject::RefreshMeshShowHide(bool bStopAnim) {
  const bool shown = !Disappear && !AllHide && ShowHide && !IsSkillActionHide;
  if (BoneRootTransform) BoneRootTransform->gameObject()->SetActive(shown);
  if (shown && AnimationController) {
    // Animations are stopped only on the step from hidden to shown, not on a refresh of a role
    // that was already visible.
    if (!lastShow && bStopAnim) StopAllAnim();
    AnimationControllerBase* controller = AnimController();
    auto ride = [&](const std::string& anim) {
      if (controller) controller->RideHorse(anim);
    };
    // The first match wins: the role's own loaded horse, then a seat on another's mount, then a
    // vehicle seat, and standing if none applies.
    if (RidesLoadedHorse()) ride(HorseAnim);
    else if (IsMountPassenger()) PlayMountRideAnimation();
    else if (IsSeated()) ride(BusAnim);
    else RaiseAnimation(&AnimationControllerBase::OnStand);
  }
  lastShow = shown;
}

void RoleObject::OnBeginLoadCall() { BaseObject::OnBeginLoadCall(); }

void RoleObject::OnLoadBodyCall() {
  BaseObject::OnLoadBodyCall();
  if (RootTransform) RootTransform->gameObject()->set_layer(GetLayer());
  RaiseAnimation(&AnimationControllerBase::OnLoadBody);
}

void RoleObject::OnLoadFinishCall() {
  // Visibility, collider, layers and alpha may have changed while the model was loading, so they
  // are applied again to the new parts.
  RefreshMeshShowHide(true);
  RefreshBoxCollider();
  SetLayer(BoneRootTransform.get(), GetLayer());
  for (const auto& part : AllMeshRender)
    if (part) part->SetLayer();
  SetAlpha();
  RaiseAnimation(&AnimationControllerBase::OnLoadFinish);
  if (MonsterAnimStateId > 0) BeginStateAnim(true);
  if (IsRideHorse) {
    // The horse may have been asked for before the body was ready; it is created now if missing,
    // otherwise attached again.
    if (!Horse) CreateHorse(HorsePath, HorseScale, HorseHeight, HorseOffset, HorseAnim, isHorseGroundFly);
    else OnLoadHorse(Horse->gameObject());
  }
  ShowBodyEffect(showEffect);
  PlayCreateAction();
  if (ActionPlayer) ActionPlayer->OnLoadFinishBuffEffect();
  PlayStandLoopAudio();
  BaseObject::OnLoadFinishCall();
  if (UserId != 0) {
    RoleSceneQueries& scene = RolesPorts::SceneQueries();
    // Comes last so that the blur layer replaces the layer set above.
    if (scene.Exists() && scene.QuestBlurRoleId() == UserId) SetLayer(transform(), ConstDefine::Layer::QuestBlur);
  }
  ForcePlayerDrop();
}
