#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <optional>
#include <unordered_map>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}
class RoleObject;

// Ports of character control: small interfaces control owns and the layers above implement.
// Each engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// The player's own audio listener, moved off the camera onto the main player.
class IPlayerListener {
 public:
  virtual ~IPlayerListener() = default;
  virtual void UpdateDir() = 0;
  virtual void Enable(bool bEnable) = 0;
  // Destroys the listener's object at once.
  virtual void Release() = 0;
};

// The follow camera and the player's audio listener as the main-player controller uses them. The
// presentation installs it; the default has no camera: every direction it turns is zero, its
// state is Follow without watch mode, it holds no temporary distance and makes no listener.
class IControlCamera {
 public:
  enum class CameraState : int32_t { Follow = 0, CodeControl = 1, FirstPerson = 2, TypeSpecialFollow = 3 };
  virtual ~IControlCamera() = default;
  virtual bool Exists() { return false; }
  // The world direction of a screen-space stick direction, flattened onto the ground plane when
  // isOnGround; zero for a zero press.
  virtual engine::Vector3 GetDirection(engine::Vector3 press, bool isOnGround) {
    (void)press, (void)isOnGround;
    return engine::Vector3(0, 0, 0);
  }
  virtual CameraState GetCameraState() { return CameraState::Follow; }
  virtual bool isInWatchModel() { return false; }
  // Turns the camera's yaw toward the ground-plane direction.
  virtual void SetDirectionExp(engine::Vector2 dir, float speed) { (void)dir, (void)speed; }
  virtual void StopAutoRotation() {}
  virtual void SetLookTarget(RoleObject* role) { (void)role; }
  // The camera holds a temporary distance (`bTempDistance`); the camera step then restores the
  // saved one.
  virtual bool bTempDistance() { return false; }
  virtual void UseSaveDistance() {}
  // A listener under `parent`, or null when the main camera has none.
  virtual std::unique_ptr<IPlayerListener> CreateAudioListener(engine::GameObject& parent) {
    (void)parent;
    return nullptr;
  }
  // The player's switch that the camera follows automatic moves (`SystemSetting.cameraAutoFollow`).
  virtual bool cameraAutoFollow() { return false; }
  // The follow camera turns with the main player's path (`CameraManager.SetAutoPathRotate`).
  virtual void SetAutoPathRotate(bool on) { (void)on; }
  // The follow camera's pitch (`CameraAngleX`), yaw (`CameraAngleY`) and distance
  // (`CameraDistance`), which a driven vehicle pulls and swings; without a camera they read 0 and
  // setting them does nothing.
  virtual float CameraAngleX() { return 0; }
  virtual void set_CameraAngleX(float v) { (void)v; }
  virtual float CameraAngleY() { return 0; }
  virtual void set_CameraAngleY(float v) { (void)v; }
  virtual float CameraDistance() { return 0; }
  virtual void set_CameraDistance(float v) { (void)v; }
};

// The replay of another player's vehicle weapon stage (`ClientSkillActionManager.PlayAction`). The
// skills library installs it; the default records each stage as
// "PlayAction(<skill>,<type>,<attacker id>,<target id>)".
class IWeaponStageReplay {
 public:
  virtual ~IWeaponStageReplay() = default;
  virtual void PlayAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, engine::Vector3 pos1,
                          engine::Vector3 pos2) {
    (void)pos1, (void)pos2;
    Calls.push_back("PlayAction(" + std::to_string(skill) + "," + std::to_string(type) + "," + std::to_string(att) +
                    "," + std::to_string(target) + ")");
  }
  std::vector<std::string> Calls;
};

// The skill presentation table as the replay controllers read it: the fire-ball speed of an
// action's row, which times each chain hop. The skills library installs it; the default knows the
// speeds a test puts in `speeds`.
class IControlSkillActions {
 public:
  virtual ~IControlSkillActions() = default;
  // The row's fire-ball speed (`SkillActionTab.GetFireBallMoveSpeed`), none without a row.
  virtual std::optional<float> FireBallMoveSpeed(int32_t action) {
    auto it = speeds.find(action);
    if (it == speeds.end()) return std::nullopt;
    return it->second;
  }
  std::unordered_map<int32_t, float> speeds;
};

// The path recorder on the main player's object (`BirdFlyCamera`): `Begin` puts a fresh recorder
// there in place of any earlier one, `End` has the recorder write its points. The tools library
// installs it; the default only records the calls.
class IBirdFlyRecorder {
 public:
  virtual ~IBirdFlyRecorder() = default;
  virtual void Begin(engine::GameObject& player) {
    (void)player;
    Calls.push_back("Begin");
  }
  virtual void End(engine::GameObject& player) {
    (void)player;
    Calls.push_back("End");
  }
  std::vector<std::string> Calls;
};

// The effect pool as the main player's timed effects use it. Every delivery counts one use of
// the path, which `DeleteEffect` gives back: with the instance (hidden and kept for reuse) or,
// for a delivery that brought none, with null. The presentation installs it; the default has no
// pool: it logs the request and delivers nothing.
class IControlEffects {
 public:
  using Arrived = std::function<void(engine::GameObject* instance)>;
  virtual ~IControlEffects() = default;
  // At once when the pool holds an instance of the path, else once the template has loaded.
  virtual void LoadEffect(const std::string& path, Arrived arrived);
  virtual void DeleteEffect(const std::string& path, engine::GameObject* instance);
};

// The dungeon gears a scene tap can hit: the gear component on the collider's own object. The
// gameplay installs it; the default knows no gear.
class IControlGears {
 public:
  virtual ~IControlGears() = default;
  // Clicks the gear on `go`; false when it carries none.
  virtual bool Click(engine::GameObject& go) {
    (void)go;
    return false;
  }
};

class ControlPorts {
 public:
  static IControlCamera& Camera();
  static IBirdFlyRecorder& BirdFly();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetCamera(IControlCamera* s);
  static void SetBirdFly(IBirdFlyRecorder* s);
  static IWeaponStageReplay& WeaponStages();
  static void SetWeaponStages(IWeaponStageReplay* s);
  static IControlSkillActions& SkillActions();
  static void SetSkillActions(IControlSkillActions* s);
  static IControlEffects& Effects();
  static void SetEffects(IControlEffects* s);
  static IControlGears& Gears();
  static void SetGears(IControlGears* s);
};
