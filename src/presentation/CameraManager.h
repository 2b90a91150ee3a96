#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "roles/RoleObject.h"

namespace engine {
class Camera;
class GameObject;
class Material;
class Projector;
class Transform;
}  // namespace engine

// The game's follow camera. `InitCamera` (after every scene load) puts the scene's main camera
// under a new pivot object; this component on the pivot places and aims the pivot late in each
// frame: it orbits a look point above the followed role, turns with drags, zooms with pinches
// within the role's limits, stops in front of walls and terrain, and runs the automatic turns and
// distance changes the scripts start. The camera stays at the pivot's origin, so a shake moves it
// inside the pivot without disturbing the follow.
//
// Its modes (CameraManagerModes.cpp): the first-person view from a vehicle seat with its turret
// report, the aiming circle of bombing seats, the special follow of a bone, the close-up watch
// mode, accelerated turns to a heading, camera clips with their easing back, the bit-plane screen
// effect and the quest-blur overlay camera.
//
// Angles: `CameraAngleX` is the pitch (the camera's elevation above the look point), `CameraAngleY`
// the yaw (the bearing from the look point to the camera); the pivot turns to (−pitch, yaw, 0).
class CameraManager : public engine::Behaviour {
  MM_OBJECT(CameraManager, engine::Behaviour)
 public:
  enum class CameraState : int32_t { Follow = 0, CodeControl = 1, FirstPerson = 2, TypeSpecialFollow = 3 };

  static constexpr float AngleMinX = -30, AngleMaxX = 60;
  static constexpr float AngleSpeedX = 0.25f, AngleSpeedY = 0.25f;
  static constexpr float DistanceMin = 3, DistanceMax = 28;
  static constexpr float NEEDRECORDCAMERADIS = 17;
  static constexpr float CameraMoveSpeed = 15;
  static constexpr float DisTanceParam = 2.5f, DisTanceParam2 = 1.5f;
  static constexpr float CameraAccelerationParam = 0.2f;
  static constexpr float AngleSpeedFirstPersonX = 0.1f, AngleSpeedFirstPersonY = 0.1f;
  // The aiming circle's asset, which the bit-plane effect shares.
  static constexpr const char* kScreenEffect = "Prefab/Effect/tongyong/sence/Effect_screen.prefab";
  static constexpr float kNever = std::numeric_limits<float>::max();
  // Radius of the pull-in sphere and the gap kept in front of a hit.
  static constexpr float kCastRadius = 0.5f;

  // The values shared by every instance; they survive scene loads (one set per engine).
  struct ClassWide {
    float CameraDistance = 10;
    float mSaveCameraDistance = NEEDRECORDCAMERADIS;
    float mLastHorseCameraDistance = NEEDRECORDCAMERADIS;
    bool bTempDistance = false;
    bool mbWatchModel = false;
    bool bLockVertical = false;
    bool bLockHorizontal = false;
    int32_t viewType = 1;
    engine::Ref<engine::Camera> m_CurrentCamera;
    engine::Ref<engine::Camera> QuestBlurCamera;
  };
  static inline engine::PerEngine<ClassWide> Shared;
  static inline engine::PerEngine<engine::Ref<CameraManager>> Instance;


  // Builds the pivot under the scene's main camera and restores the stored view settings.
  static void InitCamera();

  bool needListenerMove = false;
  float CameraAngleStartX = 0, CameraAngleStartY = 0;
  float CameraAngleX = 10, CameraAngleY = 0;
  float SaveCameraAngleX = 10, SaveCameraAngleY = 0;
  float CameraColliderDistance = 10;
  bool isCameraLock = false;
  engine::Ref<RoleObject> mLookTarget;
  float ScaleDistanceSpeed = 0.03f;
  float ColliderDistanceSpeed = 10;
  bool IsAutoRotation = false;
  float CameraAngleTargetY = 0;
  float CameraAutoAngleSpeed = 30;
  float CameraAutoAngleAcceleration = 30;
  float CameraAngleTargetY2 = 30;
  float CameraAutoTime = 0;
  float m_fCameraRotateCheckTime = 2;
  bool IsAutoRotationX = false;
  float CameraAngleTargetX = 0, CameraAutoAngleSpeedX = 30;
  bool bCanAutoFightRotate = true;
  bool IsAutoChangeLen = false;
  float CameraLenTarget = 0, CameraLenChangeSpeed = 30;
  bool IsCameraMove = false;
  float WatchModelLen = 9;
  CameraState CurCameraState = CameraState::Follow;
  bool IsPlayAnim = false, IsCameraAdJustPos = false, IsCameraAdJustRot = false;
  engine::Quaternion CurrentStartRot{0, 0, 0, 0};
  float adjustAngle = 0, adjustLen = 10;
  float m_fUpdateTime = 1;
  bool m_IsLockCamera = false;
  bool bPlayCutScene = false;
  engine::Ref<RoleObject> m_CurrentMainPlayer;
  float m_fCameraRotateRotio = 0.8f;
  bool m_bAutoPathRotate = false;
  float camFovAngleAdapter = 1;
  bool m_bForce3DAngle = false;
  bool m_bLockHorizontalState = false, m_bLockVerticalState = false;
  // The object looked at in the special follow state.
  engine::Ref<engine::Transform> SpecialTranform;

  // First person.
  engine::Ref<engine::Transform> FirstPersonBone;
  float FirstPersonAngleX = 0, FirstPersonAngleY = 0;  // pitch and yaw limits
  engine::Ref<RoleObject> FirstPersonCameraModel;
  engine::Vector3 m_vecDirCamera{0, 0, 0};
  float m_fUpdateDirTime = 0;
  // The aiming circle.
  bool BombMode = false;
  engine::Vector2 BombScreenPosition{0, 0};
  engine::Vector3 BombPosition{0, 0, 0};
  float BombRadius = 5, BombRange = 50;
  engine::Ref<engine::GameObject> BombProjectorGo;
  engine::Ref<engine::Projector> BombProjector;
  engine::Ref<engine::Material> BombMaterial;
  engine::RaycastHit BombRayHit;
  std::array<engine::RaycastHit, 10> m_RayCastHit;
  bool m_bBombShowState = true;
  int32_t FireBullet = 1;  // 1 in range, 2 out of range, 3 wrong surface
  // Camera clips and the bit-plane effect.
  std::string AnimRes;
  engine::Vector3 CurrentStartPos{0, 0, 0};
  engine::Ref<engine::GameObject> BitPlaneEffect;
  float BitPlaneStartTime = kNever;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void SetCameraState(CameraState state, bool force);
  CameraState GetCameraState() const { return CurCameraState; }
  void SetLookTarget(RoleObject* obj) { mLookTarget = obj; }
  RoleObject* GetLookTarget() const;
  void SetCameraAngleLen(float fX, float fY, float fLen);
  void SetCameraAngleLenTemp(float fX, float fY, float fLen);
  void SavePerfs();
  void LockCamera(bool lockCam);
  void LockCameraRotation(bool lockcamera) { isCameraLock = lockcamera; }
  void OnRideHorse(bool state);
  void SaveDistance() { Shared.value().mSaveCameraDistance = Shared.value().CameraDistance; }
  float GetSaveDistance() const { return Shared.value().mSaveCameraDistance; }
  void UseSaveDistance();
  void SetCameraLen(float flen, float fSpeed);
  void SetTopAngle(float dir, float fSpeed);
  bool IsInRotate() const { return IsAutoRotation; }
  void StopAutoRotation();
  void SetAutoPathRotate(bool bState) { m_bAutoPathRotate = bState; }
  void CameraPressMove();
  bool isInWatchModel() const { return Shared.value().mbWatchModel; }
  void SetBusLockCameraState(bool bState);
  // An accelerated turn behind the heading `fangle`: about |turn| / 25 s with fSpeed 1, faster
  // with a larger fSpeed; turns below 15 degrees start nothing. `state` has no effect.
  void SetCameraLockPlayerDirect(bool state, float fangle, float fSpeed);
  // A constant-speed turn behind the ground direction `dir` at fSpeed degrees per second.
  void SetDirection(engine::Vector2 dir, float fSpeed);
  // An accelerated turn behind `dir` at a mean fSpeed degrees per second, however small.
  void SetDirectionExp(engine::Vector2 dir, float fSpeed);
  // The joystick vector `press` as a world direction along the view.
  engine::Vector3 GetDirection(engine::Vector3 press, bool isOnGround) const;
  // Degrees between `dir` and the ground direction from the pivot to the followed role.
  float GetAngleWithCurrent(engine::Vector2 dir) const;
  engine::Vector3 GetPosition() const;
  // Puts the pivot at `p` with `rotation` and takes the distance and angles from there.
  void SetCameraRotation(engine::Vector3 p, engine::Quaternion rotation);
  // True frees both angles while the main player sits on a vehicle or a multi-seat mount,
  // keeping the angle locks; false (only while freed) gives the locks back, first restoring the
  // stored pitch when the vertical lock was on.
  void Set3DCameraAngle(bool bForce3DAngle);
  // Stops the automatic yaw turn where the view is now.
  void StopYawTurn();

  // The first-person seat: its bone and limits, the display model and the saved angles.
  void SetFirstPerson(engine::Transform* bone, float x, float y);
  void LoadFirstPersonModel(const std::string& surface, engine::Vector3 local, engine::Quaternion QuaRotation);
  void DeleteFirstPersonModel();
  void SetSpecialFollowObject(engine::Transform* currentObject) { SpecialTranform = currentObject; }
  void SaveCurrentData();
  void UseSaveData();
  // The aiming circle of radius > 0.0001 within `range`; a radius at or below ends it.
  void SetBombCircle(float radius, float range);
  void SetBombCircleState(bool bState) { m_bBombShowState = bState; }
  void SetQuestBlur(bool active);
  void EnterWatchModel(float fTargetY, float fTargetX, float fLen);
  void LeaveWatchModel();
  void WatchModelDis(float fLen) { WatchModelLen = fLen; }
  // Camera clips: played on the pivot, with their events calling CameraEventFunc and a last one
  // StopPlayAnim, which eases the view back to following.
  void PlayAnim(const std::string& resPath);
  void CameraEventFunc(int32_t frame);
  void StopPlayAnim();
  bool IsPlayAni() const { return IsPlayAnim || IsCameraAdJustPos || IsCameraAdJustRot; }
  void SetAdjustParam(float angle, float len) {
    adjustAngle = angle;
    adjustLen = len;
  }
  void PlayBitPlaneEffect();
  void SetFovAngleAdapter(float value) { camFovAngleAdapter = value; }

  // The lift of the look point above the target role for the distance limits (min, max).
  float LookPointLift(const RoleObject& role, float min, float max) const;
  // The distance limits (min, max) of the target role.
  static void DistanceLimits(const RoleObject& role, float& min, float& max);
  // Frames so far in which a wall or the terrain pulled the camera in (the run summary's figure).
  int32_t PulledInFrames = 0;

 private:
  void Drag(float& pitch, float& yaw);
  void AutoMotions(float dt);
  void AutoPathTurn(float dt);
  void VehicleReAim();
  void Pinch(RoleObject* target);
  void WatchModeCheck(float p);
  RoleObject* MainPlayer();
  // The modes' steps.
  void FirstPersonStep();
  void TurretReport();
  void AimingStep();
  void DestroyBombCircle();
  void BitPlaneTick();
  void WatchTurn(engine::Vector2 dir, float pitch, float distance, float t);
  // Yaw target behind the ground direction, the variant nearest to the current yaw.
  float NearestTarget(float c) const;
  void StartEasingBack();
  float LookHeight(const RoleObject& role) const;
  static void CreateQuestBlurCamera(engine::Camera& main);
  bool bombLoading_ = false;    // the circle's asset is on its way
  bool bombAssetHeld_ = false;  // the circle's asset arrived and is not released yet
  static void CallLua(const char* name);
};
