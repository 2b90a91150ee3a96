#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/WrapMode.h"
#include "engine/timeline/TimelineItem.h"

namespace engine {
class AnimationClip;
}  // namespace engine
class BaseObject;
class staticHorseObject;
class staticRoleObject;

// The cutscene items that put characters and mounts into a cutscene, animate them, give them
// speech bubbles and remove them; they work on cutscene models only, never on server roles.
// Creating items build one model per actor of their track during the preload and park it far
// away under the cutscene instance; each firing moves the first parked model onto its actor (an
// empty list makes one on the spot).
namespace CutsceneRoles {
constexpr const char* kRoleFolder = "Surface/Config/RoleConfig/";
// The profession models by role id (0 to 14) and the mounts by mount id (0 to 13); empty
// entries have no model.
extern const std::array<const char*, 15> kProfessions;
extern const std::array<const char*, 14> kMounts;
// The names of `go` and its ancestors from the scene root, joined by a backslash.
std::string HierarchyPath(const engine::GameObject& go);
// The first character model on `actor` or below it.
staticRoleObject* ShowModelOf(engine::GameObject* actor);
}  // namespace CutsceneRoles

// The main player's own look.
class CreateSelfEvent : public engine::ActorEvent {
  MM_OBJECT(CreateSelfEvent, engine::ActorEvent)
 public:
  std::string OriSurface;
  std::vector<std::string> OriModels;
  std::string defaultAnimation = "normalstand";
  engine::WrapMode wrapMode = engine::WrapMode::Loop;
  float scale = 1;
  std::vector<engine::Ref<staticRoleObject>> models;

  staticRoleObject* CreateModel();
  void Awake() override;
  void PreLoadRes() override;
  void Trigger(engine::GameObject* actor) override;
  void lastSaveRes(bool forceSave) override;
  void DestoryRole();
};

// A profession model (role id below 20) or an NPC or monster by its table id.
class RoleCreateEvent : public engine::ActorEvent {
  MM_OBJECT(RoleCreateEvent, engine::ActorEvent)
 public:
  static constexpr int32_t kFirstTableId = 20;
  int32_t roleId = 1;
  std::string defaultAnimation = "normalstand";
  engine::WrapMode wrapMode = engine::WrapMode::Loop;
  bool showName = false;
  std::string roleName;
  int32_t fontStyle = 1;
  float scale = 1;
  std::vector<engine::Ref<staticRoleObject>> models;
  engine::Ref<engine::GameObject> driverObj;
  int32_t horseIndex = 0;

  // Null when the id is wrong (logged).
  staticRoleObject* CreateModel();
  void PreLoadRes() override;
  void Trigger(engine::GameObject* actor) override;
  void lastSaveRes(bool forceSave) override;
  void DestoryRole();
};

// A mount or vehicle for the actor's character.
class RoleCreateHorseEvent : public engine::ActorEvent {
  MM_OBJECT(RoleCreateHorseEvent, engine::ActorEvent)
 public:
  int32_t horseId = 1;
  std::string playAnimation;
  engine::WrapMode mode = engine::WrapMode::Loop;
  std::vector<engine::Ref<staticHorseObject>> models;

  staticHorseObject* CreateMount();
  void PreLoadRes() override;
  void Trigger(engine::GameObject* actor) override;
};

// Removes everything under the actor.
class RoleDestoryEvent : public engine::ActorEvent {
  MM_OBJECT(RoleDestoryEvent, engine::ActorEvent)
 public:
  void Trigger(engine::GameObject* actor) override;
};

// Plays an animation on the actor's character (or keeps it for the model's next default play).
class PlayRoleAnimationEvent : public engine::ActorAction {
  MM_OBJECT(PlayRoleAnimationEvent, engine::ActorAction)
 public:
  std::string animationName;
  engine::WrapMode wrapMode = engine::WrapMode::Default;
  bool endPlayDefalut = true;
  void Trigger(engine::GameObject* actor) override;
  void End(engine::GameObject* actor) override;
};

// Plays an animation on the mount of the actor's character.
class HorsePlayAnimationEvent : public engine::ActorEvent {
  MM_OBJECT(HorsePlayAnimationEvent, engine::ActorEvent)
 public:
  std::string animationName;
  engine::WrapMode mode = engine::WrapMode::Loop;
  void Trigger(engine::GameObject* actor) override;
};

// Poses an authored object's legacy animation by the timeline's time, so scrubbing follows it.
class QZPlayAnimationEvent : public engine::ActorAction {
  MM_OBJECT(QZPlayAnimationEvent, engine::ActorAction)
 public:
  std::string _animationPath;
  engine::Ref<engine::AnimationClip> animationClip;
  engine::WrapMode wrapMode = engine::WrapMode::Default;
  void PreLoadRes() override;
  // A clip that does not repeat bounds the span.
  void Update() override;
  void UpdateTime(engine::GameObject* actor, float time, float dt) override;
  void End(engine::GameObject* actor) override;
};

// A speech bubble over the actor's character for the span.
class ShowBubbleTextAction : public engine::ActorAction {
  MM_OBJECT(ShowBubbleTextAction, engine::ActorAction)
 public:
  std::string languageKey;
  float showHeight = 0;
  engine::Ref<staticRoleObject> roleObj;
  void Trigger(engine::GameObject* actor) override;
  void End(engine::GameObject* actor) override;
};
