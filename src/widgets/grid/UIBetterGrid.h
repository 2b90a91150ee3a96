#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Variant.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIScrollView.h"

// A long list of rows shown through the grid's own children, a fixed pool of items in a
// scrolling panel above it. When the panel's clip moves, items that leave one end of the view
// move to the other end and the script refills them (onInitializeItem) for the row they now
// show; each live item is named by its row. Surplus items are parked, inactive, under the grid's
// parent until a larger count takes them back; the grid never makes or destroys items.
class UIBetterGrid : public engine::Behaviour {
  MM_OBJECT(UIBetterGrid, engine::Behaviour)
 public:
  // Fills one item: (item object, wrap index, row).
  using OnInitializeItem = engine::Delegate<void(engine::GameObject*, int, int)>;
  // The first row in view, told on every clip move.
  using OnPageMove = engine::Delegate<void(int)>;

  UIBetterGrid() = default;

  int itemSize = 100;  // distance between neighbouring items along the scroll axis
  bool cullContent = true;
  int minIndex = 0;
  int maxIndex = 0;  // the row count; minIndex == maxIndex means no bound
  bool firstItemComplete = false;
  bool ignoreWithinRange = false;
  OnInitializeItem onInitializeItem;
  OnPageMove onPageMove;
  engine::Ref<toolkit::UIScrollView> mScroll;
  // The scroll view drags only while the items are longer than the view; RemoveOneDate wraps
  // its rows.
  bool m_isLimitDrag = true;
  // What the script keeps per key (replacing on a second store).
  engine::VariantPairs mUserData;

  // The count setters: a changed count sets the grid up (first time) or refreshes it, a count
  // below 1 hides the grid. SetItemCount refreshes back to the start, SetItemCountEx and
  // SetCurrentCount keep the scroll position; SetCurrentCount tells no page move.
  void SetItemCount(int count) { SetCount(count, true); }
  void SetItemCountEx(int count) { SetCount(count, false); }
  void SetCurrentCount(int count);
  void Reset(int count);
  void Refresh() { _refresh(true); }
  void RefreshNoMove() { _refresh(false); }
  void RefreshCurrent() { _refresh(false); }
  // Re-lays the items for the current count, back at the start when bRePos.
  void _refresh(bool bRePos);
  // Puts every live item where its name says.
  void RefreshChildPosition();
  // Refills every live item for the row its name says, moving nothing.
  void RefreshEx();
  // A row was removed: refills the items from that row on (names and places stay).
  void RemoveOneDate(int realIndex);
  void WrapContent();
  // Rows scrolled from the start: positive toward later rows of a vertical list, negative for a
  // horizontal one.
  int GetFirstShowIndex() const;

  void SetUserData(const engine::Variant& key, const engine::Variant& data);
  engine::Variant GetUserData(const engine::Variant& key) const;

  engine::GameObject* GetFirstActivedItem() const;
  engine::GameObject* GetFirstItemInCorners() const;
  engine::GameObject* GetNearestObjAtPos(engine::Vector2 worldPos) const;
  int GetActiveChildCount() const { return static_cast<int>(mChildren.size()); }
  engine::GameObject* GetActiveGO(int wrapIndex) const;
  void SortBasedOnScrollMovement();
  void SortAlphabetically();

  void Awake() override;

 protected:
  bool CacheScrollView();
  void Init();
  void ResetChildPositions();
  engine::Vector3 GetLastPos() const;
  virtual void UpdateItem(engine::Transform* item, int wrapIndex);
  virtual void OnMove();
  virtual void OnDragFinish();

 private:
  void SetCount(int count, bool bRePos);
  // The layout position of a row.
  engine::Vector3 RowPosition(long long row) const;
  // The row an item's position shows.
  int RowAt(engine::Vector3 localPos) const;
  // Parks an item under the grid's parent, inactive.
  void Park(engine::Transform* item);
  void TakeBackChild(engine::Transform* item);
  // The grid's children in sibling order.
  std::vector<engine::Transform*> Children() const;
  void SetChildren(std::vector<engine::Transform*> list);
  void ListenToPanel();
  void StopListening();
  // Wraps the items along one axis (0: x, 1: y); false when one of them could not wrap because
  // its row lies outside the rows.
  bool WrapAxis(int axis, const engine::Vector3& lower, const engine::Vector3& upper, const engine::Vector3& centre);

  engine::Ref<engine::Transform> mTrans;
  engine::Ref<toolkit::UIPanel> mPanel;
  bool mHorizontal = false;
  bool mFirstTime = false;
  std::vector<engine::Ref<engine::Transform>> mChildren;
  bool mInited = false;
  engine::Vector3 mPanelPos{0, 0, 0};
  engine::Vector2 mClipOffset{0, 0};
  engine::Vector4 mBaseClipRegion{0, 0, 0, 0};
  engine::Vector3 mPos{0, 0, 0};
  std::vector<engine::Ref<engine::Transform>> mFreeChilds;
};

void ReflectUIBetterGrid();
