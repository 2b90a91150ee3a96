#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "control/MoveForceManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace lua {
class Function;
}
class IPlayerListener;
class MainPlayerFindPathController;
class RoleBusMove;
class RoleObject;

// The type codes of "GameData.MoveReq".
enum class MoveReportType : int32_t {
  Walk = 1,
  JumpApex = 2,
  Falling = 3,
  Landed = 4,
  Fly = 5,
  LandMountAirborne = 17,
  LandMountGrounded = 18,
};

// The type codes of "GameData.ForceMoveReq".
enum class ForceMoveReportType : int32_t { Step = 1, JumpApex = 2, Falling = 3, Landed = 4, Enter = 5, Leave = 6 };

// The component that makes one role the player's character. Once a frame it steps the auto-move,
// turns the stick into a world direction relative to the camera, decides whether the player may
// move, moves it over the walk map (on foot, over stacked floors, in flight, pushed by move
// forces), jumps, drops and lands it, and reports each move on the server clock through the
// scripts' "GameData.MoveReq" and "GameData.ForceMoveReq".
//
// MainPlayerController.cpp: creation, the frame step, gates, setters and the move event step.
// MainPlayerMove.cpp: the move step with its modes. MainPlayerReports.cpp: the two reports.
// MainPlayerJump.cpp: jumps, drops, landings, air steering and land-fly mounts.
// MainPlayerControllerBindings.cpp: the members the scripts reach. Main thread only.
class MainPlayerController : public engine::Behaviour {
  MM_OBJECT(MainPlayerController, engine::Behaviour)
 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;
  using ForceList = MoveForceManager::ForceList;

  static constexpr float kLowest = std::numeric_limits<float>::lowest();
  static constexpr float kLargest = std::numeric_limits<float>::max();
  // The effects loaded at creation: selection ring, level-up, water splash and healing.
  static constexpr const char* kSelectEffect = "Prefab/Effect/tongyong_2/Effect_select_juese.prefab";
  static constexpr const char* kLevelUpEffect = "Prefab/Effect/tongyong/Effect_ZhuJiao_ShengJi.prefab";
  static constexpr const char* kWaterEffect = "Prefab/Effect/tongyong/Effect_shuihua.prefab";
  static constexpr const char* kHpEffect = "Prefab/Effect/tongyong/huixue.prefab";

  static inline engine::PerEngine<engine::Ref<MainPlayerController>> Instance;
  // The role of the engine's controller, or null while there is none.
  static ::RoleObject* InstanceRole();

  // --- fields (declaration order of the component) ---
  engine::Ref<::MainPlayerFindPathController> MainPlayerFindPathController;
  engine::Ref<::RoleObject> RoleObject;
  engine::Ref<engine::Transform> myTransform;
  bool IsDestroy = false;
  Vector3 mWorldDir{0, 0, 0};
  Vector3 mPressDir{0, 0, 0};
  Vector3 lastWallMoveDir{0, 0, 0};
  bool isStop = false;
  bool isJump = false;
  bool m_bLandHosreJump = false;
  bool isMoveJumpDorp = false;
  bool CanRideHorse = true;
  bool IsMultiLayer = false;
  bool IsMoveDrop = false;
  float dropSpeed = 0;
  float FlyHeight = 6;
  float FlyLimit = 500;
  bool IsFlyUpButtonPress = false;
  bool IsFlyDownButtonPress = false;
  bool MoveState = true;
  bool Fear = false;
  bool ServerMove = false;
  bool isLockFishing = false;
  bool isSendMove = false;
  Vector3 lastSendPostion{0, 0, 0};
  double lastSendTime = kLowest;
  float lastFlyHeight = kLowest;
  // The move-force manager's shared result list: read only, replaced every frame.
  const ForceList* MoveForceData = nullptr;
  bool LastHasMoveForce = false;
  bool HasMoveForce = false;
  Vector3 lastForceSendPosition{0, 0, 0};
  double lastForceSendTime = kLowest;
  std::shared_ptr<lua::Function> MoveReqFunction;
  std::shared_ptr<lua::Function> ForceMoveReqFunction;
  std::shared_ptr<lua::Function> MoveStateChangeFunction;
  std::shared_ptr<lua::Function> RideStateChangeFunction;
  std::shared_ptr<lua::Function> MoveSpeedDownFunction;
  std::shared_ptr<lua::Function> SelectTargetFunction;
  std::shared_ptr<lua::Function> ClickRoleFunction;
  engine::Ref<::RoleObject> SelectTarget;
  bool IsManualSelect = false;
  engine::Ref<engine::GameObject> SelectEffect;
  engine::Color SelectFriendColor{0, 0.227f, 0.388f, 0.5f};
  engine::Color SelectEnemyColor{0.278f, 0, 0, 0.5f};
  engine::Ref<engine::GameObject> LevelUpEffect;
  engine::Ref<engine::GameObject> WaterEffect;
  bool isInWater = false;
  engine::Ref<engine::GameObject> HpEffect;
  bool isHpEffectActive = true;
  bool relaxEnable = true;
  std::array<engine::RaycastHit, 1> Hit1{};
  std::array<engine::RaycastHit, 1> Hit2{};
  std::shared_ptr<RoleBusMove> m_BusMove;
  std::unique_ptr<IPlayerListener> playerAudioListener;

  // --- gates ---
  bool CanMove() const;
  bool CanControll() const;
  bool IsOnBus() const;
  bool RelaxEnable() const { return relaxEnable; }
  void set_RelaxEnable(bool v) { relaxEnable = v; }

  // --- directions and states ---
  void PressMove(Vector3 dir);
  void PressMoveWorldDir(Vector3 dir);
  void StopMove() { isStop = true; }
  void StopTeleport();
  void SetMoveState(bool move);
  void OnCannotMove();
  void SetFear(bool f) { Fear = f; }
  void SetServerMove(bool s) { ServerMove = s; }
  void LockFishing() { isLockFishing = true; }
  void ReleaseLockFishing() { isLockFishing = false; }
  void OnDead();
  bool IsRoleInWater() const { return isInWater; }

  // --- the audio listener ---
  void CreateAudioListenter();
  void UpdateAudioListenterDir();
  void AudioListenterEnable(bool bEnable);

  // --- the move step (MainPlayerMove.cpp) ---
  void Move(Vector3 dir, RoleBusMove* busMove);
  void MoveToPos(Vector3 pos, bool fly);
  void ForceMoveToPos(Vector3 pos);
  bool PreMove(Vector3 pos, Vector3 dir);
  bool PreMoveMultiLayer(Vector3 pos, Vector3 dir, float& height);

  // --- jumps, drops and flight (MainPlayerJump.cpp) ---
  void Jump();
  void OnLandHorseJump(bool bState);
  void FlyUp(bool bFlyup);
  void FlyDown(bool bFlydown);
  void InitHorseMoveState();
  bool UpdateJumpDrop();
  bool UpdateJumpDropForceMove();
  void UpdateLandHorseJumpDown();
  void UpdateJumpMove();
  void JumpMove(Vector3 dir);
  bool PreDrop(float h, float anglecos, Vector3 pos, Vector3 normal, bool move);
  void CheckDrop(Vector3 pos);
  void SynLandHorseGroundState(Vector3 pos);
  void BeginFlyBirdRecord();
  void EndFlyBirdRecord();

  // --- the frame's clocks ---
  // The server frame clock of this frame (`ServerFrameTime`), 0 without a connection manager.
  static double ServerFrameTime();
  // The frame time of movement: `ServerDeltaTimeLimit` kept within [0, 1], so a clock set back
  // never moves the player backward.
  static float FrameTime();

  // For the run summary: the run's moves and reports over every main-player controller it made
  // (a scene change or a cutscene makes a new one).
  struct Counts {
    bool any = false;  // a controller was made
    int32_t walk = 0, fly = 0, fall = 0, landed = 0, force = 0, jumps = 0, stops = 0;
    double moved = 0;
    // The position of the last report of either kind.
    Vector3 lastReported{0, 0, 0};
  };
  // The current engine's counts.
  static Counts& RunCounts();
  Counts& counts = RunCounts();

  MainPlayerController();
  ~MainPlayerController() override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  friend struct MainPlayerControllerPeer;
  void UpdateMoveControll();
  bool UpdateStopMove();
  void UpdateMove();
  void UpdateMoveEvent();
  void UpdateBusSpeedcutMove();
  void UpdateMoveForces();

  // The reports (MainPlayerReports.cpp).
  void SendMove(Vector3 pos, int32_t type, bool time);
  void SendForceMove(Vector3 pos, int32_t type, bool istime, float dir, bool ismove);
  // A move report, or a force report with the yaw while forces act.
  void SendJumpReport(Vector3 pos, int32_t type, bool time, bool ismove);
  float Yaw() const;

  // The move modes (MainPlayerMove.cpp).
  void ForceStep(Vector3 dir, RoleBusMove* busMove);
  bool GroundStep(Vector3 dir, RoleBusMove* busMove);
  bool MultiLayerGroundStep(Vector3 d, RoleBusMove* busMove);
  bool FlightStep(Vector3 d, Vector3 dir);
  bool MultiLayerFlightStep(Vector3 d, Vector3 dir);
  void ProbeWall(Vector3 along);
  void CameraStep();
  bool IsAuto() const;
  float HoverBand() const;
  Vector3 Position() const;
  void SetPosition(Vector3 pos);
  // A physics ray against terrain and buildings into `hit`.
  bool WallRay(Vector3 from, Vector3 dir, float length, std::array<engine::RaycastHit, 1>& hit);

  // The jump and drop step shared by the plain and the force variant.
  bool StepJumpDrop(bool forces);
  Vector3 SingleLayerAir(Vector3 P, Vector3 E, Vector3 D, float R);
  Vector3 MultiLayerAir(Vector3 P, Vector3 E, Vector3 D, float R);
  Vector2 ForcePush(Vector2 at) const;

  Vector3 lastCountedPos_{0, 0, 0};
  bool counted_ = false;
};

// Registers the controller's members for the scripts (MainPlayerControllerBindings.cpp).
void ReflectMainPlayerController();
