#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The reels of a slot-machine panel: each child of the root is a column and each of its children
// an item. While spinning, items scroll up inside the clipping panel; one whose lower half has
// left the top edge moves to the bottom of its column and is filled (onInitializeItem) with the
// column's next data entry. Each column runs for its own time, 0.5 s more for each further column,
// then snaps back to its start layout and reports (onStopMove) that it stopped.
class Slots : public engine::Behaviour {
  MM_OBJECT(Slots, engine::Behaviour)
 public:
  using OnInitializeItem = engine::Delegate<void(engine::GameObject*, int, int)>;
  using OnStopMove = engine::Delegate<void(int)>;

  static constexpr float kColumnDelay = 0.5f;

  Slots() = default;

  std::vector<std::vector<engine::Ref<engine::Transform>>> mItemList;
  std::vector<std::vector<engine::Vector3>> mStartPosList;
  std::vector<int> mColDataCountList;
  float mSpeed = 2000;  // local units a second
  std::vector<float> mMoveTimeList;  // seconds each column still runs; counts on below 0
  std::vector<int> mWarpIndexList;   // the data index the last item moved to the bottom got
  OnInitializeItem onInitializeItem;  // (item, its index in the column, data index)
  OnStopMove onStopMove;              // (column)
  float mTop = 0;
  float mHeight = 0;
  float mItemHeight = 0;
  bool mStop = true;

  void InitItemList(engine::GameObject* rootObj, float itemHeight);
  // Every column cycles through `count` entries; item i first shows entry i.
  void SetColDataMsg(int count);
  // Column c runs `time` + 0.5 × c seconds.
  void SetMoveTime(float time);
  void StartMove();
  bool IsStop() const { return mStop; }
  void OnInit(engine::GameObject* obj, int warpIndex, int realIndex);

  void LateUpdate() override;

 private:
  // Whether every column has its data count and run time (with an error when not).
  bool ReadyToMove() const;
  // Whether every per-column list has one entry a column.
  bool Consistent() const;
  void MoveColumn(std::size_t c, float dt);
  void ResetColumn(std::size_t c);
};

void ReflectSlots();
