/*
 * Keeps circle and rectangle trigger areas in two tables by task id and tells the scripts when the
 * main player crosses their edges. UpdateTaskArea compares each area's stored inside flag with the
 * player's position and reports only a difference. A report runs Lua, which may call back into
 * this object and add or remove areas, so flags and tables are changed before reporting, and Walk
 * looks everything up again after each call. taskIdsVersion_ is the shared signal that a table's
 * set of ids has changed and that iterators may be stale. The queries test the position directly
 * and leave the flags alone.
 */
#include "gameplay/TaskAreaManager.h"

#include "core/MyMath.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "gameplay/GameplayModule.h"
#include "gameplay/ScriptCalls.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

using engine::Variant;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kEnter = "OnPlayerEnterTaskArea";
constexpr const char* kLeave = "OnPlayerLeaveTaskArea";
constexpr const char* kRemoved = "OnRemoveTaskArea";

// One name for the two differently named flags lets the templates and generic lambdas below handle
// both kinds of area.
bool& InsideFlag(CircleTaskArea& a) { return a.mInRadius; }
bool& InsideFlag(RectTaskArea& a) { return a.mInRect; }

// Lua runs inside this call, so a caller must not rely afterwards on iterators or references into
// the tables.
void Report(const char* function, int32_t taskId, int32_t conditionIndex) {
  gameplay::CallScripts("TaskAreaManager", function, taskId, conditionIndex);
}

template <class Area>
bool AnyHolds(const std::vector<std::shared_ptr<Area>>& list, const std::optional<Vector3>& player) {
  for (const auto& area : list)
    if (area->Holds(player)) return true;
  return false;
}

// The pointer belongs to the table and is good only until that area is removed; the callers use it
// at once, with no Lua call between.
template <class Area>
const Area* FirstHolding(const TaskAreaManager::AreaTable<Area>& table, const std::optional<Vector3>& player) {
  for (const auto& [taskId, list] : table)
    for (const auto& area : list)
      if (area->Holds(player)) return area.get();
  return nullptr;
}

// The pairs are built anew on each call, one per task id, so the script side does not hold the
// table itself.
template <class Area>
Variant ForScripts(const TaskAreaManager::AreaTable<Area>& table) {
  engine::VariantPairs out;
  out.reserve(table.Count());
  for (const auto& [taskId, list] : table) out.emplace_back(Variant(taskId), engine::ToVariantResult(list));
  return Variant(std::move(out));
}

// Takes the first area of the condition out of the list; null when there is none.
template <class Area>
std::shared_ptr<Area> TakeCondition(std::vector<std::shared_ptr<Area>>& list, int32_t conditionIndex) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->mConditionIndex != conditionIndex) continue;
    // Moved out before the erase, which invalidates the iterator; returning at once means it is
    // not used again.
    std::shared_ptr<Area> area = std::move(*it);
    list.erase(it);
    return area;
  }
  return nullptr;
}

}  // namespace

bool CircleTaskArea::Holds(const std::optional<Vector3>& player) const {
  if (!player) return false;
  const float dx = player->x - mPos.x, dz = player->z - mPos.z;
  // Squares are compared, so no root is needed, and the edge counts as inside: radius 5 with
  // offsets 3 and 4 gives 9 + 16 = 25, which is not above 25.
  return dx * dx + dz * dz <= mRadius * mRadius;
}

bool RectTaskArea::Holds(const std::optional<Vector3>& player) const {
  if (!player) return false;
  // The player's world z is matched against the y of the two points. A point given as (10, 20, 0)
  // therefore means world x 10, z 20, unlike the circle's centre, which uses x and z.
  return MyMath::IsPointIntersectRect(Vector2(player->x, player->z), Vector2(mRectPos1.x, mRectPos1.y),
                                      Vector2(mRectPos2.x, mRectPos2.y), mWidth);
}

// Returns a reference to the slot itself, so the object made on the first call is the one later
// calls get.
const std::shared_ptr<TaskAreaManager>& TaskAreaManager::GetInstance() {
  std::shared_ptr<TaskAreaManager>& slot = Instance.value();
  if (!slot) slot = std::make_shared<TaskAreaManager>();
  return slot;
}

// The new area starts flagged outside. If the player already stands in it, the next pass on its
// map reports an entry.
void TaskAreaManager::AddCircleTaskArea(float radius, int32_t mapId, Vector3 pos, int32_t taskId,
                                        int32_t conditionIndex) {
  auto area = std::make_shared<CircleTaskArea>();
  area->mRadius = radius;
  area->mPos = pos;
  area->mConditionIndex = conditionIndex;
  area->mTaskId = taskId;
  area->mMapId = mapId;
  // Tested before the next line, because operator[] creates the entry. Only a new id changes the
  // version; a further area for a known id just lengthens its list, which a running Walk picks up
  // by index.
  if (!mCircleAreaDic.ContainsKey(taskId)) ++taskIdsVersion_;
  mCircleAreaDic[taskId].push_back(std::move(area));
}

void TaskAreaManager::AddRectTaskArea(Vector3 pos1, Vector3 pos2, float width, int32_t mapId, int32_t taskId,
                                      int32_t conditionIndex) {
  auto area = std::make_shared<RectTaskArea>();
  area->mWidth = width;
  area->mRectPos1 = pos1;
  area->mRectPos2 = pos2;
  area->mConditionIndex = conditionIndex;
  area->mTaskId = taskId;
  area->mMapId = mapId;
  // The version covers each table separately: the first rectangle of a task that already has
  // circles still counts as a new id here.
  if (!mRectAreaDic.ContainsKey(taskId)) ++taskIdsVersion_;
  mRectAreaDic[taskId].push_back(std::move(area));
}

// The areas leave their table before they report, so a script answering a report sees them gone
// and cannot change the list being reported.
void TaskAreaManager::RemoveTaskArea(int32_t taskId) {
  const auto reportAll = [](auto& table, int32_t id, uint64_t& version) {
    auto* found = table.Find(id);
    if (!found) return;
    // The list is moved out first, since Remove destroys the entry that `found` points to. Bumping
    // the version before the reports lets an outer Walk see the change when control returns to it.
    auto list = std::move(*found);
    table.Remove(id);
    ++version;
    // Occupied means flagged inside by the last pass; neither the position nor the map is tested
    // again.
    for (const auto& area : list)
      if (InsideFlag(*area)) Report(kRemoved, area->mTaskId, area->mConditionIndex);
  };
  reportAll(mCircleAreaDic, taskId, taskIdsVersion_);
  reportAll(mRectAreaDic, taskId, taskIdsVersion_);
}

void TaskAreaManager::RemoveConditionArea(int32_t taskId, int32_t conditionIndex) {
  const auto removeFirst = [conditionIndex](auto& table, int32_t id) {
    auto* list = table.Find(id);
    if (!list) return;
    // The area is out of the list before Lua hears of it. A list emptied this way stays under its
    // task id, so the version does not change and a running Walk may go on.
    if (auto area = TakeCondition(*list, conditionIndex); area && InsideFlag(*area))
      Report(kRemoved, area->mTaskId, area->mConditionIndex);
  };
  removeFirst(mCircleAreaDic, taskId);
  removeFirst(mRectAreaDic, taskId);
}

void TaskAreaManager::ClearAll() {
  mCircleAreaDic.Clear();
  mRectAreaDic.Clear();
  // Bumped even if both tables were empty; a Walk that is under way when a script clears
  // everything stops instead of advancing a dead iterator.
  ++taskIdsVersion_;
}

// No position without a scene, a main player or its root transform. Holds then answers false, so
// an occupied area on the current map reports leaving when the player is gone.
std::optional<Vector3> TaskAreaManager::PlayerPosition() {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  engine::Transform* root = main ? main->RootTransform.get() : nullptr;
  if (!root) return std::nullopt;
  return root->position();
}

TaskAreaManager::SceneView TaskAreaManager::LookAtScene() {
  SceneManager* scene = SceneManager::Instance.get();
  // Without a scene the map is -1, so areas with any other map id are skipped and keep their
  // flags.
  return SceneView{scene ? scene->MapId : -1, PlayerPosition()};
}

template <class Area, class Visit>
bool TaskAreaManager::Walk(AreaTable<Area>& table, SceneView& view, Visit&& visit) {
  const uint64_t version = taskIdsVersion_;
  for (auto it = table.begin(); it != table.end();) {
    // The id is copied because the entry behind the iterator may be gone after a visit, and the
    // list has to be found again by it.
    const int32_t taskId = it->first;
    std::vector<std::shared_ptr<Area>>* list = &it->second;
    // By position up to the list's current length: areas a script adds or removes in this list
    // count at once.
    for (std::size_t i = 0; list && i < list->size(); ++i) {
      const std::shared_ptr<Area> area = (*list)[i];  // stays alive through its reports
      // A false answer means no Lua ran, so the view and the list pointer still hold and need no
      // refresh.
      if (!visit(*area, view)) continue;
      view = LookAtScene();
      // Null when the script removed the task, which ends the inner loop. If it added a third area
      // to a list of two, the loop reaches that one in this same walk.
      list = table.Find(taskId);  // a new task id may have moved the lists
    }
    // A task id came or went: the iterator may be stale; the rest waits for the next pass.
    if (taskIdsVersion_ != version) return false;
    ++it;
  }
  return true;
}

void TaskAreaManager::UpdateTaskArea() {
  const float now = engine::Time::time();
  // After a pass at 5.00, a call at 5.06 returns here and one at 5.11 runs. The time is stored
  // before any report, so a script calling this method from a report normally turns back here too.
  if (now - mLastUpdateTime < kPassInterval) return;
  mLastUpdateTime = now;
  SceneView view = LookAtScene();
  const auto step = [](auto& area, const SceneView& v) {
    // Areas of other maps are not touched: a player who changes map while inside causes no leave
    // report until a pass on the area's own map finds them outside.
    if (area.mMapId != v.mapId) return false;
    bool& inside = InsideFlag(area);
    const bool holds = area.Holds(v.player);
    if (holds == inside) return false;
    // Set before the report, so a script that reads the flag or starts another walk meets the new
    // state and the same crossing is not reported twice.
    inside = holds;
    Report(holds ? kEnter : kLeave, area.mTaskId, area.mConditionIndex);
    return true;
  };
  // Rectangles are tested only if the circle walk ran to its end. After a cut they wait for the
  // next pass, when unchanged flags still show what is to be reported.
  if (Walk(mCircleAreaDic, view, step)) Walk(mRectAreaDic, view, step);
}

// Goes by the flags alone, whatever the map or position. An area that still holds the player
// therefore reports an entry again at the next pass on its map.
void TaskAreaManager::ResetAllArea() {
  SceneView view = LookAtScene();
  const auto reset = [](auto& area, const SceneView&) {
    bool& inside = InsideFlag(area);
    if (!inside) return false;
    inside = false;
    Report(kLeave, area.mTaskId, area.mConditionIndex);
    return true;
  };
  if (Walk(mCircleAreaDic, view, reset)) Walk(mRectAreaDic, view, reset);
}

// The position is read once for both tables. A task without areas answers false.
bool TaskAreaManager::IsInTaskArea(int32_t taskId) const {
  const std::optional<Vector3> player = PlayerPosition();
  if (const auto* circles = mCircleAreaDic.Find(taskId); circles && AnyHolds(*circles, player)) return true;
  const auto* rects = mRectAreaDic.Find(taskId);
  return rects && AnyHolds(*rects, player);
}

bool TaskAreaManager::IsInAnyArea() const {
  const std::optional<Vector3> player = PlayerPosition();
  return FirstHolding(mCircleAreaDic, player) || FirstHolding(mRectAreaDic, player);
}

Variant TaskAreaManager::GetTaskAreaMsg() const {
  const std::optional<Vector3> player = PlayerPosition();
  const auto answer = [](const auto& area) {
    // The order of the three values is what scripts index by, so it must not change.
    return Variant(engine::VariantArray{Variant(area.mMapId), Variant(area.mTaskId), Variant(area.mConditionIndex)});
  };
  if (const CircleTaskArea* c = FirstHolding(mCircleAreaDic, player)) return answer(*c);
  if (const RectTaskArea* r = FirstHolding(mRectAreaDic, player)) return answer(*r);
  return Variant();
}

Variant TaskAreaManager::CircleAreasForScripts() const { return ForScripts(mCircleAreaDic); }
Variant TaskAreaManager::RectAreasForScripts() const { return ForScripts(mRectAreaDic); }

// The tables are exposed through getters that build script values, while the plain members of the
// areas are registered directly as fields.
void ReflectTaskAreaManager() {
  using engine::Reflect;
  using C = CircleTaskArea;
  Reflect<C>()
      .Constructor<>()
      .Field("mRadius", &C::mRadius)
      .Field("mPos", &C::mPos)
      .Field("mConditionIndex", &C::mConditionIndex)
      .Field("mTaskId", &C::mTaskId)
      .Field("mMapId", &C::mMapId)
      .Field("mInRadius", &C::mInRadius);
  using R = RectTaskArea;
  Reflect<R>()
      .Constructor<>()
      .Field("mWidth", &R::mWidth)
      .Field("mRectPos1", &R::mRectPos1)
      .Field("mRectPos2", &R::mRectPos2)
      .Field("mConditionIndex", &R::mConditionIndex)
      .Field("mTaskId", &R::mTaskId)
      .Field("mMapId", &R::mMapId)
      .Field("mInRect", &R::mInRect);
  using T = TaskAreaManager;
  Reflect<T>()
      .Constructor<>()
      .Static("GetInstance", [] { return T::GetInstance(); })
      .Field("mLastUpdateTime", &T::mLastUpdateTime)
      .Prop("mCircleAreaDic", [](T& t) { return t.CircleAreasForScripts(); })
      .Prop("mRectAreaDic", [](T& t) { return t.RectAreasForScripts(); })
      .Method("AddCircleTaskArea", &T::AddCircleTaskArea)
      .Method("AddRectTaskArea", &T::AddRectTaskArea)
      .Method("RemoveTaskArea", &T::RemoveTaskArea)
      .Method("RemoveConditionArea", &T::RemoveConditionArea)
      .Method("ClearAll", &T::ClearAll)
      .Method("ResetAllArea", &T::ResetAllArea)
      .Method("IsInTaskArea", &T::IsInTaskArea)
      .Method("IsInAnyArea", &T::IsInAnyArea)
      .Method("GetTaskAreaMsg", &T::GetTaskAreaMsg)
      .Method("UpdateTaskArea", &T::UpdateTaskArea);
}
