/*
 * Builds a collapsible list from copied templates and places it along one axis. AddTreeItem links
 * each copy to its parent item and the given root, measures its background and hooks up its click.
 * A click closes open descendants, flips the item, reports it, applies the parent's single-mode
 * rule and has the root lay everything out. Refresh recurses depth first with one shared cursor,
 * so an open item's children follow it directly and later siblings move along. Descendants must
 * close while their ancestors are still open, because Refresh does not walk below a closed item.
 */
#include "widgets/tree/UITreeItem.h"

#include <vector>

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UISpringPanel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "ui/UITools.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

// The background's extent along the tree's axis; 0, with a warning, without a sprite or texture.
float BackgroundSize(GameObject* background, bool vertical, const std::string& item) {
  toolkit::UIWidget* widget = nullptr;
  if (background) {
    widget = background->GetComponent<toolkit::UISprite>();
    if (!widget) widget = background->GetComponent<toolkit::UITexture>();
  }
  if (!widget) {
    LogManager::LogWarning("UITreeItem: item '" + item + "' has no \"BackGroud\" sprite or texture; it takes no room");
    return 0;
  }
  return static_cast<float>(vertical ? widget->height() : widget->width());
}

}  // namespace

// Only the direct parent is searched. A root without a scroll view there skips the bounds step in
// Refresh, and its LeftOn does nothing.
void UITreeItem::Awake() {
  Transform* parent = transform()->parent();
  mScrollViwe = parent ? parent->gameObject()->GetComponent<toolkit::UIScrollView>() : nullptr;
}

const UITreeItem& UITreeItem::Root() const {
  const UITreeItem* root = mRootItem.get();
  return root ? *root : *this;
}

void UITreeItem::set_aType(ArrangeType type) {
  mType = type;
  if (mIsRoot) Refresh();
}

UITreeItem* UITreeItem::AddTreeItem(GameObject* pStyle, UITreeItem* pRootItem, bool bOpen) {
  if (!pStyle) {
    LogManager::LogError("UITreeItem.AddTreeItem: no item template");
    return nullptr;
  }
  // Copies go under the root's transform at any depth, so hiding or destroying an item's object
  // does not take its descendants along.
  UITreeItem* holder = mRootItem.get() ? mRootItem.get() : this;
  GameObject* copy = engine::Instantiate(pStyle);
  if (!copy) return nullptr;
  copy->transform()->SetParent(holder->transform(), false);
  // Refresh later writes only x or only y, so the other axis keeps the 0 set here.
  copy->transform()->set_localPosition(Vector3(0, 0, 0));
  copy->transform()->set_localScale(Vector3(1, 1, 1));

  UITreeItem* item = copy->GetComponent<UITreeItem>();
  if (!item) item = copy->AddComponent<UITreeItem>();
  item->mIsOpen = bOpen;
  item->mRootItem = pRootItem;
  item->mBackGroud = UITools::FindGameObject(copy, "BackGroud");
  // The count before insertion is the key: the first child gets 0, the third 2. A destroyed child
  // keeps its entry and still counts.
  const int key = GetTreeItemCount();
  mActiveChildList[key] = item;
  item->mParentItem = this;
  const bool vertical = (pRootItem ? pRootItem->mType : mType) == ArrangeType::Vertically;
  item->mSize = BackgroundSize(item->mBackGroud.get(), vertical, copy->name());

  auto* collider = copy->GetComponentInChildren<engine::BoxCollider>(true);
  if (!collider) {
    LogManager::LogWarning("节点没有BoxColloder");
  } else {
    toolkit::UIEventListener* listener = toolkit::UIEventListener::Get(collider->gameObject());
    // Handlers already on the listener are dropped, since a second copy of this one would toggle
    // twice per click.
    listener->onClick.Clear();
    listener->onClick += toolkit::UIEventListener::GoEvent::Handler::Member(item, &UITreeItem::OnEventClickTreeItem);
  }
  // With no preferred item the open child with the lowest key wins, so a new open item is closed
  // again if an earlier sibling is open.
  SingleModeRestrain(nullptr);
  return item;
}

void UITreeItem::Refresh() {
  // A reference to the shared cursor: nested calls continue where their parent stopped, and only a
  // root rewinds it.
  float& cursor = mLastValue.value();
  if (mIsRoot) cursor = 0;
  // Destroyed children are left out first, so the first and last tests below refer to live ones.
  std::vector<UITreeItem*> children;
  children.reserve(mActiveChildList.size());
  for (const auto& [key, child] : mActiveChildList)
    if (UITreeItem* c = child.get()) children.push_back(c);
  // Only direct children are hidden. Deeper items disappear because closing descendants first runs
  // this branch for each of them.
  if (!mIsOpen) {
    for (UITreeItem* child : children) child->gameObject()->SetActive(false);
    return;
  }
  const bool hasParent = mParentItem.get() != nullptr;
  for (std::size_t i = 0; i < children.size(); ++i) {
    UITreeItem* child = children[i];
    child->gameObject()->SetActive(true);
    // Positions are centres, and the cursor stands where an item of this item's size would go.
    // With sizes 100 and 40 and a gap of 10, the cursor after the parent at 0 is 110, and the
    // child goes to 110 - 30 = 80. If it is a childless only child, the cursor then becomes 80 +
    // 50 + 30 = 160, right for a next item of size 100.
    if (i == 0 && hasParent) cursor -= (mSize - child->mSize) * 0.5f;
    const UITreeItem& root = child->Root();
    Vector3 pos = child->transform()->localPosition();
    if (root.mType == ArrangeType::Horizontally)
      pos.x = cursor;
    else
      pos.y = -cursor;
    child->transform()->set_localPosition(pos);
    cursor += child->mSize + static_cast<float>(root.mChildSpace);
    if (i + 1 == children.size() && hasParent) cursor += (mSize - child->mSize) * 0.5f;
    child->Refresh();
  }
  if (mIsRoot)
    if (toolkit::UIScrollView* scroll = mScrollViwe.get()) scroll->RestrictWithinBounds(false);
}

void UITreeItem::ToggleAndLayOut() {
  mIsOpen = !mIsOpen;
  if (UITreeItem* parent = mParentItem.get()) parent->SingleModeRestrain(this);
  if (UITreeItem* root = mRootItem.get()) {
    root->Refresh();
    // Follows Refresh because LeftOn measures the item's new position.
    root->LeftOn(this);
  }
}

void UITreeItem::OnEventClickTreeItem(GameObject* go) {
  // The script callback may destroy this item; the reference shows that afterwards.
  engine::Ref<UITreeItem> self(this);
  // Runs before the flip below: each closing lays out from the root, which reaches the descendants
  // only while this item is open.
  if (mIsOpen)
    for (const auto& [key, child] : std::map<int, engine::Ref<UITreeItem>>(mActiveChildList))
      if (UITreeItem* c = child.get(); c && c->mIsOpen) c->CloseChild();
  mIsOpen = !mIsOpen;
  // Reported with the new state but before the layout, so children added by the handler are placed
  // by the Refresh below.
  if (OnSelectItem) OnSelectItem(go, mIsOpen, mUserData);
  if (!self) return;
  if (UITreeItem* parent = mParentItem.get()) parent->SingleModeRestrain(this);
  if (UITreeItem* root = mRootItem.get()) {
    root->Refresh();
    root->LeftOn(this);
  }
}

void UITreeItem::CloseChild() {
  for (const auto& [key, child] : std::map<int, engine::Ref<UITreeItem>>(mActiveChildList))
    if (UITreeItem* c = child.get(); c && c->mIsOpen) c->CloseChild();
  // This flips rather than closes, so the callers here test mIsOpen first; a closed item would
  // open.
  ToggleAndLayOut();
}

// Sets the state without a report, without the single-mode rule and without closing descendants.
void UITreeItem::SetOpen(bool bSetting) {
  mIsOpen = bSetting;
  if (UITreeItem* root = mRootItem.get())
    root->Refresh();
  else
    Refresh();
}

UITreeItem* UITreeItem::GetTreeItem(int vIndex) const {
  auto it = mActiveChildList.find(vIndex);
  return it == mActiveChildList.end() ? nullptr : it->second.get();
}

void UITreeItem::SingleModeRestrain(UITreeItem* pItem) {
  if (!SingleMode) return;
  bool oneOpen = pItem && pItem->mIsOpen;
  for (const auto& [key, child] : std::map<int, engine::Ref<UITreeItem>>(mActiveChildList)) {
    UITreeItem* c = child.get();
    // Tested at each step, since closing one child runs this rule again and may already have
    // closed another.
    if (!c || !c->mIsOpen) continue;
    if (!oneOpen)
      oneOpen = true;
    else if (c != pItem)
      c->CloseChild();
  }
}

void UITreeItem::RemoveAllTreeItem() {
  for (const auto& [key, child] : mActiveChildList) {
    if (UITreeItem* c = child.get()) {
      // Descendants are separate objects under the root, so they have to be destroyed one by one.
      c->RemoveAllTreeItem();
      engine::Object::Destroy(c->gameObject());
    }
  }
  mActiveChildList.clear();
  if (!mIsRoot) return;
  Transform* trans = transform();
  // The root also drops children that were never added as items. Detaching lowers childCount at
  // once; destruction waits for the end of the frame, so without it the loop would not end.
  while (trans->childCount() > 0) {
    Transform* child = trans->GetChild(trans->childCount() - 1);
    child->SetParent(nullptr);
    engine::Object::Destroy(child->gameObject());
  }
}

void UITreeItem::LeftOn(UITreeItem* pItem) {
  if (!pItem || !pItem->mIsOpen || !pItem->AdsorbEdge || mType != ArrangeType::Horizontally || !SingleMode) return;
  toolkit::UIScrollView* scroll = mScrollViwe.get();
  toolkit::UIPanel* panel = scroll ? scroll->panel() : nullptr;
  if (!panel) return;
  Transform* panelTrans = panel->transform();
  const Vector3 corner = panelTrans->InverseTransformPoint(panel->worldCorners()[0]);
  const Vector3 centre = panelTrans->InverseTransformPoint(pItem->transform()->position());
  // How far the item's left edge lies beyond the panel's, less the offset. With the corner at
  // -300, the centre at -50, size 100 and offset 0, m is 250 - 50 = 200 and the panel springs 200
  // to the left.
  const float m = (centre.x - corner.x) - (pItem->mSize * 0.5f + leftOnOffset);
  toolkit::UISpringPanel::Begin(panel->gameObject(), panelTrans->localPosition() - Vector3(m, 0, 0), 8);
}

void ReflectUITreeItem() {
  using engine::Reflect;
  using T = UITreeItem;
  Reflect<T>()
      .Field("leftOnOffset", &T::leftOnOffset)
      .Field("mIsOpen", &T::mIsOpen)
      .Field("mIsRoot", &T::mIsRoot)
      .Field("mUserData", &T::mUserData)
      .Field("mChildSpace", &T::mChildSpace)
      .Field("SingleMode", &T::SingleMode)
      .Field("ReSizeBackGround", &T::ReSizeBackGround)
      .Field("AdsorbEdge", &T::AdsorbEdge)
      .Field("OnSelectItem", &T::OnSelectItem, engine::LuaRead | engine::LuaWrite)
      .Field("mType", &T::mType)
      .Prop("aType", &T::aType, &T::set_aType)
      .Method("AddTreeItem", &T::AddTreeItem)
      .Method("Refresh", &T::Refresh)
      .Method("OnEventClickTreeItem", &T::OnEventClickTreeItem)
      .Method("CloseChild", &T::CloseChild)
      .Method("SetOpen", &T::SetOpen)
      .Method("GetTreeItem", &T::GetTreeItem)
      .Method("GetTreeItemCount", &T::GetTreeItemCount)
      .Method("SingleModeRestrain", &T::SingleModeRestrain)
      .Method("RemoveAllTreeItem", &T::RemoveAllTreeItem)
      .Method("SetAdsorbEdge", &T::SetAdsorbEdge)
      .Method("LeftOn", &T::LeftOn)
      .Enum<T::ArrangeType>("ArrangeType",
                            {{"Vertically", T::ArrangeType::Vertically}, {"Horizontally", T::ArrangeType::Horizontally}});
}
