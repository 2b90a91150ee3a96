#pragma once

#include <map>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "toolkit/UIScrollView.h"

namespace engine {
class GameObject;
}

// One item of a collapsible tree list, the root included. The tree lives in the items' child
// maps; every item object hangs under the root's transform, whatever its level. A click toggles
// an item, closes its open descendants, keeps at most one child open in single mode, reports to
// the scripts and lays the whole tree out again from the root, as a column growing down or a row
// growing right. A horizontal single-mode root can pull an opened item to its panel's left edge.
class UITreeItem : public engine::Behaviour {
  MM_OBJECT(UITreeItem, engine::Behaviour)
 public:
  enum class ArrangeType { Vertically = 0, Horizontally = 1 };
  // (the clicked object, its new open state, its user data)
  using VoidDelegate = engine::Delegate<void(engine::GameObject*, bool, std::string)>;

  UITreeItem() = default;

  // The layout cursor, one for all trees of a run; a root's Refresh starts it from 0, and every
  // click lays out from the root.
  static inline engine::PerEngine<float> mLastValue;

  std::map<int, engine::Ref<UITreeItem>> mActiveChildList;
  float mSize = 0;  // extent along the tree's axis: the background's height (vertical) or width
  float leftOnOffset = 0;
  engine::Ref<UITreeItem> mRootItem;
  engine::Ref<UITreeItem> mParentItem;
  engine::Ref<engine::GameObject> mBackGroud;
  bool mIsOpen = true;
  bool mIsRoot = false;
  std::string mUserData;
  int mChildSpace = 10;
  bool SingleMode = false;
  bool ReSizeBackGround = true;  // kept for the scripts
  bool AdsorbEdge = false;
  VoidDelegate OnSelectItem;
  ArrangeType mType = ArrangeType::Vertically;
  engine::Ref<toolkit::UIScrollView> mScrollViwe;

  ArrangeType aType() const { return mType; }
  void set_aType(ArrangeType type);

  // A copy of the template `pStyle` as this item's next child; no layout until Refresh.
  UITreeItem* AddTreeItem(engine::GameObject* pStyle, UITreeItem* pRootItem, bool bOpen);
  void Refresh();
  void OnEventClickTreeItem(engine::GameObject* go);
  // Toggles this item as a click does, without the report.
  void CloseChild();
  void SetOpen(bool bSetting);
  UITreeItem* GetTreeItem(int vIndex) const;
  int GetTreeItemCount() const { return static_cast<int>(mActiveChildList.size()); }
  // At most one open child: pItem when it is open, else the first open one.
  void SingleModeRestrain(UITreeItem* pItem);
  void RemoveAllTreeItem();
  void SetAdsorbEdge(bool bSetting) { AdsorbEdge = bSetting; }
  void LeftOn(UITreeItem* pItem);

  void Awake() override;

 private:
  // The tree's root: the item's root, or the item itself when it has none.
  const UITreeItem& Root() const;
  // Opens or closes, then the parent's single-mode rule and the layout from the root.
  void ToggleAndLayOut();
};

void ReflectUITreeItem();
