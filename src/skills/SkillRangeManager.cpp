/*
 * Keeps timed rings, sectors and rectangles by skill id and turns the main player's movement
 * through them into Lua reports. An add files the shape under its id and resets that id's end
 * time. `UpdateSkillRang` has to be called repeatedly: it tests the shapes, reports changed flags,
 * then removes the ids whose time is up. The three kinds share one template pass and differ in
 * their `IsInArea` and in the flag they keep. Since a report can call back into the manager,
 * nothing that points into the maps is used after one.
 */
#include "skills/SkillRangeManager.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

constexpr float kPassInterval = 0.1f;

// Throws instead of returning a default, because a zero position would be tested like a real
// place. `call` names the public method in the message.
engine::Vector3 MainPlayerPosition(const char* call) {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  engine::Transform* root = main ? main->RootTransform.get() : nullptr;
  if (!root) throw std::runtime_error(std::string("SkillRangeManager.") + call + ": there is no main player");
  return root->position();
}

float GroundSqrDistance(engine::Vector3 a, engine::Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// Works on squares: radii 2 and 5 accept a squared distance from 4 to 25. The radii must not be
// negative, since squaring loses the sign.
bool InBand(float d2, float inner, float outer) { return inner * inner <= d2 && d2 <= outer * outer; }

engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0, v.z}; }

// Logging the exception here lets the remaining shapes and removals of a pass go on after one
// script fails.
void Report(const char* function, int32_t skillId) {
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  try {
    lua->CallFunction(function, skillId);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("SkillRangeManager: Lua ") + function + " failed: " + e.what());
  }
}

// Each shape keeps the flag of its last test under its own name.
bool& InsideFlag(SkillRing& s) { return s.mInRadius; }
bool& InsideFlag(SkillSector& s) { return s.mInArea; }
bool& InsideFlag(SkillRect& s) { return s.mInArea; }

// Takes the list of the id out of the map, calls each shape's removal hook and reports the kind.
template <class Shape>
void RemoveKind(engine::InsertionOrderedMap<int32_t, std::vector<Shape>>& shapes, int32_t skillId) {
  std::vector<Shape>* list = shapes.Find(skillId);
  if (!list) return;
  for (Shape& s : *list) s.OnRemove();
  // The list goes before the report, so a shape of the same kind that the script adds for this id
  // starts a new list and survives this call. `list` must not be used from here on. Three rings
  // under one id count and report as one removal.
  shapes.Remove(skillId);
  ++SkillRangeStats::Current().removed;
  Report("OnRemoveSkillRang", skillId);
}

}  // namespace

SkillRing::SkillRing(float radius1, float radius2, int32_t skillId, engine::Vector3 pos)
    : mRadius1(radius1), mRadius2(radius2), mPos(pos), mSkillId(skillId) {}

bool SkillRing::IsInArea(engine::Vector3 player) const {
  return InBand(GroundSqrDistance(player, mPos), mRadius1, mRadius2);
}

SkillSector::SkillSector(float radius1, float radius2, float angle, engine::Vector3 forward, int32_t skillId,
                         engine::Vector3 pos)
    : mRadius1(radius1), mRadius2(radius2), mAngle(angle), mForward(Flat(forward)), mPos(pos), mSkillId(skillId) {}

bool SkillSector::IsInArea(engine::Vector3 player) const {
  const engine::Vector3 d = Flat(player - mPos);
  if (!InBand(d.sqrMagnitude(), mRadius1, mRadius2)) return false;
  // `mAngle` is half the opening: 30 covers 60 degrees in all.
  return engine::Vector3::Angle(mForward, d) <= mAngle;
}

SkillRect::SkillRect(int32_t skillId, engine::Vector3 pos, engine::Vector3 forward, float width, float height)
    : mWidth(width), mHeight(height), mForward(Flat(forward)), mPos(pos), mSkillId(skillId) {
  // Only the side vector is normalized, so a forward of length 2 doubles the depth and leaves the
  // width as given.
  const engine::Vector3 side = engine::Vector3(mForward.z, 0, -mForward.x).normalized();
  const engine::Vector3 f = mForward * (mHeight / 2);
  const engine::Vector3 s = side * (mWidth / 2);
  // `IsInArea` relies on this order: corner 1 lies along the forward axis from corner 0, and
  // corner 2 lies across from it. At the origin with forward (0,0,1), width 2 and height 4, the
  // corners are (-1,0,2), (-1,0,-2), (1,0,2) and (1,0,-2).
  mRectPos = {mPos + f - s, mPos - f - s, mPos + f + s, mPos - f + s};
}

bool SkillRect::IsInArea(engine::Vector3 player) const {
  const engine::Vector3 v = player - mRectPos[0];
  const engine::Vector3 a = mRectPos[1] - mRectPos[0];
  const engine::Vector3 b = mRectPos[2] - mRectPos[0];
  const float va = engine::Vector3::Dot(v, a), vb = engine::Vector3::Dot(v, b);
  // Projects the player on the two edges that leave corner 0. In a 2 by 4 rectangle, the centre
  // gives 8 of 16 and 2 of 4, so it is inside. The edges are level, so height drops out of the
  // products; a zero width or height holds nobody.
  return 0 < va && va < engine::Vector3::Dot(a, a) && 0 < vb && vb < engine::Vector3::Dot(b, b);
}

std::shared_ptr<SkillRangeManager> SkillRangeManager::GetInstance() {
  std::shared_ptr<SkillRangeManager>& instance = Instance.value();
  // Made on first use, and again if the slot has been emptied.
  if (!instance) instance = std::make_shared<SkillRangeManager>();
  return instance;
}

SkillRangeStats& SkillRangeStats::Current() { return engine::Services::Current().Get<SkillRangeStats>(); }

void SkillRangeManager::SetEndTime(int32_t skillId, float timeValue) {
  ++SkillRangeStats::Current().added;
  // Overwrites the earlier end: a ring added at 10 for 5 seconds and a rectangle added under the
  // same id at 12 for 1 second both end at 13.
  mTimeRange.Set(skillId, engine::Time::time() + timeValue);
}

void SkillRangeManager::AddSkillRing(float radius1, float radius2, int32_t skillId, engine::Vector3 pos,
                                     float timeValue) {
  // A new shape starts with its flag false, so a player already standing in it gets an enter
  // report on the next pass.
  mRingDic[skillId].emplace_back(radius1, radius2, skillId, pos);
  SetEndTime(skillId, timeValue);
}

void SkillRangeManager::AddSkillSector(float radius1, float radius2, float angle, engine::Vector3 forward,
                                       int32_t skillId, engine::Vector3 pos, float timeValue) {
  mSectorDic[skillId].emplace_back(radius1, radius2, angle, forward, skillId, pos);
  SetEndTime(skillId, timeValue);
}

void SkillRangeManager::AddSkillRect(int32_t skillId, engine::Vector3 pos, engine::Vector3 forward, float width,
                                     float height, float timeValue) {
  mRectDic[skillId].emplace_back(skillId, pos, forward, width, height);
  SetEndTime(skillId, timeValue);
}

template <class Shape>
void SkillRangeManager::StepAll(engine::InsertionOrderedMap<int32_t, std::vector<Shape>>& shapes,
                                engine::Vector3 player) {
  passIds_.clear();
  // The ids are copied because a report may change the map during the walk. A new id of this kind
  // added by a report waits for the next pass.
  for (const auto& entry : shapes) passIds_.push_back(entry.first);
  for (const int32_t id : passIds_) {
    // A report may change this id's list or drop it: look it up again for every shape.
    for (std::size_t i = 0;; ++i) {
      std::vector<Shape>* list = shapes.Find(id);
      if (!list || i >= list->size()) break;
      Shape& shape = (*list)[i];
      const bool inside = shape.IsInArea(player);
      bool& flag = InsideFlag(shape);
      if (inside == flag) continue;
      // Stored before the report, since the script may reallocate or drop the list and leave
      // `shape` and `flag` dangling.
      flag = inside;
      ++(inside ? SkillRangeStats::Current().entered : SkillRangeStats::Current().left);
      Report(inside ? "OnPlayerEnterSkillRange" : "OnPlayerLeaveSkillRange", id);
    }
  }
}

void SkillRangeManager::UpdateSkillRang() {
  const float now = engine::Time::time();
  if (now - mLastUpdateTime < kPassInterval) return;
  const engine::Vector3 player = MainPlayerPosition("UpdateSkillRang");
  // Set after the position lookup, so a pass that throws does not use up the interval, and before
  // the reports, so a script calling back at the same game time returns above instead of reusing
  // `passIds_` mid-walk.
  mLastUpdateTime = now;
  StepAll(mRingDic, player);
  StepAll(mSectorDic, player);
  StepAll(mRectDic, player);
  // Expired ids are gathered first so that `mTimeRange` is not changed while it is walked. A
  // player still inside an expiring shape gets the removal report but no leave report.
  expired_.clear();
  for (const auto& [id, end] : mTimeRange)
    if (end <= now) expired_.push_back(id);
  for (const int32_t id : expired_) {
    // The end time goes first, so that a shape a removal report adds for the id keeps its own.
    mTimeRange.Remove(id);
    RemoveSkillRange(id);
  }
}

bool SkillRangeManager::IsInSkillArea(int32_t skillId) const {
  const engine::Vector3 player = MainPlayerPosition("IsInSkillArea");
  const std::vector<SkillRing>* rings = mRingDic.Find(skillId);
  if (!rings) return false;
  // Tests the current position rather than reading `mInRadius`, which is only as fresh as the last
  // pass.
  for (const SkillRing& ring : *rings)
    if (ring.IsInArea(player)) return true;
  return false;
}

// An id with all three kinds sends three reports. A direct call leaves the end time in place; when
// it passes with nothing added since, the second removal finds no list and stays silent.
void SkillRangeManager::RemoveSkillRange(int32_t skillId) {
  RemoveKind(mRingDic, skillId);
  RemoveKind(mSectorDic, skillId);
  RemoveKind(mRectDic, skillId);
}

void SkillRangeManager::ClearAll() { mRingDic.Clear(); }

void ReflectSkillRangeManager() {
  using engine::Reflect;
  Reflect<SkillRangeManager>()
      .StaticProp("Instance", [] { return SkillRangeManager::Instance.value(); },
                  [](std::shared_ptr<SkillRangeManager> m) { SkillRangeManager::Instance.value() = std::move(m); })
      .Static("GetInstance", &SkillRangeManager::GetInstance)
      .Field("mLastUpdateTime", &SkillRangeManager::mLastUpdateTime)
      .Method("AddSkillRing", &SkillRangeManager::AddSkillRing)
      .Method("AddSkillSector", &SkillRangeManager::AddSkillSector)
      .Method("AddSkillRect", &SkillRangeManager::AddSkillRect)
      .Method("UpdateSkillRang", &SkillRangeManager::UpdateSkillRang)
      .Method("IsInSkillArea", &SkillRangeManager::IsInSkillArea)
      .Method("RemoveSkillRange", &SkillRangeManager::RemoveSkillRange)
      .Method("ClearAll", &SkillRangeManager::ClearAll);
}
