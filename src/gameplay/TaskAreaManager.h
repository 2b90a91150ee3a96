#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Services.h"
#include "engine/core/Variant.h"
#include "engine/math/Vector3.h"
#include "engine/text/SlotDictionary.h"

// A circle of ground tied to one condition of a quest, live on one map.
class CircleTaskArea {
  MM_SHARED(CircleTaskArea)
 public:
  float mRadius = 0;
  engine::Vector3 mPos;  // its height is ignored
  int32_t mConditionIndex = 0;
  int32_t mTaskId = 0;
  int32_t mMapId = 0;
  bool mInRadius = false;  // the player was last seen inside

  // The ground distance to the player at most the radius; false without a player.
  bool Holds(const std::optional<engine::Vector3>& player) const;
};

// A rotated rectangle on the centre line from mRectPos1 to mRectPos2 (their x and y as given),
// of full width mWidth, tied to one condition of a quest, live on one map.
class RectTaskArea {
  MM_SHARED(RectTaskArea)
 public:
  float mWidth = 0;
  engine::Vector3 mRectPos1;
  engine::Vector3 mRectPos2;
  int32_t mConditionIndex = 0;
  int32_t mTaskId = 0;
  int32_t mMapId = 0;
  bool mInRect = false;

  // The player's (world x, world z) inside, boundary included; false without a player.
  bool Holds(const std::optional<engine::Vector3>& player) const;
};

// The quest trigger areas: circles and rectangles by task id, tested against the main player at
// most ten times a second of game time. An area reports to the scripts only when its inside flag
// changes on its own map ("OnPlayerEnterTaskArea", "OnPlayerLeaveTaskArea"), and an occupied area
// reports its removal ("OnRemoveTaskArea"). Task ids walk in slot order: the order they were first
// added, a new id taking the place freed last; circles before rectangles. Main thread only.
class TaskAreaManager {
  MM_SHARED(TaskAreaManager)
 public:
  template <class Area>
  using AreaTable = engine::SlotDictionary<int32_t, std::vector<std::shared_ptr<Area>>>;

  static constexpr float kPassInterval = 0.1f;
  static inline engine::PerEngine<std::shared_ptr<TaskAreaManager>> Instance;
  // The single registry of the run, made empty on first use.
  static const std::shared_ptr<TaskAreaManager>& GetInstance();

  float mLastUpdateTime = 0;
  AreaTable<CircleTaskArea> mCircleAreaDic;
  AreaTable<RectTaskArea> mRectAreaDic;

  void AddCircleTaskArea(float radius, int32_t mapId, engine::Vector3 pos, int32_t taskId, int32_t conditionIndex);
  void AddRectTaskArea(engine::Vector3 pos1, engine::Vector3 pos2, float width, int32_t mapId, int32_t taskId,
                       int32_t conditionIndex);
  // Every area of the task goes; those the player occupies report "OnRemoveTaskArea".
  void RemoveTaskArea(int32_t taskId);
  // The task's first circle and first rectangle with that condition index go, reporting as above.
  void RemoveConditionArea(int32_t taskId, int32_t conditionIndex);
  // Empties both tables; nothing is reported.
  void ClearAll();
  // Every area flagged inside is set outside and reports leaving; the areas stay.
  void ResetAllArea();

  // Queries of the player's position now: maps and flags are not looked at, nothing is reported.
  bool IsInTaskArea(int32_t taskId) const;
  bool IsInAnyArea() const;
  // {map id, task id, condition index} of the first circle, else rectangle, holding the player;
  // nil when none does.
  engine::Variant GetTaskAreaMsg() const;

  // The test pass, at most once per 0.1 s of game time.
  void UpdateTaskArea();

  // Both tables as the scripts read them: task id -> list of areas.
  engine::Variant CircleAreasForScripts() const;
  engine::Variant RectAreasForScripts() const;

 private:
  // What a step reads of the scene: the current map and the main player's position. Read again
  // after every Lua call, which may change either.
  struct SceneView {
    int32_t mapId = 0;
    std::optional<engine::Vector3> player;
  };
  static SceneView LookAtScene();
  static std::optional<engine::Vector3> PlayerPosition();

  // Walks one table in slot order, calling `visit(area, view)` for each area; `visit` returns
  // whether it called Lua. A walk during which a task id was added or removed ends after the
  // current task's list. Returns false when it ended so.
  template <class Area, class Visit>
  bool Walk(AreaTable<Area>& table, SceneView& view, Visit&& visit);

  // Bumped whenever a task id joins or leaves either table.
  uint64_t taskIdsVersion_ = 0;
};
