// The tree list over real widgets, listeners, a clipping panel and its scroll view: the column
// layout on the shared cursor, opening and closing by click, single mode, the toggle of
// CloseChild, templates without a collider or background, and the pull of an opened item to the
// panel's left edge in a horizontal tree.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/Collider.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISprite.h"
#include "widgets/WidgetsLua.h"
#include "widgets/tree/UITreeItem.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// One call of an item's OnSelectItem as the test saw it. The defaulted equality lets whole vectors
// of reports be compared, so a missing, extra or reordered call fails along with a wrong field.
struct Report {
  std::string object;
  bool open;
  std::string data;
  bool operator==(const Report&) const = default;
};

// Templates sit under their own parent, outside any tree, so the child count of a root covers
// nothing but its items. Reports and warnings pile up over a whole test: counts are totals since
// SetUp, not since the last click.
class UITreeItemTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    engine.logMessageReceived += [this](const std::string& message, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Warning) warnings.push_back(message);
    };
    templates = AddChild("Templates", rootGo);
  }
  // An item template: a "BackGroud" sprite of size × size and, when asked, a box collider.
  GameObject* Template(const char* name, int size, bool collider = true, bool background = true) {
    // The sprite's name has to keep this spelling: an item takes its mSize from that child, and a
    // template without it yields an item of size 0.
    GameObject* t = AddChild(name, templates);
    if (background) AddWidget<toolkit::UISprite>("BackGroud", t, Vector3(0, 0, 0), size, size, 1);
    if (collider) t->AddComponent<engine::BoxCollider>();
    return t;
  }
  // A scroll view that the root should pick up must already be on the parent, because nothing here
  // or in the tests assigns mScrollViwe.
  UITreeItem* MakeRoot(GameObject* parent, Vector3 at = Vector3(0, 0, 0)) {
    GameObject* go = AddChild("Tree", parent);
    go->transform()->set_localPosition(at);
    auto* root = go->AddComponent<UITreeItem>();
    root->mIsRoot = true;
    return root;
  }
  // Invokes the delegate itself rather than the listener's OnClick, so the click guard of the
  // widget plays no part and a test can open and close an item twice without stepping time in
  // between.
  void Click(UITreeItem* item) { toolkit::UIEventListener::Get(item->gameObject())->onClick.Invoke(item->gameObject()); }
  void Listen(UITreeItem* item) {
    item->OnSelectItem = [this](GameObject* go, bool open, std::string data) { reports.push_back({go->name(), open, data}); };
  }
  static float Y(const UITreeItem* item) { return item->transform()->localPosition().y; }

  GameObject* templates = nullptr;
  std::vector<Report> reports;
  std::vector<std::string> warnings;
};

TEST_F(UITreeItemTest, ItemsStackDownTheColumnAndAnOpenedItemMakesRoomForItsChildren) {
  GameObject* row = Template("Row", 40);
  GameObject* sub = Template("Sub", 30);
  UITreeItem* root = MakeRoot(rootGo);
  std::vector<UITreeItem*> items;
  for (int i = 0; i < 3; ++i) items.push_back(root->AddTreeItem(row, root, false));
  root->Refresh();
  // Each step down is the 40 of the row above plus a gap of 10, measured between centres.
  EXPECT_EQ(std::make_tuple(Y(items[0]), Y(items[1]), Y(items[2])), std::make_tuple(0.0f, -50.0f, -100.0f));
  EXPECT_EQ(root->GetTreeItemCount(), 3);
  EXPECT_EQ(root->GetTreeItem(1), items[1]);
  EXPECT_EQ(root->GetTreeItem(3), nullptr);
  // Every item hangs under the root, whatever its level.
  UITreeItem* a = items[1]->AddTreeItem(sub, root, true);
  UITreeItem* b = items[1]->AddTreeItem(sub, root, true);
  EXPECT_EQ(a->transform()->parent(), root->transform());
  EXPECT_EQ(a->mSize, 30);

  items[1]->mUserData = "second";
  Listen(items[1]);
  Click(items[1]);
  EXPECT_EQ(reports, (std::vector<Report>{{items[1]->gameObject()->name(), true, "second"}}));
  // Between levels the half sizes count: from the row at -50, 20 + 10 + 15 gives -95. The second
  // child is 30 + 10 lower at -135, and the next row 15 + 10 + 20 below that at -180. No Refresh
  // is called here, so the click itself has to lay the column out again.
  EXPECT_EQ(std::make_tuple(Y(a), Y(b), Y(items[2])), std::make_tuple(-95.0f, -135.0f, -180.0f));
  EXPECT_TRUE(a->gameObject()->activeSelf());

  // Closing deactivates the children and closes the column up again.
  Click(items[1]);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(Y(items[2]), -100);
  EXPECT_EQ(reports.back().open, false);
}

TEST_F(UITreeItemTest, SingleModeKeepsOneChildOpenAndReportsOnlyTheClickedItem) {
  GameObject* row = Template("Row", 40);
  UITreeItem* root = MakeRoot(rootGo);
  root->SingleMode = true;
  UITreeItem* first = root->AddTreeItem(row, root, true);
  UITreeItem* inner = first->AddTreeItem(row, root, true);
  UITreeItem* second = root->AddTreeItem(row, root, false);
  root->Refresh();
  for (UITreeItem* item : {first, inner, second}) Listen(item);

  Click(second);
  EXPECT_TRUE(second->mIsOpen);
  EXPECT_FALSE(first->mIsOpen);
  EXPECT_FALSE(inner->mIsOpen) << "the closed sibling's open descendants close too";
  // All three items are listened to, so a single report proves that the two closed by the rule
  // stayed silent.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].object, second->gameObject()->name());
  EXPECT_TRUE(reports[0].open);

  // An open item added beside an open one closes at once.
  UITreeItem* third = root->AddTreeItem(row, root, true);
  EXPECT_FALSE(third->mIsOpen);
  EXPECT_TRUE(second->mIsOpen);

  // CloseChild toggles: on a closed item it opens it (and the rule closes the open sibling).
  third->CloseChild();
  EXPECT_TRUE(third->mIsOpen);
  EXPECT_FALSE(second->mIsOpen);
  // The second item still has its listener, so the unchanged count shows that being closed by
  // CloseChild on a sibling is silent too. The third has none and could not add a report.
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(UITreeItemTest, TheScriptsBuildAndClickATreeThroughItsBoundMembers) {
  Template("Row", 40);
  UITreeItem* root = MakeRoot(rootGo);
  auto lua = widgets_test::StartLua();
  // The script looks up the template by name before any item exists, so the name cannot match an
  // item made from it.
  lua->DoString(
      "local root = GameObject.Find('Tree'):GetComponent('UITreeItem')\n"
      "local row = GameObject.Find('Row')\n"
      "clicks = {}\n"
      "local a = root:AddTreeItem(row, root, false)\n"
      "local b = root:AddTreeItem(row, root, false)\n"
      "b.mUserData = 'b'\n"
      "b.OnSelectItem = function(go, open, data) clicks[#clicks + 1] = data .. ':' .. tostring(open) end\n"
      "root.mChildSpace = 20\n"
      "root:Refresh()\n"
      "b:OnEventClickTreeItem(b.gameObject)\n"
      "count = root:GetTreeItemCount()\n"
      "second = root:GetTreeItem(1).transform.localPosition.y\n"
      "kind = root.aType == UITreeItem.ArrangeType.Vertically");
  EXPECT_EQ(lua->DoString("return table.concat(clicks, ' ')")[0].ToString(), "b:true");
  EXPECT_EQ(lua->DoString("return count")[0].ToInt64(), 2);
  // The gap is now 20 instead of 10, so the second row lies at -(40 + 20).
  EXPECT_EQ(lua->DoString("return second")[0].ToDouble(), -60);
  EXPECT_TRUE(lua->DoString("return kind")[0].ToBool());
  EXPECT_TRUE(root->GetTreeItem(1)->mIsOpen);
}

TEST_F(UITreeItemTest, ATemplateWithoutColliderOrBackgroundStillJoinsTheTree) {
  UITreeItem* root = MakeRoot(rootGo);
  UITreeItem* mute = root->AddTreeItem(Template("Mute", 40, false), root, false);
  UITreeItem* flat = root->AddTreeItem(Template("Flat", 40, true, false), root, false);
  UITreeItem* last = root->AddTreeItem(Template("Row", 40), root, false);
  root->Refresh();
  EXPECT_EQ(warnings.size(), 2u);
  // Searched for rather than indexed, so the order of the two warnings is free, but the text must
  // match to the letter.
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "节点没有BoxColloder"), warnings.end());
  EXPECT_EQ(mute->mSize, 40);
  EXPECT_EQ(flat->mSize, 0);
  // Among siblings the step is the full size of the earlier item plus the gap: 40 + 10 leads to
  // -50, then 0 + 10 to -60. An item of size 0 therefore still takes up the gap.
  EXPECT_EQ(std::make_tuple(Y(mute), Y(flat), Y(last)), std::make_tuple(0.0f, -50.0f, -60.0f));
  // Without a collider the item gets no click handler at all.
  EXPECT_EQ(toolkit::UIEventListener::Get(mute->gameObject())->onClick.Count(), 0u);

  root->RemoveAllTreeItem();
  // The children are counted a frame later, so removal need not be complete when the call returns.
  Step();
  EXPECT_EQ(root->GetTreeItemCount(), 0);
  EXPECT_EQ(root->transform()->childCount(), 0);
}

TEST_F(UITreeItemTest, AnOpenedAdsorbingItemSpringsThePanelUntilItsLeftEdgeRestsByTheOffset) {
  // A view 600 wide (its left edge at −300) over a row of eight items 100 wide, the first one's
  // left edge on the view's.
  GameObject* viewGo = AddChild("View", rootGo);
  auto* panel = viewGo->AddComponent<toolkit::UIPanel>();
  panel->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
  panel->set_baseClipRegion(engine::Vector4(0, 0, 600, 200));
  auto* view = viewGo->AddComponent<toolkit::UIScrollView>();
  view->movement = toolkit::UIScrollView::Movement::Horizontal;
  UITreeItem* root = MakeRoot(viewGo, Vector3(-250, 0, 0));
  ASSERT_EQ(root->mScrollViwe.get(), view);
  root->mType = UITreeItem::ArrangeType::Horizontally;
  root->SingleMode = true;
  root->leftOnOffset = 20;
  GameObject* column = Template("Column", 100);
  std::vector<UITreeItem*> items;
  // Eight columns with their gaps span 8 × 110 - 10 = 870, which is 270 more than the view, so a
  // pull of 200 still leaves the view filled to its right edge.
  for (int i = 0; i < 8; ++i) items.push_back(root->AddTreeItem(column, root, false));
  root->Refresh();
  EXPECT_EQ(items[2]->transform()->localPosition().x, 220);
  items[2]->SetAdsorbEdge(true);

  Click(items[2]);
  Step(60, 0.05);
  const engine::Transform* panelTrans = panel->transform();
  // Both points are taken in the panel's space, which moves with the panel, so the gap compares
  // like with like during the pull. The 50 is half a column's width.
  auto leftGap = [&] {
    const float centre = panelTrans->InverseTransformPoint(items[2]->transform()->position()).x;
    const float edge = panelTrans->InverseTransformPoint(panel->worldCorners()[0]).x;
    return centre - 50 - edge;
  };
  EXPECT_NEAR(leftGap(), 20, 0.5);
  // The item's centre starts at -250 + 220 = -30, its left edge at -80. Resting 20 inside the
  // view's edge means -280, hence a shift of -200.
  EXPECT_NEAR(panelTrans->localPosition().x, -200, 0.5);

  // Closing it moves nothing.
  const Vector3 rest = panelTrans->localPosition();
  Click(items[2]);
  Step(20, 0.05);
  EXPECT_NEAR(panelTrans->localPosition().x, rest.x, 0.01);
  // Nor does a vertical tree pull anything.
  root->mType = UITreeItem::ArrangeType::Vertically;
  // This click opens the item again, so only the changed arrangement can keep the panel still.
  Click(items[2]);
  Step(20, 0.05);
  EXPECT_NEAR(panelTrans->localPosition().x, rest.x, 0.01);
}

}  // namespace
