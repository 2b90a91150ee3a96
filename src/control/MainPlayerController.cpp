/*
 * Drives the main player's role each frame, from stick input to movement, stop reports and script
 * notifications. Input and other callers leave a direction in mPressDir, relative to the camera,
 * or mWorldDir; Update turns them into either a stop or a move and then clears both. Jumps, drops
 * and move forces are stepped first and can take over the frame. The end of the step samples the
 * multi-layer state and the forces at the new position, and the next frame chooses its path from
 * them. An exception in a step is logged and ends that step's work for the frame.
 */
#include "control/MainPlayerController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "control/ClickData.h"
#include "control/ControlPorts.h"
#include "control/QZUIInput.h"
#include "animation/AnimationControllerBase.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "lua/Function.h"
#include "core/MapConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "net/NetWorkManager.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "scene/SceneManager.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Compared with a squared length, so the real threshold is 0.01: a push of length 0.02 gives
// 0.0004 and counts, one of 0.005 gives 0.000025 and does not.
constexpr float kNoDir = 0.0001f;

bool Pushed(Vector3 v) { return v.sqrMagnitude() >= kNoDir; }

// Without a script host the result is null, so users of these functions must test them before
// calling.
std::shared_ptr<lua::Function> Fetch(LuaClient* host, const char* name) {
  return host ? host->GetFunction(name) : nullptr;
}

}  // namespace

double MainPlayerController::ServerFrameTime() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  return net ? net->ServerFrameTime : 0;
}

float MainPlayerController::FrameTime() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  const float dt = net ? net->ServerDeltaTimeLimit : 0;
  if (!(dt > 0)) return 0;  // also a clock set back, and NaN
  // Limits one step to a second, so a long stall does not become one huge move: 2.5 gives 1, and
  // -0.2 has already given 0 above.
  return std::min(dt, 1.0f);
}

// --- creation ---

MainPlayerController::MainPlayerController() { counts.any = true; }

MainPlayerController::Counts& MainPlayerController::RunCounts() { return engine::Services::Current().Get<Counts>(); }
MainPlayerController::~MainPlayerController() = default;

void MainPlayerController::Awake() {
  // Set before the rest, so code reached from the steps below can already find this controller.
  Instance = this;
  myTransform = transform();
  // The member has the same name as its type, so inside this class the type needs the leading
  // `::`.
  RoleObject = gameObject()->GetComponent<::RoleObject>();
  if (RoleObject) m_BusMove = RoleObject->BusMove;

  LuaClient* host = LuaClient::Instance.get();
  MoveReqFunction = Fetch(host, "GameData.MoveReq");
  ForceMoveReqFunction = Fetch(host, "GameData.ForceMoveReq");
  MoveStateChangeFunction = Fetch(host, "OnMoveStateChange");
  RideStateChangeFunction = Fetch(host, "OnMapRideMsgChange");
  MoveSpeedDownFunction = Fetch(host, "GameData.SpeedDown");
  SelectTargetFunction = Fetch(host, "GameData.SelectTarget");
  ClickRoleFunction = Fetch(host, "OnClickRoleObj");

  // The selection ring, level-up, water and healing effects; what they do once loaded belongs to
  // the selection and the player's effects.
  if (ResourceManager* resources = ResourceManager::Instance.get()) {
    using Loaded = void (MainPlayerController::*)(engine::Variant, engine::Object*);
    // A load may finish after this controller is gone. The callback holds this reference, not a
    // raw `this`, and does nothing once it no longer resolves.
    const engine::Ref<MainPlayerController> self(this);
    const std::pair<const char*, Loaded> loads[] = {{kSelectEffect, &MainPlayerController::OnLoadSelectEffect},
                                                    {kLevelUpEffect, &MainPlayerController::OnLoadLevelUpEffect},
                                                    {kWaterEffect, &MainPlayerController::OnLoadWaterEffect},
                                                    {kHpEffect, &MainPlayerController::OnLoadHpEffect}};
    for (const auto& [path, loaded] : loads)
      resources->Load(path, false, engine::Variant(),
                      AsyncLoadCallBack([self, loaded](engine::Variant obj, engine::Object* res) {
                        if (MainPlayerController* c = self.get()) (c->*loaded)(std::move(obj), res);
                      }));
  }

  MainPlayerFindPathController = gameObject()->AddComponent<::MainPlayerFindPathController>();

  const SceneManager* scene = SceneManager::Instance.get();
  const std::shared_ptr<MapConfig>& maps = MapConfig::Instance;
  if (scene && maps) {
    // Without a row for the current map FlyLimit keeps its earlier value.
    if (std::shared_ptr<MapTab> row = maps->GetTab(scene->MapId)) FlyLimit = row->FlyLimit;
  }

  IControlCamera& camera = ControlPorts::Camera();
  if (camera.Exists()) camera.SetLookTarget(RoleObject.get());

  CreateAudioListenter();
}

::RoleObject* MainPlayerController::InstanceRole() {
  // Gives null both without a controller and with a controller that has no role, so callers need a
  // single test.
  MainPlayerController* control = Instance.get();
  return control ? control->RoleObject.get() : nullptr;
}

// --- gates ---

bool MainPlayerController::CanMove() const { return RoleObject && RoleObject->CanMove(); }

// Tells whether the player's own input may steer. UpdateMove goes round this test for forced moves
// and for a FlyClientAuto vehicle, which it would refuse.
bool MainPlayerController::CanControll() const {
  const ::RoleObject* role = RoleObject.get();
  if (!role || Fear || ServerMove || !MoveState) return false;
  if (role->IsMultiplayerHorsePassenger() || role->IsTeleport()) return false;
  if (role->CurBusState == ::RoleObject::BusState::None) return true;
  // On a vehicle only the seated main controller steers, and only in Ground or Fly mode; any other
  // bus state refuses input.
  return role->CurBusState == ::RoleObject::BusState::Sit && role->BusMainControll &&
         (role->CurBusMode == ::RoleObject::BusMode::Ground || role->CurBusMode == ::RoleObject::BusMode::Fly);
}

bool MainPlayerController::IsOnBus() const { return RoleObject && RoleObject->CurBusState != ::RoleObject::BusState::None; }

// --- directions and states ---

void MainPlayerController::PressMove(Vector3 dir) {
  // Replaces the earlier direction instead of adding to it, and lasts until Update clears it, so a
  // continuous push must be repeated every frame.
  if (RoleObject && !RoleObject->Dead) mPressDir = dir;
}

void MainPlayerController::PressMoveWorldDir(Vector3 dir) {
  if (RoleObject && !RoleObject->Dead) mWorldDir = dir;
}

void MainPlayerController::StopTeleport() {
  isSendMove = false;
  SendMove(Position(), static_cast<int32_t>(MoveReportType::Walk), false);
}

void MainPlayerController::SetMoveState(bool move) {
  // Only the change from allowed to forbidden halts the role; forbidding again has no further
  // effect.
  if (MoveState && !move) OnCannotMove();
  MoveState = move;
}

void MainPlayerController::OnCannotMove() {
  if (!RoleObject) return;
  // A role in the air cannot simply halt, so only its movement during the fall is switched off.
  if (RoleObject->IsJump || RoleObject->IsDrop) IsMoveDrop = false;
  if (AnimationControllerBase* anim = RoleObject->AnimController()) anim->StopMove();
}

// --- the audio listener ---

void MainPlayerController::CreateAudioListenter() {
  playerAudioListener = ControlPorts::Camera().CreateAudioListener(*gameObject());
  UpdateAudioListenterDir();
}

void MainPlayerController::UpdateAudioListenterDir() {
  if (playerAudioListener) playerAudioListener->UpdateDir();
}

void MainPlayerController::AudioListenterEnable(bool bEnable) {
  if (playerAudioListener) playerAudioListener->Enable(bEnable);
}

// --- the frame step ---

void MainPlayerController::Update() {
  try {
    if (!RoleObject) return;
    if (::MainPlayerFindPathController* paths = MainPlayerFindPathController.get()) paths->OnUpdate();
    UpdateMoveControll();
    // HasMoveForce comes from the end of the previous step, so entering a force area changes the
    // path one frame later.
    const bool handled = HasMoveForce ? UpdateJumpDropForceMove() : UpdateJumpDrop();
    if (!RoleObject->Dead) {
      UpdateLandHorseJumpDown();
      UpdateJumpMove();
      // The order matters: a jump or drop that handled the frame suppresses both, and a stop
      // suppresses the move. A stop request that is not reached here stays set for a later frame.
      if (!handled && !UpdateStopMove()) UpdateMove();
      UpdateBusSpeedcutMove();
      // Directions count for one frame only. They are cleared after the last step that uses them,
      // and without a new push the next frame sees no direction and stops the role.
      mWorldDir = Vector3(0, 0, 0);
      mPressDir = Vector3(0, 0, 0);
      UpdateMoveEvent();
      UpdateMoveForces();
    }
    // Target selection goes on for a dead role, while the effects below do not.
    UpdateSelectTarget();
    if (RoleObject->Dead) return;
    UpdateLevelEffect();
    UpdateWaterEffect();
    UpdateHpEffect();
    UpdateDynamicEffect();
    UpdateAudioListenterDir();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("MainPlayerController: ") + e.what());
  }
  const Vector3 at = Position();
  // The first pass has no previous position, so it only stores one; otherwise the distance from
  // the default position would be counted.
  if (counted_) counts.moved += Vector3::Distance(at, lastCountedPos_);
  lastCountedPos_ = at;
  counted_ = true;
}

void MainPlayerController::UpdateMoveForces() {
  LastHasMoveForce = HasMoveForce;
  const Vector3 at = Position();
  MoveForceManager* forces = MoveForceManager::Instance.get();
  // Forces are looked up on the ground plane, so height (y) plays no part.
  MoveForceData = forces ? forces->GetCurForceData(Vector2(at.x, at.z)) : nullptr;
  HasMoveForce = MoveForceData && !MoveForceData->empty();
}

void MainPlayerController::UpdateMoveControll() {
  // CanControll is false without a role, so the test order also guards the access to RoleObject.
  if (!CanControll() || RoleObject->Dead) return;
  const std::shared_ptr<QZUIInput>& input = QZUIInput::Instance();
  if (input) {
    const auto& rec = input->MoveData();
    IControlCamera& camera = ControlPorts::Camera();
    if (rec->IsPressed) {
      if (!(camera.Exists() && camera.GetCameraState() == IControlCamera::CameraState::FirstPerson)) {
        // Only the direction of the drag counts, not its length: a press at (100, 100) with the
        // finger at (130, 140) gives (0.6, 0.8, 0).
        const Vector2 drag = rec->Position - rec->ClickPosition;
        PressMove(Vector3(drag.x, drag.y, 0).normalized());
      }
    } else if (rec->IsRaise) {
      // Only a request; UpdateStopMove carries it out later in the same frame if the role can
      // stop.
      isStop = true;
    }
  }
  if (ClickData::Detector().IsDoubleClick) {
    // Rotating the local z axis gives the role's facing, of which the camera gets the horizontal
    // part.
    const Vector3 forward = myTransform->rotation() * Vector3(0, 0, 1);
    ControlPorts::Camera().SetDirectionExp(Vector2(forward.x, forward.z), 40);
  }
}

bool MainPlayerController::UpdateStopMove() {
  ::RoleObject& role = *RoleObject;
  const bool noDir = !Pushed(mPressDir) && !Pushed(mWorldDir);
  if (!role.IsMove || role.IsDrop || role.IsJump || role.GetLandHorseUpState()) return false;
  // Lifting the finger stops the role even if a world direction is set; without a lift, both
  // directions must be missing.
  if (!isStop && !noDir) return false;
  if (role.IsTeleport()) return false;
  // A vehicle in operation mode keeps moving without a direction, so a missing push must not stop
  // it.
  if (m_BusMove && m_BusMove->IsOpenOperationMode()) return false;
  // Cleared only after every check has passed, so a release during a jump waits until the role can
  // stop.
  isStop = false;
  role.StopMove(noDir);
  isSendMove = false;
  ++counts.stops;
  // While a force moves the role it has not come to rest, so no stop is reported.
  if (!HasMoveForce) {
    const MoveReportType type = role.IsFly() ? MoveReportType::Fly : MoveReportType::Walk;
    SendMove(Position(), static_cast<int32_t>(type), false);
  }
  // By now the role has stopped and the report is out; the exception is caught and logged in
  // Update and skips the rest of its frame work.
  if (!MoveSpeedDownFunction) throw std::runtime_error("the scripts define no GameData.SpeedDown");
  MoveSpeedDownFunction->CallR<void>();
  return true;
}

void MainPlayerController::UpdateMove() {
  ::RoleObject& role = *RoleObject;
  bool w = Pushed(mWorldDir);
  bool p = Pushed(mPressDir);
  if (m_BusMove && m_BusMove->IsOpenOperationMode()) {
    const std::shared_ptr<QZUIInput>& input = QZUIInput::Instance();
    // In operation mode a held press counts as input even if it gave no direction, for instance in
    // first person.
    if (input && input->MoveData()->IsPressed) w = p = true;
  }
  if (!w && !p) {
    // Forces and the fly buttons move the role without any direction; only when these are missing
    // too is the scene told that manual control has ended.
    const bool forces = MoveForceData && !MoveForceData->empty();
    const bool flyButton = role.IsFly() && (IsFlyUpButtonPress || IsFlyDownButtonPress);
    if (!forces && !flyButton) {
      if (SceneManager* scene = SceneManager::Instance.get()) scene->OnPlayerManualOpt(false);
      return;
    }
  }
  IControlCamera& camera = ControlPorts::Camera();
  if (camera.isInWatchModel()) return;
  bool forced = false;
  // Under fear or a server move the world direction leads and the stick is dropped. `forced` is
  // needed because CanControll refuses exactly these states.
  if ((Fear || ServerMove) && w) {
    mPressDir = Vector3(0, 0, 0);
    p = false;
    forced = true;
  }
  const bool autoVehicle = role.CurBusState == ::RoleObject::BusState::Sit && role.BusMainControll &&
                           role.CurBusMode == ::RoleObject::BusMode::FlyClientAuto;
  if (autoVehicle) {
    mPressDir = Vector3(0, 0, 0);
    p = false;
  } else if (!forced && !CanControll()) {
    return;
  }
  if (!role.CanMove()) return;
  // Only a stick push takes over from path finding; a world direction alone leaves the path
  // running.
  if (p) {
    if (::MainPlayerFindPathController* paths = MainPlayerFindPathController.get()) paths->Stop();
    if (role.CurBusState != ::RoleObject::BusState::Sit) camera.StopAutoRotation();
    if (SceneManager* scene = SceneManager::Instance.get()) scene->OnPlayerManualOpt(true);
  }
  if (role.ECurrentFishState() == ::RoleObject::EFishState::TypeStateCancel) return;
  // The stick direction is turned into world space and added to the world direction. The sum is
  // normalized for the move, so two pushes do not double the speed: (1, 0, 0) and (0, 0, 1) give
  // about (0.71, 0, 0.71).
  mWorldDir = mWorldDir + camera.GetDirection(mPressDir.normalized(), !role.IsFly());
  Move(mWorldDir.normalized(), m_BusMove.get());
}

void MainPlayerController::UpdateBusSpeedcutMove() {
  if (m_BusMove) m_BusMove->UpdateCurrentSpeed(*this);
}

void MainPlayerController::UpdateMoveEvent() {
  ::RoleObject& role = *RoleObject;
  const Vector3 at = Position();
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  // False without a map, which also guards the use of `map` below.
  IsMultiLayer = map && map->GetIsMultiLayer(at);
  const bool moving = role.IsMove || role.IsDrop || role.IsJump;
  if (moving != isMoveJumpDorp) {
    // Stored before the call, so scripts hear of a change once, and a missing function is reported
    // per change instead of every frame.
    isMoveJumpDorp = moving;
    if (!MoveSpeedDownFunction) throw std::runtime_error("the scripts define no GameData.SpeedDown");
    MoveSpeedDownFunction->CallR<void>(moving);
  }
  // Outside multi-layer areas CanRideHorse keeps its last value, and coming back notifies the
  // scripts only if the answer differs from it.
  if (IsMultiLayer) {
    const bool ride = map->PosCanRideHorse(at);
    if (ride != CanRideHorse) {
      CanRideHorse = ride;
      if (!RideStateChangeFunction) throw std::runtime_error("the scripts define no OnMapRideMsgChange");
      RideStateChangeFunction->CallR<void>(ride);
    }
  }
}

Vector3 MainPlayerController::Position() const { return myTransform->position(); }
void MainPlayerController::SetPosition(Vector3 pos) { myTransform->set_position(pos); }
