/*
 * Lays out, wraps and refills the pooled items of a scrolling list. A count setter runs Init the
 * first time and a refresh later; both rearrange the pool with the clip listener off, run
 * WrapContent with mFirstTime set, then listen again. From then on a clip move goes through
 * OnMove, WrapContent and WrapAxis to UpdateItem, which names the item by its row and calls the
 * script. RefreshChildPosition, RefreshEx and RemoveOneDate read rows back from those names, so
 * the names are state and not mere labels. The places cached by CacheScrollView are the start that
 * a refresh can return to.
 */
#include "widgets/grid/UIBetterGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/math/Mathf.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UISpringPanel.h"
#include "widgets/WidgetNames.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using toolkit::UIScrollView;

namespace {

// The row an item's name gives; a name that is no number is the caller's fault and ends the
// operation (the scripts see the error).
long long RowOfName(const Transform* item, const char* operation) {
  const std::optional<long long> row = NameAsInteger(item->name());
  if (!row) throw std::invalid_argument(std::string("UIBetterGrid.") + operation + ": item '" + item->name() +
                                        "' is not named by a row");
  return *row;
}

}  // namespace

void UIBetterGrid::Awake() { CacheScrollView(); }

// Makes the present places of panel, clip and grid the new start, so a call in mid-scroll moves
// that start. Returns true only for a scroll view that moves purely horizontally or vertically;
// otherwise mHorizontal keeps its earlier value. The count setters call it themselves when they
// run before Awake has set mTrans.
bool UIBetterGrid::CacheScrollView() {
  mTrans = transform();
  mPanel = toolkit::UIPanel::Find(transform());
  toolkit::UIPanel* panel = mPanel.get();
  if (panel) {
    mPanelPos = panel->transform()->localPosition();
    mClipOffset = panel->clipOffset();
    mBaseClipRegion = panel->baseClipRegion();
  }
  mPos = transform()->localPosition();
  mScroll = panel ? panel->GetComponent<UIScrollView>() : nullptr;
  if (!mScroll) return false;
  const UIScrollView::Movement movement = mScroll->movement;
  if (movement != UIScrollView::Movement::Horizontal && movement != UIScrollView::Movement::Vertical) return false;
  mHorizontal = movement == UIScrollView::Movement::Horizontal;
  return true;
}

// The list is a snapshot that does not follow later parenting, which is why Init takes it again
// after parking items.
std::vector<Transform*> UIBetterGrid::Children() const {
  std::vector<Transform*> out;
  Transform* trans = mTrans.get();
  if (!trans) return out;
  out.reserve(static_cast<std::size_t>(trans->childCount()));
  for (int i = 0; i < trans->childCount(); ++i) out.push_back(trans->GetChild(i));
  return out;
}

// The order of the list becomes the wrap index of each item, and the items are laid out from row 0
// in that order.
void UIBetterGrid::SetChildren(std::vector<Transform*> list) {
  mChildren.assign(list.begin(), list.end());
  ResetChildPositions();
}

// Rows run right or down from the grid's origin: with itemSize 100, row 3 is at (300, 0, 0) or (0,
// -300, 0).
Vector3 UIBetterGrid::RowPosition(long long row) const {
  const float at = static_cast<float>(row * itemSize);
  return mHorizontal ? Vector3(at, 0, 0) : Vector3(0, -at, 0);
}

// The inverse of RowPosition, rounded to the nearest row: at itemSize 100, y = -310 gives row 3.
// It goes by the scroll view's movement, and without a vertical one it reads x.
int UIBetterGrid::RowAt(Vector3 localPos) const {
  const bool vertical = mScroll && mScroll->movement == UIScrollView::Movement::Vertical;
  return vertical ? engine::Mathf::RoundToInt(-localPos.y / static_cast<float>(itemSize))
                  : engine::Mathf::RoundToInt(localPos.x / static_cast<float>(itemSize));
}

void UIBetterGrid::ResetChildPositions() {
  for (std::size_t i = 0; i < mChildren.size(); ++i)
    if (Transform* item = mChildren[i].get()) item->set_localPosition(RowPosition(static_cast<long long>(i)));
}

// Moving the item out of the grid lowers childCount, which the loops in Init and _refresh count on
// to end. The entry in mChildren is left to the caller.
void UIBetterGrid::Park(Transform* item) {
  item->SetParent(mTrans->parent());
  item->gameObject()->SetActive(false);
  mFreeChilds.emplace_back(item);
}

// The caller has already taken the item off mFreeChilds and still has to give it a place and an
// entry in mChildren.
void UIBetterGrid::TakeBackChild(Transform* item) {
  item->SetParent(mTrans.get());
  item->gameObject()->SetActive(true);
}

// Keeps clip moves from reaching OnMove while the pool is half rearranged; ListenToPanel puts the
// handler back.
void UIBetterGrid::StopListening() {
  if (toolkit::UIPanel* panel = mPanel.get()) panel->onClipMove = nullptr;
}

void UIBetterGrid::ListenToPanel() {
  if (toolkit::UIPanel* panel = mPanel.get()) {
    // The handler holds a reference and checks it on each call, so it does nothing once the
    // reference yields no grid.
    engine::Ref<UIBetterGrid> self(this);
    panel->onClipMove = [self](toolkit::UIPanel*) {
      if (UIBetterGrid* grid = self.get()) grid->OnMove();
    };
  }
  if (UIScrollView* scroll = mScroll.get()) {
    auto listener = toolkit::UICallbackList::Callback::Member(this, &UIBetterGrid::OnDragFinish);
    // Each refresh comes through here, so the check keeps OnDragFinish from being added again and
    // run several times per drag.
    if (!scroll->onDragFinished.Contains(listener)) scroll->onDragFinished.Add(std::move(listener));
  }
}

void UIBetterGrid::Init() {
  if (mScroll) StopListening();
  toolkit::UIPanel* panel = mPanel.get();
  // Parked items come back before the surplus is worked out, so that a larger count after a
  // smaller one finds the whole pool. The cached start is restored only on this path.
  if (!mFreeChilds.empty()) {
    while (!mFreeChilds.empty()) {
      Transform* item = mFreeChilds.back().get();
      mFreeChilds.pop_back();
      if (item) TakeBackChild(item);
    }
    if (panel) {
      panel->transform()->set_localPosition(mPanelPos);
      panel->set_clipOffset(mClipOffset);
      panel->set_baseClipRegion(mBaseClipRegion);
    }
    mTrans->set_localPosition(mPos);
  }
  std::vector<Transform*> children = Children();
  // Names follow sibling order, then the loop parks from the end: 12 children for 10 rows leave 0
  // to 9.
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->set_name(std::to_string(i));
  while (mTrans->childCount() > maxIndex - minIndex) Park(mTrans->GetChild(mTrans->childCount() - 1));

  // Vertical items are sorted by falling y because later rows lie lower; the stable sort keeps
  // sibling order for items at the same place.
  children = Children();
  if (mHorizontal)
    std::stable_sort(children.begin(), children.end(),
                     [](Transform* a, Transform* b) { return a->localPosition().x < b->localPosition().x; });
  else
    std::stable_sort(children.begin(), children.end(),
                     [](Transform* a, Transform* b) { return a->localPosition().y > b->localPosition().y; });
  SetChildren(std::move(children));

  // The flag makes the pass below fill the items that need no move as well; without it they would
  // show nothing for their row until they wrapped.
  mFirstTime = true;
  WrapContent();
  ListenToPanel();
  mFirstTime = false;
  mInited = true;
}

// An item farther from the view's centre than half the pool's length jumps by the whole length,
// which puts it just past the other end. With 8 items of 100, extents is 400 and span 800: a
// vertical item at y = 0 with the centre at y = -450 has d = 450, so it goes to y = -800, which is
// row 8. The move stands only if that row lies from minIndex up to but not including maxIndex, or
// if the two are equal.
bool UIBetterGrid::WrapAxis(int axis, const Vector3& lower, const Vector3& upper, const Vector3& centre) {
  const bool horizontal = axis == 0;
  const float size = static_cast<float>(itemSize);
  const float extents = size * static_cast<float>(mChildren.size()) * 0.5f;
  const float span = extents * 2;
  const bool unbounded = minIndex == maxIndex;
  toolkit::UIPanel* panel = mPanel.get();
  // Added to a distance from the centre, this leads back towards the grid's own coordinates, in
  // which lower and upper are given for the cull test.
  const float cullShift = panel ? (horizontal ? panel->clipOffset().x - mTrans->localPosition().x
                                              : panel->clipOffset().y - mTrans->localPosition().y)
                                : 0;
  bool allWithinRange = true;
  for (std::size_t i = 0; i < mChildren.size(); ++i) {
    Transform* item = mChildren[i].get();
    if (!item) continue;
    const int wrapIndex = static_cast<int>(i);
    // A working copy: the item itself stays put until the new row has passed the bounds test.
    Vector3 p = item->localPosition();
    float& along = horizontal ? p.x : p.y;
    // A horizontal item is measured from its left half; a vertical one from its centre.
    float d = along - (horizontal ? static_cast<float>(itemSize / 2) : 0.0f) - centre[axis];
    if (d < -extents || d > extents) {
      along += d < -extents ? span : -span;
      d = along - centre[axis];
      const int row = horizontal ? engine::Mathf::RoundToInt(p.x / size) : engine::Mathf::RoundToInt(-p.y / size);
      if (unbounded || (minIndex <= row && row < maxIndex)) {
        // The position has to be written first, because UpdateItem works out the row from it.
        item->set_localPosition(p);
        UpdateItem(item, wrapIndex);
      } else {
        // The item was refused its move, so it is filled for the row where it still stands.
        if (mFirstTime) UpdateItem(item, wrapIndex);
        if (!ignoreWithinRange) allWithinRange = false;
      }
    } else if (mFirstTime) {
      UpdateItem(item, wrapIndex);
    }
    // A pressed item keeps its active state even outside the view, so that culling does not switch
    // it off under the finger.
    if (cullContent && !toolkit::UIEventCamera::IsPressed(item->gameObject())) {
      d += cullShift;
      item->gameObject()->SetActive(lower[axis] < d && d < upper[axis]);
    }
  }
  return allWithinRange;
}

// Does nothing without a panel. The view's corners are brought into the grid's space, where the
// items' local positions can be compared with them; corner 0 serves as the lower bound and corner
// 2 as the upper.
void UIBetterGrid::WrapContent() {
  toolkit::UIPanel* panel = mPanel.get();
  Transform* trans = mTrans.get();
  if (!panel || !trans) return;
  const toolkit::UIRect::Corners world = panel->worldCorners();
  toolkit::UIRect::Corners corners;
  for (int i = 0; i < 4; ++i) corners[i] = trans->InverseTransformPoint(world[i]);
  const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  // One item of slack on each side keeps items active just before they come into view: a view from
  // -600 to 0 with itemSize 100 culls at -700 and 100.
  const Vector3 margin(static_cast<float>(itemSize), static_cast<float>(itemSize), 0);
  const int axis = mHorizontal ? 0 : 1;
  const bool allWithinRange = WrapAxis(axis, corners[0] - margin, corners[2] + margin, centre);

  UIScrollView* scroll = mScroll.get();
  if (!scroll) return;
  // Compares the length of the live pool, not of all rows, with the view: 5 items of 100 in a view
  // 600 high switch the scroll view off, 7 switch it on.
  if (m_isLimitDrag) {
    const float span = static_cast<float>(itemSize) * static_cast<float>(mChildren.size());
    const engine::Vector4 clip = panel->baseClipRegion();
    scroll->set_enabled(span > (mHorizontal ? clip.z : clip.w));
  }
  // Restriction is on while some item has been refused a wrap, that is, near an end of the list,
  // and off in the middle, where the items can still go round.
  scroll->restrictWithinPanel = !allWithinRange;
}

// The item must already stand at its place, since the row comes from there: y = -300 at itemSize
// 100 gives 3. Without a script callback the name is not updated either.
void UIBetterGrid::UpdateItem(Transform* item, int wrapIndex) {
  if (!onInitializeItem) return;
  const int row = std::abs(RowAt(item->localPosition()));
  item->set_name(std::to_string(row));
  onInitializeItem(item->gameObject(), wrapIndex, row);
}

void UIBetterGrid::OnMove() {
  WrapContent();
  if (onPageMove) onPageMove(GetFirstShowIndex());
}

// Measures how far the panel has moved from its cached start, rounded to the nearest row: at
// itemSize 100, 240 units up a vertical list give 2 and 260 give 3.
int UIBetterGrid::GetFirstShowIndex() const {
  const toolkit::UIPanel* panel = mPanel.get();
  if (!panel) return 0;
  const Vector3 d = panel->transform()->localPosition() - mPanelPos;
  const bool vertical = mScroll && mScroll->movement == UIScrollView::Movement::Vertical;
  return engine::Mathf::RoundToInt((vertical ? d.y : d.x) / static_cast<float>(itemSize));
}

// Gives the free place one item beyond the farthest live one, not that item's own: items at y = 0,
// -100 and -200 give -300. An empty pool gives the origin.
Vector3 UIBetterGrid::GetLastPos() const {
  bool any = false;
  float x = std::numeric_limits<float>::lowest(), y = std::numeric_limits<float>::max();
  for (const auto& ref : mChildren) {
    if (const Transform* item = ref.get()) {
      any = true;
      x = std::max(x, item->localPosition().x);
      y = std::min(y, item->localPosition().y);
    }
  }
  if (!any) return {0, 0, 0};
  const float size = static_cast<float>(itemSize);
  return mHorizontal ? Vector3(engine::Mathf::Round(x + size), 0, 0) : Vector3(0, y - size, 0);
}

void UIBetterGrid::_refresh(bool bRePos) {
  if (maxIndex < 1 || !mTrans) return;
  // A running spring or a clip move would work against the placing below, so both are stopped
  // first.
  if (UIScrollView* scroll = mScroll.get()) {
    scroll->DisableSpring();
    StopListening();
  }
  const int rows = maxIndex - minIndex;
  if (mTrans->childCount() > rows) {
    // Laying the items out from row 0 and naming them by place gives the pool the names 0, 1, 2
    // and so on, by which the loop below finds the one to park: 8 children for 5 rows lose 7, 6
    // and 5.
    ResetChildPositions();
    for (Transform* child : Children()) {
      const float at = mHorizontal ? child->localPosition().x : child->localPosition().y;
      child->set_name(std::to_string(std::abs(engine::Mathf::RoundToInt(at / static_cast<float>(itemSize)))));
    }
    while (mTrans->childCount() > rows) {
      if (!mChildren.empty()) mChildren.pop_back();
      const int last = mTrans->childCount() - 1;
      Transform* surplus = mTrans->Find(std::to_string(last));
      if (!surplus) surplus = mTrans->GetChild(last);  // renamed by the script: the last child goes
      std::erase_if(mChildren, [surplus](const engine::Ref<Transform>& r) { return r.get() == surplus; });
      Park(surplus);
    }
  } else {
    // Growth ends when the rows are covered or no parked item is left; the remaining rows are
    // reached by wrapping.
    while (mTrans->childCount() < rows && !mFreeChilds.empty()) {
      Transform* item = mFreeChilds.back().get();
      mFreeChilds.pop_back();
      if (!item) continue;
      // Asked before the item joins mChildren, as its old position would otherwise count in the
      // search for the end.
      const Vector3 at = GetLastPos();
      TakeBackChild(item);
      mChildren.emplace_back(item);
      item->set_localPosition(at);
    }
  }

  toolkit::UIPanel* panel = mPanel.get();
  if (bRePos) {
    ResetChildPositions();
    if (panel) {
      panel->transform()->set_localPosition(mPanelPos);
      panel->set_clipOffset(mClipOffset);
    }
  } else {
    RefreshChildPosition();
    if (panel && !mHorizontal) {
      // A list that shrank below the view is pulled back so that its last row ends at the
      // bottom of the view, but never above its start.
      const float limit = mPanelPos.y + static_cast<float>(maxIndex * itemSize) - mBaseClipRegion.w;
      const Vector3 now = panel->transform()->localPosition();
      if (now.y >= limit) {
        const Vector2 clip = panel->clipOffset();
        const float newClipY = clip.y + (now.y - limit);
        panel->transform()->set_localPosition(limit < mPanelPos.y ? mPanelPos : Vector3(now.x, limit, now.z));
        panel->set_clipOffset(newClipY > mClipOffset.y ? mClipOffset : Vector2(clip.x, newClipY));
      }
    }
  }
  // The items have moved or changed in number, so the bounds the scroll view worked out before no
  // longer hold.
  if (UIScrollView* scroll = mScroll.get()) scroll->InvalidateBounds();
  // Refills the items that stay in place too, as the data behind their rows may have changed.
  mFirstTime = true;
  WrapContent();
  ListenToPanel();
  mFirstTime = false;
}

void UIBetterGrid::RefreshChildPosition() {
  const long long live = static_cast<long long>(mChildren.size());
  for (const auto& ref : mChildren) {
    Transform* item = ref.get();
    if (!item) continue;
    long long row = RowOfName(item, "RefreshChildPosition");
    // Example: 8 live items show rows 13 to 20 and the count falls from 21 to 20. The item named
    // 20 goes to row 12, in front of the others, and the pool covers 12 to 19.
    if (row == maxIndex) row -= live;  // the row just past a shortened list
    item->set_localPosition(RowPosition(row));
  }
}

// The wrap index passed is 0 for each item, so the callback has to go by the row here.
void UIBetterGrid::RefreshEx() {
  for (const auto& ref : mChildren) {
    Transform* item = ref.get();
    if (!item) continue;
    const int row = static_cast<int>(RowOfName(item, "RefreshEx"));
    if (onInitializeItem) onInitializeItem(item->gameObject(), 0, row);
  }
}

// The count falls even when no callback is set. Items named realIndex or higher are refilled with
// rows counted up from realIndex in pool order: items 6, 7 and 8 after a removal at 6 get 6, 7 and
// 8 again, now with the data that moved up.
void UIBetterGrid::RemoveOneDate(int realIndex) {
  maxIndex -= 1;
  if (!onInitializeItem) return;
  int next = realIndex;
  for (const auto& ref : mChildren) {
    Transform* item = ref.get();
    if (!item || RowOfName(item, "RemoveOneDate") < realIndex) continue;
    onInitializeItem(item->gameObject(), 0, next);
    next += 1;
    // With no rows left there is nothing to wrap onto.
    if (m_isLimitDrag && maxIndex > 0) next %= maxIndex;
  }
}

// With firstItemComplete set, a finished drag springs the panel so that the top edge of the first
// visible item meets the top of the view.
void UIBetterGrid::OnDragFinish() {
  if (!firstItemComplete) return;
  GameObject* first = GetFirstItemInCorners();
  toolkit::UIPanel* panel = mPanel.get();
  if (!first || !panel) return;
  Transform* panelTrans = panel->transform();
  const Vector3 p = panelTrans->InverseTransformPoint(first->transform()->position());
  const Vector3 top = panelTrans->InverseTransformPoint(panel->worldCorners()[1]);
  // Half an item above its centre is the item's top edge. With the view's top at 300, the centre
  // at 230 and itemSize 100, that edge is at 280 and the panel moves up by 20.
  const float dy = top.y - (p.y + static_cast<float>(itemSize / 2));
  toolkit::UISpringPanel::Begin(panel->gameObject(), panelTrans->localPosition() + Vector3(0, dy, 0), 8);
}

// Picks the highest item whose position lies between the bottom and top of the view in world
// space. With none there it falls back to pool item 0, which may be out of view; an empty pool
// gives null.
GameObject* UIBetterGrid::GetFirstItemInCorners() const {
  if (mChildren.empty()) return nullptr;
  const toolkit::UIPanel* panel = mPanel.get();
  GameObject* best = nullptr;
  float bestY = std::numeric_limits<float>::lowest();
  if (panel) {
    const toolkit::UIRect::Corners corners = panel->worldCorners();
    for (const auto& ref : mChildren) {
      const Transform* item = ref.get();
      if (!item) continue;
      const float y = item->position().y;
      if (y >= corners[0].y && y <= corners[1].y && (!best || y > bestY)) {
        best = item->gameObject();
        bestY = y;
      }
    }
  }
  return best ? best : GetActiveGO(0);
}

// Goes by the active flag alone, which with cullContent also covers items in the margin around the
// view. With no active item, pool item 0 is returned.
GameObject* UIBetterGrid::GetFirstActivedItem() const {
  GameObject* best = nullptr;
  float bestY = std::numeric_limits<float>::lowest();
  for (const auto& ref : mChildren) {
    const Transform* item = ref.get();
    if (!item || !item->gameObject()->activeSelf()) continue;
    const float y = item->position().y;
    if (!best || y > bestY) {
      best = item->gameObject();
      bestY = y;
    }
  }
  return best ? best : GetActiveGO(0);
}

// Compares in the grid's local space and ignores z. Inactive items count too, and on equal
// distance the earlier one in the pool wins.
GameObject* UIBetterGrid::GetNearestObjAtPos(Vector2 worldPos) const {
  if (!mTrans) return nullptr;
  const Vector3 q = mTrans->InverseTransformPoint(Vector3(worldPos.x, worldPos.y, 0));
  GameObject* best = nullptr;
  float bestDistance = 0;
  for (const auto& ref : mChildren) {
    const Transform* item = ref.get();
    if (!item) continue;
    const Vector3 p = item->localPosition();
    const float distance = Vector2::Distance(Vector2(p.x, p.y), Vector2(q.x, q.y));
    if (!best || distance < bestDistance) {
      best = item->gameObject();
      bestDistance = distance;
    }
  }
  return best;
}

// The index is a place in the pool, not a row, and the item returned may be inactive. Null for an
// index out of range.
GameObject* UIBetterGrid::GetActiveGO(int wrapIndex) const {
  if (wrapIndex < 0 || wrapIndex >= static_cast<int>(mChildren.size())) return nullptr;
  const Transform* item = mChildren[static_cast<std::size_t>(wrapIndex)].get();
  return item ? item->gameObject() : nullptr;
}

// A nil key is ignored. Pairs are searched in turn, so each key is stored once and keeps its place
// when its value is replaced.
void UIBetterGrid::SetUserData(const engine::Variant& key, const engine::Variant& data) {
  if (key.IsNil()) return;
  for (auto& [stored, value] : mUserData) {
    if (stored == key) {
      value = data;
      return;
    }
  }
  mUserData.emplace_back(key, data);
}

engine::Variant UIBetterGrid::GetUserData(const engine::Variant& key) const {
  if (key.IsNil()) return {};
  for (const auto& [stored, value] : mUserData)
    if (stored == key) return value;
  return {};
}

// The first count of 1 or more goes through Init whatever bRePos says. The count is stored even
// when it hides the grid, so going back to the earlier one counts as a change and shows it again.
void UIBetterGrid::SetCount(int count, bool bRePos) {
  if (!mTrans) CacheScrollView();
  if (count != maxIndex) {
    maxIndex = count;
    if (count >= 1) {
      if (!mInited) Init();
      else _refresh(bRePos);
      gameObject()->SetActive(true);
    } else {
      gameObject()->SetActive(false);
    }
  } else if (count > 0) {
    _refresh(bRePos);
  } else {
    gameObject()->SetActive(false);
  }
  // Told on each path, also when the grid was just hidden.
  if (onPageMove) onPageMove(GetFirstShowIndex());
}

void UIBetterGrid::SetCurrentCount(int count) {
  if (!mTrans) CacheScrollView();
  if (count != maxIndex) {
    maxIndex = count;
    if (count >= 1) {
      if (!mInited) Init();
      else RefreshCurrent();
      gameObject()->SetActive(true);
    } else {
      gameObject()->SetActive(false);
    }
  } else if (count > 0) {
    // An unchanged count goes back to the start, unlike a changed one, which keeps the scroll
    // position.
    _refresh(true);
  } else {
    gameObject()->SetActive(false);
  }
}

// Runs Init again even on a grid already set up, so the whole pool is gathered and laid out anew.
// A count below 1 hides the grid and leaves maxIndex as it was.
void UIBetterGrid::Reset(int count) {
  if (count < 1) {
    gameObject()->SetActive(false);
    return;
  }
  maxIndex = count;
  if (UIScrollView* scroll = mScroll.get()) scroll->DisableSpring();
  if (!mTrans) CacheScrollView();
  Init();
  gameObject()->SetActive(true);
}

void UIBetterGrid::SortBasedOnScrollMovement() {
  if (!CacheScrollView()) return;
  std::vector<Transform*> children = Children();
  if (mHorizontal)
    std::stable_sort(children.begin(), children.end(),
                     [](Transform* a, Transform* b) { return a->localPosition().x < b->localPosition().x; });
  else
    std::stable_sort(children.begin(), children.end(),
                     [](Transform* a, Transform* b) { return a->localPosition().y > b->localPosition().y; });
  SetChildren(std::move(children));
}

// Names are compared as text, so "10" comes before "2". Nothing happens without a scroll view that
// moves along one axis.
void UIBetterGrid::SortAlphabetically() {
  if (!CacheScrollView()) return;
  std::vector<Transform*> children = Children();
  std::stable_sort(children.begin(), children.end(), [](Transform* a, Transform* b) { return a->name() < b->name(); });
  SetChildren(std::move(children));
}

// What the scripts reach: the fields, the user data as a table, and the operations.
void ReflectUIBetterGrid() {
  using engine::Reflect;
  using G = UIBetterGrid;
  Reflect<G>()
      .Field("itemSize", &G::itemSize)
      .Field("cullContent", &G::cullContent)
      .Field("minIndex", &G::minIndex)
      .Field("maxIndex", &G::maxIndex)
      .Field("firstItemComplete", &G::firstItemComplete)
      .Field("ignoreWithinRange", &G::ignoreWithinRange)
      .Field("onInitializeItem", &G::onInitializeItem, engine::LuaRead | engine::LuaWrite)
      .Field("onPageMove", &G::onPageMove, engine::LuaRead | engine::LuaWrite)
      .Field("mScroll", &G::mScroll, engine::LuaRead | engine::LuaWrite)
      .Field("m_isLimitDrag", &G::m_isLimitDrag)
      .Prop("mUserData", [](G& g) { return engine::Variant(g.mUserData); })
      .Method("SetItemCount", &G::SetItemCount)
      .Method("SetItemCountEx", &G::SetItemCountEx)
      .Method("SetCurrentCount", &G::SetCurrentCount)
      .Method("Reset", &G::Reset)
      .Method("Refresh", &G::Refresh)
      .Method("RefreshNoMove", &G::RefreshNoMove)
      .Method("RefreshCurrent", &G::RefreshCurrent)
      .Method("_refresh", &G::_refresh)
      .Method("RefreshChildPosition", &G::RefreshChildPosition)
      .Method("RefreshEx", &G::RefreshEx)
      .Method("RemoveOneDate", &G::RemoveOneDate)
      .Method("WrapContent", &G::WrapContent)
      .Method("GetFirstShowIndex", &G::GetFirstShowIndex)
      .Method("SetUserData", &G::SetUserData)
      .Method("GetUserData", &G::GetUserData)
      .Method("GetFirstActivedItem", &G::GetFirstActivedItem)
      .Method("GetFirstItemInCorners", &G::GetFirstItemInCorners)
      .Method("GetNearestObjAtPos", &G::GetNearestObjAtPos)
      .Method("GetActiveChildCount", &G::GetActiveChildCount)
      .Method("GetActiveGO", &G::GetActiveGO)
      .Method("SortBasedOnScrollMovement", &G::SortBasedOnScrollMovement)
      .Method("SortAlphabetically", &G::SortAlphabetically);
}
