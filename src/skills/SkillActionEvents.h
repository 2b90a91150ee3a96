#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "skills/SkillActionPlayer.h"

namespace engine {
class AudioClip;
class GameObject;
class LineRenderer;
class Object;
class Transform;
}  // namespace engine

class BaseObjectTab;
class SkillActionEventArguments;

// The event object of a row event's type, made for its action; null for a type that makes none.
std::unique_ptr<SkillActionEvent> MakeSkillActionEvent(SkillAction& action, const SkillActionEventTab& tab);

// ---- animation, model and camera events ----

// Plays an animation (or, with "random", one of the ','-joined names) on the target.
class SkillActionEventPlayAnimation : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  std::string loopAnimation;
  std::string stopEndAnimation;
  void OnStart() override;
  void OnEnd() override;

 private:
  // The name at this action's random index, or the path itself.
  std::string Name() const;
};

// Shakes the camera when the local player is involved (or for everyone with "all").
class SkillActionEventCameraShake : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  int32_t count = 6;
  float power = 0.5f;
  float perTime = 0.03f;
  int32_t shakeId = -1;
  void OnStart() override;
  void OnEnd() override;
};

// Releases the action's damage number on the target.
class SkillActionEventShowDamage : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  void OnStart() override;
};

// The data of a charge; no behaviour of its own.
class SkillActionEventBlink : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
};

// Plays a clip on the clip player of one of the attacker's bones.
class SkillActionEventModelPlayAnimation : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  std::string loopAnimation;
  void OnStart() override;
  void OnEnd() override;
};

// The ink-wash screen transition of the main player's own skills.
class SkillActionEventInkEraser : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  void OnStart() override;
  void OnEnd() override;
};

// An effect instance fixed to the main camera, or to the UI camera.
class SkillActionEventCameraEffect : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  static constexpr int32_t UISCALE = 1200;
  bool isLoad = false, isLoadEnd = false, isEnd = false;
  engine::Ref<engine::GameObject> mEffect;
  bool bPlayed = false, bUI = false;
  float uiLevel = 4000;
  bool bUserShow = true, bTargetShow = true, bOtherShow = false;
  void OnStart() override;
  void Update() override;
  void OnEnd() override;

 private:
  void Arrived(engine::GameObject* instance);
  // Stays alive with the event's pending load, so a late arrival reads that the event ended.
  std::shared_ptr<bool> ended_ = std::make_shared<bool>(false);
};

// Hides (or shows) the attacker for the skill.
class SkillActionEventHideModel : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  bool bHide = false;
  void OnStart() override;
  void OnEnd() override;
};

// Tints the attacker.
class SkillActionEventColor : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  int32_t iColorID = 0;
  void OnStart() override;
  void OnEnd() override;
};

// Freezes the target's animation.
class SkillActionEventPauseAnimation : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  void OnStart() override;
  void OnEnd() override;

 private:
  bool paused_ = false;
};

// Scales the target for the action and back.
class SkillActionEventScale : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  float fScale = 1, fBeginTime = 1, fEndTime = 1;
  void OnStart() override;
  void OnEnd() override;
};

// Moves the attacker's skeleton to a point of the target along a curve.
class SkillActionEventMove : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  float fSpeed = 1, fMaxTime = 1;
  engine::Vector3 deviation{0, 0, 0};
  bool bScale = false;
  float fScale = 1;
  bool scalesuccess = false;
  void OnStart() override;
  void OnEnd() override;
};

// The target carried by a bone of the attacker, then sent back.
class SkillActionEventBindBone : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  std::string m_strBoneName;
  engine::Vector3 m_vecOffset{0, 0, 0};
  engine::Vector3 m_vecRotionAngle{0, 0, 0};
  engine::Ref<RoleObject> m_RoleObjectTarget;
  engine::Ref<engine::Transform> m_TranSource;
  engine::Vector3 m_vecStartPosition{0, 0, 0};
  float m_fConstTime = 0;
  void OnStart() override;
  void Update() override;
  void OnEnd() override;
};

// ---- effect events ----

// The gates and counts the effect, fire-ball and line events share.
struct SkillEffectGates {
  // "random" "a/b", as the sound events read it.
  static bool RandomAllows(const SkillActionEvent& event);
  // "friend" plays only against a friend, "enemy" only against an enemy.
  static bool SideAllows(const SkillActionEvent& event);
  // Below the live skill effect cap of the player's setting.
  static bool BelowCap();
  // Shows "h" under high effect quality and "l" under low, when the instance has both.
  static void ApplyQuality(engine::GameObject& instance);
  // The counts and layer of an accepted instance: a live effect unless forced, a grab effect with
  // "grab" (where the event reads it), the blend layer with "blend", else the effect layer and a
  // bloom effect; `Uncount` takes back exactly these.
  static void Count(const SkillActionEventArguments& args, engine::GameObject& instance, bool forced, bool grab);
  static void Uncount(const SkillActionEventArguments& args, bool forced, bool grab);
  // Asks the pool for an instance of `path`; `deliver` gets it (or null) inside the request or in
  // a later frame. With `alive`, an instance that comes once it has expired goes straight back to
  // the pool, as does the use of a delivery that brought none.
  static void Request(const std::string& path, std::function<void(engine::GameObject*)> deliver);
  static void Request(const std::string& path, const std::shared_ptr<void>& alive,
                      std::function<void(engine::GameObject*)> deliver);
  // Hides the instance and gives it back to the pool, or with null the use of a delivery that
  // brought nothing.
  static void GiveBack(const std::string& path, engine::GameObject* instance);
};

// An event's share of its one pool request: whether the pool answered, and whether the delivered
// instance already went back before the end.
struct SkillEffectLoan {
  bool delivered = false;
  bool given = false;
  // The end still has the use to give back.
  bool Owed() const { return delivered && !given; }
};

// A pooled effect instance at the action's point, at the attacker facing it, or on the target
// (placed once or bound to a bone) for as long as the action lasts. An instance the event does not
// keep (delivered after its end, or refused by the role checks) goes back to the pool at once.
class SkillActionEventPlayEffect : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  engine::Ref<engine::GameObject> go;
  bool isLoad = false, isLoadEnd = false, isEnd = false, isRide = false, forceLoad = false;
  void OnStart() override;
  void Update() override;
  void OnEnd() override;
  void BuffCountChange(int32_t count) override;
  void BindEffect();

 private:
  void OnEffectLoad(engine::GameObject* obj);
  void OnEffectPositionHitLoad(engine::GameObject* obj);
  void Accept(engine::GameObject& obj);
  void Refuse(engine::GameObject* obj);
  void PlaceAtAnchor(engine::GameObject& obj, RoleObject& target);
  bool HasPlace() const { return Has("position") || Has("dirposition") || Has("worldpos"); }
  SkillEffectLoan loan_;
  // Expires with the event, so that a late delivery goes back to the pool.
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

// A pooled effect flown from the attacker to the target (or the action's point, or back) by a
// projectile that plays the action's hit where it lands. The projectile outlives the action: the
// launch keeps what it needs of the event, and the instance belongs to the projectile and the pool.
class SkillActionEventPlayFireBallEffect : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  bool forceLoad = false;
  int32_t LoadCount = -1;
  void OnStart() override;
};

// Line renderers of a pooled instance stretched from a bone of the attacker to a bone of the
// target (or to the action's point) for as long as the action lasts; hidden while either role has
// no skeleton and rebuilt when it returns; ended as soon as the target's role object stands for
// another role.
class SkillActionEventPlayLineEffect : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  engine::Ref<engine::GameObject> go;
  bool isLoad = false, isLoadEnd = false, isEnd = false, forceLoad = false;
  int32_t LoadCount = -1;
  bool isShow = false;
  // Collected at the first build and reused by every rebuild.
  std::vector<engine::Ref<engine::LineRenderer>> m_LineRender;
  void OnStart() override;
  void Update() override;
  void OnEnd() override;
  void BuildLine();
  // Shows or hides the object and all its descendants.
  static void SetObjectActive(engine::GameObject* go, bool bstate);

 private:
  void OnEffectLoad(engine::GameObject* obj);
  bool linesCollected_ = false;
  SkillEffectLoan loan_;
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

// An extra model described like a role on a bone of the attacker for the action.
class SkillActionEventPlayRoleEffect : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  std::shared_ptr<BaseObjectTab> RoleTab;
  void OnStart() override;
  void OnEnd() override;
};

// Asks the scripts for a screen effect ("ShowUIEffect").
class SkillActionEventPlayUIEffect : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  int32_t iResID = 0;
  void OnStart() override;
};

// ---- audio events ----

// The shared gates of the sound events: the "random" pattern and the main player's "dist".
struct SkillSoundGates {
  // "a/b" plays only when a = RandomIndex % b + 1; a text that is not two integers with b above 0
  // does not filter (reported once per text).
  static bool RandomAllows(const std::string& pattern, int32_t randomIndex);
  // With a "dist" above 0 and a main player: whether the main player stands within it of `role`.
  static bool WithinDistance(const SkillActionEvent& event, float dist, const RoleObject* role);
};

// A sound at the target, once or looping, in 3D unless told otherwise.
class SkillActionEventPlayAudio : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  engine::Ref<engine::AudioClip> ac;
  engine::Ref<engine::GameObject> go;
  bool isEnd = false;
  bool isLoad = false;
  void OnStart() override;
  void OnEnd() override;

 private:
  void Arrived(engine::Object* asset);
  void Release();
  std::shared_ptr<SkillActionEventPlayAudio*> self_ = std::make_shared<SkillActionEventPlayAudio*>(this);
  bool released_ = false;
};

// A sound flown with a projectile from the attacker to the target or a point.
class SkillActionEventPlayFireBallAudio : public SkillActionEvent {
 public:
  using SkillActionEvent::SkillActionEvent;
  ~SkillActionEventPlayFireBallAudio() override;
  bool isLoad = false;
  // The gates, then the load; the flight takes over at the load and keeps nothing here.
  void OnStart() override;

 private:
  // The attacker with "position", else the target.
  RoleObject* Holder() const;
};
