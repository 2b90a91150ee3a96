/*
 * Spins columns of items by shifting them up each frame and reusing at the bottom the ones that
 * leave the top. A spin needs InitItemList first, as it decides the number of columns, then
 * SetColDataMsg and SetMoveTime in either order, then StartMove. LateUpdate runs the columns'
 * times down, moves those still running and puts those that end back in place. The lists run in
 * parallel, one entry a column, and a callback may change them mid-spin, hence the length checks.
 */
#include "widgets/reels/Slots.h"

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "toolkit/UIPanel.h"

using engine::Transform;

void Slots::InitItemList(engine::GameObject* rootObj, float itemHeight) {
  // Cleared before the root is checked, so that after a null root there are no columns and
  // StartMove refuses.
  mItemList.clear();
  mStartPosList.clear();
  mItemHeight = itemHeight;
  if (!rootObj) {
    LogManager::LogError("Slots.InitItemList: no root object");
    return;
  }
  Transform* root = rootObj->transform();
  for (int c = 0; c < root->childCount(); ++c) {
    Transform* column = root->GetChild(c);
    auto& items = mItemList.emplace_back();
    auto& starts = mStartPosList.emplace_back();
    for (int i = 0; i < column->childCount(); ++i) {
      Transform* item = column->GetChild(i);
      items.emplace_back(item);
      starts.push_back(item->localPosition());
    }
  }
  if (const toolkit::UIPanel* panel = rootObj->GetComponent<toolkit::UIPanel>()) {
    // MoveColumn compares the items' local y with this edge. Without a panel, mTop and mHeight
    // keep their earlier values.
    mTop = panel->localCorners()[1].y;
    mHeight = panel->GetViewSize().y;
  } else {
    LogManager::LogError("Slots.InitItemList: \"" + rootObj->name() + "\" has no panel to clip the reels");
  }
}

void Slots::OnInit(engine::GameObject* obj, int warpIndex, int realIndex) {
  if (onInitializeItem) onInitializeItem(obj, warpIndex, realIndex);
}

void Slots::SetColDataMsg(int count) {
  mColDataCountList.assign(mItemList.size(), count);
  mWarpIndexList.assign(mItemList.size(), 0);
  for (std::size_t c = 0; c < mItemList.size(); ++c) {
    const auto& items = mItemList[c];
    for (std::size_t i = 0; i < items.size(); ++i)
      if (Transform* item = items[i].get()) OnInit(item->gameObject(), static_cast<int>(i), static_cast<int>(i));
    // The last entry shown so far. With 5 items and 8 entries the items show 0 to 4, so those that
    // wrap get 5, 6, 7 and then 0.
    mWarpIndexList[c] = static_cast<int>(items.size()) - 1;
  }
}

void Slots::SetMoveTime(float time) {
  mMoveTimeList.resize(mItemList.size());
  // A time of 2 gives three columns 2, 2.5 and 3 seconds, so they stop from first to last.
  for (std::size_t c = 0; c < mMoveTimeList.size(); ++c) mMoveTimeList[c] = time + kColumnDelay * static_cast<float>(c);
}

bool Slots::Consistent() const {
  const std::size_t n = mItemList.size();
  return mStartPosList.size() == n && mColDataCountList.size() == n && mWarpIndexList.size() == n &&
         mMoveTimeList.size() == n;
}

bool Slots::ReadyToMove() const {
  const char* missing = nullptr;
  if (mItemList.empty())
    missing = "no columns (InitItemList)";
  else if (mColDataCountList.size() != mItemList.size() || mWarpIndexList.size() != mItemList.size())
    missing = "no data counts for its columns (SetColDataMsg)";
  else if (mMoveTimeList.size() != mItemList.size())
    missing = "no run times for its columns (SetMoveTime)";
  else
    for (int count : mColDataCountList)
      if (count <= 0) missing = "no data entries to cycle through (SetColDataMsg with a count above 0)";
  if (missing) LogManager::LogError(std::string("Slots.StartMove: the reels have ") + missing + "; they stay still");
  return !missing;
}

void Slots::StartMove() {
  if (ReadyToMove()) mStop = false;
}

// Undoes the shifts and wraps of a spin, matching by item index. Positions change, the items'
// contents do not.
void Slots::ResetColumn(std::size_t c) {
  const auto& items = mItemList[c];
  const auto& starts = mStartPosList[c];
  for (std::size_t i = 0; i < items.size() && i < starts.size(); ++i)
    if (Transform* item = items[i].get()) item->set_localPosition(starts[i]);
}

void Slots::MoveColumn(std::size_t c, float dt) {
  const auto& items = mItemList[c];
  const float span = static_cast<float>(items.size()) * mItemHeight;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Transform* item = items[i].get();
    if (!item) continue;
    engine::Vector3 p = item->localPosition();
    // With a top of 200 and items 100 high, an item at 251 in a column of 5 wraps to -249. Moving
    // by the whole span keeps evenly spaced items evenly spaced.
    if (p.y - mItemHeight * 0.5f > mTop) {
      // Its lower half has left the top edge: to the bottom, with the column's next entry.
      p.y -= span;
      item->set_localPosition(p);
      // StartMove refuses counts of 0 or less because of this modulo.
      mWarpIndexList[c] = (mWarpIndexList[c] + 1) % mColDataCountList[c];
      OnInit(item->gameObject(), static_cast<int>(i), mWarpIndexList[c]);
    }
    // Read again, since the callback may have moved the item.
    p = item->localPosition();
    p.y += dt * mSpeed;
    item->set_localPosition(p);
  }
}

void Slots::LateUpdate() {
  if (mStop) return;
  const float dt = engine::Time::deltaTime();
  // Taken as over until a column still running says otherwise. It is set before the loop so that a
  // StartMove made inside onStopMove is not overwritten when the loop ends.
  mStop = true;
  for (std::size_t c = 0; c < mItemList.size(); ++c) {
    // Columns laid out anew since the spin began (a new InitItemList, also from a callback) stop
    // the reels rather than read past the end of a list.
    if (!Consistent()) {
      LogManager::LogError("Slots: the reels' columns changed while they spun; they stop");
      mStop = true;
      return;
    }
    const float t = mMoveTimeList[c];
    // A run time that lands exactly on a frame's end ends in that frame too, so that every
    // column stops and reports.
    if (t > 0 && t <= dt) {
      if (onStopMove) onStopMove(static_cast<int>(c));
      // The callback may have laid out the columns anew, and c may no longer fit the lists.
      if (!Consistent()) continue;
      ResetColumn(c);
    } else if (t > dt) {
      mStop = false;
      MoveColumn(c, dt);
    }
    mMoveTimeList[c] -= dt;
  }
}

void ReflectSlots() {
  using T = Slots;
  engine::Reflect<T>()
      .Field("mSpeed", &T::mSpeed)
      .Field("onInitializeItem", &T::onInitializeItem, engine::LuaRead | engine::LuaWrite)
      .Field("onStopMove", &T::onStopMove, engine::LuaRead | engine::LuaWrite)
      .Field("mTop", &T::mTop)
      .Method("InitItemList", &T::InitItemList)
      .Method("SetColDataMsg", &T::SetColDataMsg)
      .Method("SetMoveTime", &T::SetMoveTime)
      .Method("StartMove", &T::StartMove)
      .Method("IsStop", &T::IsStop);
}
