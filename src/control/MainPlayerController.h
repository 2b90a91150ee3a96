#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control/MoveForceManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/core/Variant.h"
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
  float updateSelectTime = kLowest;
  engine::Ref<engine::GameObject> SelectEffect;
  engine::Color SelectFriendColor{0, 0.227f, 0.388f, 0.5f};
  engine::Color SelectEnemyColor{0.278f, 0, 0, 0.5f};
  float SelectTime = kLargest;
  bool SelectEnemy = false;
  std::vector<engine::Ref<::RoleObject>> selectList;
  std::vector<float> selectLengthList;
  float lastChangeSelectTime = kLowest;
  int32_t selectIndex = 0;
  engine::Ref<engine::GameObject> LevelUpEffect;
  float levelUpTime = kLowest;
  engine::Ref<engine::GameObject> WaterEffect;
  float waterEffectTime = 0;
  float waterHeight = 0;
  bool isInWater = false;
  bool isWaterEffectActive = true;
  engine::Ref<engine::GameObject> HpEffect;
  bool isHpEffectActive = true;
  float hpEffectTime = 0;
  engine::Ref<engine::GameObject> TargetEffect;
  Vector2 mTarget{0, 0};
  Vector2 mCurTarget{0, 0};
  Vector2 mSaveAngle{0, 0};
  bool mbShowTargetEffect = false;
  float mCheckLen = 20;
  float mReCheckLen = 10;
  float lastSearchTime = 0;
  bool relaxEnable = true;
  std::array<engine::RaycastHit, 1> Hit1{};
  std::array<engine::RaycastHit, 1> Hit2{};
  std::shared_ptr<RoleBusMove> m_BusMove;
  std::unique_ptr<IPlayerListener> playerAudioListener;
  // A timed effect attached with `PlayEffect`.
  struct EffectObject {
    int32_t id = 0;
    std::string path;
    float fTime = 0;
    float fStart = 0;
    engine::Ref<engine::GameObject> mObject;
  };
  std::vector<EffectObject> effectlist;
  engine::Ref<engine::GameObject> ownSideBattleEffect;
  engine::Ref<engine::GameObject> enemySideBattleEffect;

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
  bool IsRoleInWater() const { return isInWater; }

  // --- target selection (MainPlayerSelection.cpp) ---
  void Select(uint32_t id, bool manual);
  void Select(::RoleObject* target, bool manual);
  void ChangeSelect();
  void SetSelectEffectPlay(bool enemy);
  void ownSideFlagChange(::RoleObject* target, bool state);
  void enemySideFlagChange(::RoleObject* target, bool state);
  void OnLoadOwnBattleEffect(engine::Variant obj, engine::Object* res);
  void OnLoadEnemyBattleEffect(engine::Variant obj, engine::Object* res);
  void OnLoadSelectEffect(engine::Variant obj, engine::Object* res);
  // The nearest selectable enemy within 40 units, selected as not manual; nothing calls it.
  void AutoSelect();
  // The scene tap at a screen point (pixels from the bottom left): the role and the gear on the
  // first collider of the Player, Monster or Npc layers under it.
  void ClickScene(Vector2 screen);

  // --- the player's own effects (MainPlayerEffects.cpp) ---
  void LevelUp();
  void OnDead();
  void PlayEffect(const std::string& path, float fDeleteTime);
  void OnLoadLevelUpEffect(engine::Variant obj, engine::Object* res);
  void OnLoadWaterEffect(engine::Variant obj, engine::Object* res);
  void OnLoadHpEffect(engine::Variant obj, engine::Object* res);
  // A drop landed: the splash shows when the feet are in water.
  void CheckDropWaterEffect();
  // Switches the emission of every active particle system under `go`.
  static void SetEffectActive(engine::GameObject* go, bool active);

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
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focus) override;

 private:
  friend struct MainPlayerControllerPeer;
  void UpdateMoveControll();
  bool UpdateStopMove();
  void UpdateMove();
  void UpdateMoveEvent();
  void UpdateBusSpeedcutMove();
  void UpdateMoveForces();

  // Selection (MainPlayerSelection.cpp).
  void UpdateSelectTarget();
  void SetSelectEffectLoop();
  void ChangeSelectListBegin();
  void ChangeSelectListNext();
  // Puts a loaded flag asset into `flag`, inactive on the effect layer.
  void LoadBattleFlag(engine::Ref<engine::GameObject>& flag, engine::Object* res);
  static void FlagChange(engine::GameObject* flag, ::RoleObject* target, bool state);

  // The player's effects (MainPlayerEffects.cpp).
  void UpdateLevelEffect();
  void UpdateWaterEffect();
  void UpdateHpEffect();
  void UpdateDynamicEffect();
  void OnLoadEffect(EffectObject record, engine::GameObject* instance);
  // Instantiates a loaded effect under the player on the effect layer; null when the asset is
  // missing or the controller has gone.
  engine::GameObject* AttachEffect(engine::Object* res);
  // The water ray: the surface height, or none when the ray hits no water; `inDepth` tells
  // whether the feet are in it.
  bool WaterTest(float& surface, bool& inDepth);
  // Gives every timed effect back to the pool.
  void ReleaseTimedEffects();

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
