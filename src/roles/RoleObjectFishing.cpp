// The scene role's scene modes, fishing pose and guard pet: the PvP state under a player or a
// player's pet and the main player's fishing spot, each told to the scripts when it changes; the
// rod in the right hand with the fishing actions of each fishing state; the guard pet made and
// removed by the visibility tick as the settings, quality and the master's height allow.

#include <limits>

#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "roles/PetObject.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "walkmap/BattleMapSupport.h"

namespace {

constexpr const char* kRodDescription = "Surface/Config/RoleConfig/Role_Prop/yugan/yugan.txt";
constexpr const char* kRodBone = "hand_right";
// Fishing actions and the skill timings they play at (`SkillActionEventTime`).
constexpr int32_t kFishStart = 311, kFishSuccess = 312, kFishLasting = 313, kFishCancel = 314;
constexpr int32_t kSkillCast = 1, kSkillUse = 2;
constexpr float kRodRemoveDelay = 0.3f;
// A walking pet stays away while its flying master is higher than this above the ground.
constexpr float kWalkingPetMaxMasterHeight = 10;
constexpr int32_t kFlyingPet = 1;
// Game time does not exceed this value, so UpdateFishing leaves the rod alone while it is set.
constexpr float kNoEnd = std::numeric_limits<float>::max();

}  // namespace

void RoleObject::UpdateScenePkMode() {
  // Roles that are neither players nor owned by a master are skipped.
  if (!IsPlayer && MasterId == 0) return;
  RoleSceneQueries& scene = RolesPorts::SceneQueries();
  if (!scene.Exists()) return;
  const engine::Vector3 at = transform()->position();
  const int32_t state = scene.GetPosPvpState(at.x, at.z);
  // The script call is made on a change alone. The new state is stored before the call, so a
  // script that reads it back sees the new value.
  if (state == ScenePkMode) return;
  ScenePkMode = state;
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("OnScenePkModeChange", UserId, state);
}

void RoleObject::UpdateSceneFishMode() {
  RoleSceneQueries& scene = RolesPorts::SceneQueries();
  const auto& map = BattleMapSupport::Instance();
  // Without a scene, a map or fishing data the last known state is kept and nothing is reported.
  if (!scene.Exists() || !map || !map->CheckFishData()) return;
  bool inArea = false;
  // Moving, or failing the fishing check, counts as being outside. This is reported once, when the
  // role was inside before.
  if (scene.IsMainPlayerMove() || !scene.CheckFishing()) {
    if (!IsInFishArea) return;
  } else {
    // Reached while standing still with the check passed; the result of the rotation lock decides
    // whether the spot counts.
    inArea = scene.LockFinshingRotation();
    if (inArea == IsInFishArea) return;
  }
  IsInFishArea = inArea;
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("OnSceneFishModeChange", UserId, inArea);
}

void RoleObject::OnFishing(int32_t type) {
  // A hidden role ignores the call entirely, and its fishing state stays as it was.
  if (!ShowRole) return;
  // One rod is made on the first call and reused for later states until UpdateFishing destroys it.
  if (!FishingRod) {
    if (RoleObject* rod = RolesPorts::SceneQueries().Create3DShowUI(kRodDescription)) {
      FishingRod = rod;
      if (engine::Transform* bone = FindBone(kRodBone)) {
        rod->transform()->SetParent(bone, false);
        rod->transform()->set_localPosition(engine::Vector3(0, 0, 0));
        rod->transform()->set_localScale(engine::Vector3(1, 1, 1));
        rod->transform()->set_localRotation(engine::Quaternion::identity());
      }
    }
  }
  m_ECurrentFishState = static_cast<EFishState>(type);
  RoleObject* rod = FishingRod.get();
  // Plays an action on the role and the rod together so that they match. An action without a table
  // row is skipped for both.
  auto play = [&](int32_t action, int32_t timing) {
    if (!RolesPorts::SkillActions().GetActionTab(action)) return;
    if (ActionPlayer) ActionPlayer->PlayAction(action, timing);
    if (rod && rod->ActionPlayer) rod->ActionPlayer->PlayAction(action, timing);
  };
  switch (m_ECurrentFishState) {
    case EFishState::TypeStateCancel:
      if (ActionPlayer) ActionPlayer->StopAllAction();
      play(kFishCancel, kSkillUse);
      if (rod) rod->gameObject()->SetActive(false);
      // The rod is hidden at once but destroyed later: a cancel at time 10 lets the first tick
      // after 10.3 remove it.
      FishingEndTime = engine::Time::time() + kRodRemoveDelay;
      return;
    case EFishState::TypeStateStart: play(kFishStart, kSkillCast); break;
    case EFishState::TypeStateSuccess: play(kFishSuccess, kSkillCast); break;
    case EFishState::TypeStateLasting:
      if (ActionPlayer) ActionPlayer->StopAllAction();
      play(kFishLasting, kSkillUse);
      break;
    // An unknown value is still stored as the current state, but the rod and its removal time stay
    // unchanged.
    default: return;
  }
  if (rod) rod->gameObject()->SetActive(true);
  // Withdraws a pending removal, so a new cast within 0.3 seconds of a cancel keeps the same rod.
  FishingEndTime = kNoEnd;
}

void RoleObject::UpdateFishing() {
  if (!(engine::Time::time() > FishingEndTime)) return;
  m_ECurrentFishState = EFishState::TypeNone;
  FishingEndTime = kNoEnd;
  if (RoleObject* rod = FishingRod.get()) engine::Object::DestroyImmediate(rod->gameObject());
  // Cleared so that the next OnFishing call makes a new rod.
  FishingRod = nullptr;
}

// Records what the pet should be without building it. With bShow false, the next UpdateGuardB that
// wants a pet sees a difference and creates it from these values.
void RoleObject::SubmitGuardB(const std::string& surface, int32_t followtype, float scale,
                              OnObjectLoadFinish callBack) {
  if (mPet) DestroyGuardB();
  petInfo->bShow = false;
  petInfo->surf = surface;
  petInfo->followtype = followtype;
  petInfo->scale = scale;
  petInfo->callBack = std::move(callBack);
}

PetObject* RoleObject::GetPetObj() const { return dynamic_cast<PetObject*>(mPet.get()); }

void RoleObject::UpdateGuardB() {
  if (!IsPlayer) return;
  const bool want = ShowPetModel();
  // bShow holds what was last applied, so nothing happens until the wish differs from it.
  if (want == petInfo->bShow) return;
  if (!want) {
    DestroyGuardB();
    return;
  }
  // Returns before bShow is set, so a master that is still loading is tried again on the next
  // tick.
  if (IsLoading != LoadingType::Finish) return;
  // Set before the checks below, so an empty surface or a failed creation is not tried again on
  // each tick.
  petInfo->bShow = true;
  if (mPet || petInfo->surf.empty()) return;
  PetObject* pet = PetObject::CreatePet(this, gameObject()->name() + "_pet", petInfo->surf, petInfo->scale, true,
                                        petInfo->callBack);
  if (!pet) return;
  mPet = pet;
  pet->bChangePlaySpeed = false;
  pet->bFly = petInfo->followtype == kFlyingPet;
}

bool RoleObject::ShowPetModel() const {
  if (!ShowRole || RolesPorts::Presentation().IsLowQuality()) return false;
  // The height limit concerns a walking pet with a flying master. A master at 25 over ground at 12
  // is 13 up, so the pet is hidden; over ground at 16 it is 9 up and the settings decide. Without
  // a map the height is not judged.
  if (petInfo->followtype != kFlyingPet && IsFly()) {
    if (const auto& map = BattleMapSupport::Instance()) {
      const engine::Vector3 at = transform()->position();
      if (at.y - map->GetHeight(at).y > kWalkingPetMaxMasterHeight) return false;
    }
  }
  return RolesPorts::Settings().ShowGuardModel(IsMainPlayer);
}

bool RoleObject::ShowPetName() const { return RolesPorts::Settings().ShowGuardName(IsMainPlayer); }

void RoleObject::SetPetVisableState() {
  PetObject* pet = GetPetObj();
  if (!pet) return;
  if (!pet->IsModelCeate) pet->CreateModel(nullptr);
  // This switches the pet on but not off; UpdateGuardB takes an unwanted pet away.
  if (ShowPetModel()) pet->gameObject()->SetActive(true);
  if (pet->HeadNameObj) RolesPorts::HeadNames().SetShowNameText(*pet->HeadNameObj, ShowPetName());
}
