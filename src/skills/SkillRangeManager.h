#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"
#include "engine/text/SlotDictionary.h"

// A ring around a point: inside from the inner to the outer radius, both inclusive.
struct SkillRing {
  float mRadius1 = 0, mRadius2 = 0;
  engine::Vector3 mPos;
  bool mInRadius = false;
  int32_t mSkillId = 0;

  SkillRing(float radius1, float radius2, int32_t skillId, engine::Vector3 pos);
  bool IsInArea(engine::Vector3 player) const;
  void OnRemove() {}
};

// A sector from its apex: the ring band within `mAngle` degrees either side of `mForward`.
struct SkillSector {
  float mRadius1 = 0, mRadius2 = 0;
  float mAngle = 0;
  engine::Vector3 mForward;
  engine::Vector3 mPos;
  bool mInArea = false;
  int32_t mSkillId = 0;

  SkillSector(float radius1, float radius2, float angle, engine::Vector3 forward, int32_t skillId,
              engine::Vector3 pos);
  bool IsInArea(engine::Vector3 player) const;
  void OnRemove() {}
};

// A rectangle centred on `mPos`, `mHeight` along `mForward` (at its given length) and `mWidth`
// across; its edges are outside.
struct SkillRect {
  float mWidth = 0, mHeight = 0;
  engine::Vector3 mForward;
  engine::Vector3 mPos;
  bool mInArea = false;
  int32_t mSkillId = 0;
  std::array<engine::Vector3, 4> mRectPos{};

  SkillRect(int32_t skillId, engine::Vector3 pos, engine::Vector3 forward, float width, float height);
  bool IsInArea(engine::Vector3 player) const;
  void OnRemove() {}
};

// The run's counts of the ranges added and of the reports the passes and removals made.
struct SkillRangeStats {
  int64_t added = 0, entered = 0, left = 0, removed = 0;
  static SkillRangeStats& Current();
};

// The invisible skill ranges of announced casts: each shape carries its skill id and all shapes
// of an id end together at the id's end time, set by the last add. A tracking pass (at most
// every 0.1 s of game time) tells the scripts when the main player enters or leaves a shape
// ("OnPlayerEnterSkillRange", "OnPlayerLeaveSkillRange") and, when an id's shapes go, reports
// each kind removed ("OnRemoveSkillRang"). The reports may add and remove ranges: the pass walks
// the ids it started with and looks each list up again.
class SkillRangeManager {
  MM_SHARED(SkillRangeManager)

 public:
  static inline engine::PerEngine<std::shared_ptr<SkillRangeManager>> Instance;
  static std::shared_ptr<SkillRangeManager> GetInstance();

  float mLastUpdateTime = 0;
  engine::InsertionOrderedMap<int32_t, float> mTimeRange;
  engine::InsertionOrderedMap<int32_t, std::vector<SkillRing>> mRingDic;
  engine::InsertionOrderedMap<int32_t, std::vector<SkillSector>> mSectorDic;
  engine::InsertionOrderedMap<int32_t, std::vector<SkillRect>> mRectDic;

  void AddSkillRing(float radius1, float radius2, int32_t skillId, engine::Vector3 pos, float timeValue);
  void AddSkillSector(float radius1, float radius2, float angle, engine::Vector3 forward, int32_t skillId,
                      engine::Vector3 pos, float timeValue);
  void AddSkillRect(int32_t skillId, engine::Vector3 pos, engine::Vector3 forward, float width, float height,
                    float timeValue);
  // One tracking pass; throws (a Lua error to a script) when there is no main player.
  void UpdateSkillRang();
  // Whether a ring of the id holds the main player now; sectors and rectangles do not count.
  // Throws when there is no main player.
  bool IsInSkillArea(int32_t skillId) const;
  void RemoveSkillRange(int32_t skillId);
  // Drops every ring without a report; sectors, rectangles and end times stay.
  void ClearAll();

 private:
  void SetEndTime(int32_t skillId, float timeValue);
  template <class Shape>
  void StepAll(engine::InsertionOrderedMap<int32_t, std::vector<Shape>>& shapes, engine::Vector3 player);
  // Reused by each pass, so a pass allocates nothing once warmed up.
  std::vector<int32_t> passIds_;
  std::vector<int32_t> expired_;
};

void ReflectSkillRangeManager();
