#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "gameplay/TaskActionConfig.h"

class RoleObject;

namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

// Runs one task-action sequence at a time on live roles: animations, effects, 3D sounds and speech
// bubbles at their times, the UI locked for the sequence's length when the row asks; or starts the
// row's movie script instead. A new sequence ends the running one, and so does the end of its
// time: its effects and sounds go at once, its looping animations stop and the UI is unlocked.
// The scene manager adds it to its own object.
class TaskActionManager : public engine::Behaviour {
  MM_OBJECT(TaskActionManager, engine::Behaviour)
 public:
  static constexpr float kIdle = std::numeric_limits<float>::max();
  static inline engine::PerEngine<engine::Ref<TaskActionManager>> Instance;
  // The run's last sequence (the run summary's figures): its id, the actions it started and
  // whether it left the UI locked.
  struct Activity {
    int32_t id = 0;
    int32_t started = 0;
    bool locked = false;
  };
  static inline engine::PerEngine<Activity> Record;

  // One running action and what it made.
  struct TaskAction {
    TaskActionTab::TaskAction Tab;
    engine::Ref<RoleObject> TrrigerRole;
    bool IsAction = false;  // started
    bool IsEnd = false;
    engine::Ref<RoleObject> Role;
    engine::Ref<engine::GameObject> ActionGo;  // the effect instance or the sound object
    engine::Ref<engine::AudioClip> ActionRes;  // the sound clip
    std::string ActionResPath;                  // the clip's path, given back to the role at the end
  };

  float StartTime = kIdle;
  float ActionTime = 0;
  std::shared_ptr<TaskActionTab> Tab;
  std::vector<std::shared_ptr<TaskAction>> actionList;

  void Awake() override { Instance = this; }
  void Update() override;
  void OnDestroy() override;

  void BeginTaskAction(int32_t id, RoleObject* role);
  // With the registered role of that server unique id; nothing at all when there is none.
  void BeginTaskAction(int32_t id, uint32_t uniqueId);
  void OnEnd();

 private:
  void StartAction(const std::shared_ptr<TaskAction>& action);
  void EndAction(TaskAction& action);
  RoleObject* Resolve(const TaskAction& action) const;
};
