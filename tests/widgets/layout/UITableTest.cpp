// The table layout: content-sized cells with padding and the first child kept, the child orders
// by name length and by integer name, the coalesced relayout that waits for nested tables, the
// request property, the pivot shift of sprung children, the dialogs' port and the scripts' view.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lua/State.h"
#include "widgets/WidgetsLua.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UISpringPosition.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"
#include "widgets/layout/UITable.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

// Fixture with one empty table object under the UI root. A test adds cells first and the UITable
// after them, then either calls Reposition for an immediate layout or raises a request and steps
// frames. Error logs land in `errors`, so a test can demand a failure message or prove there was
// none.
class UITableTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    engine.logMessageReceived += [this](const std::string& message, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Error) errors.push_back(message);
    };
    tableGo = AddChild("Table", rootGo);
  }
  // A child of `parent` holding one widget of w × h centred on its origin.
  GameObject* AddCell(const char* name, GameObject* parent, int w, int h = 20) {
    // The widget is centred on the cell's origin, so a laid-out cell's localPosition is the middle
    // of its slot and half the size away from its edges.
    return AddWidget(name, parent, Vector3(0, 0, 0), w, h, 1)->gameObject();
  }
  static std::vector<std::string> Names(const std::vector<Transform*>& list) {
    std::vector<std::string> names;
    for (Transform* t : list) names.push_back(t->name());
    return names;
  }
  // The left edges of cells of the given widths.
  std::vector<float> LeftEdges(const std::vector<GameObject*>& cells, const std::vector<int>& widths) {
    // Undoes the centring: a 50-wide cell at x 125 has its left edge at 100. `widths` must have an
    // entry for each cell, in the same order, since both are read by one index.
    std::vector<float> edges;
    for (size_t i = 0; i < cells.size(); ++i)
      edges.push_back(cells[i]->transform()->localPosition().x - static_cast<float>(widths[i]) / 2);
    return edges;
  }

  // A size mismatch ends this helper before the loop could index past the shorter list. ASSERT
  // leaves just the helper, not the calling test, which carries on with its next statement.
  static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << "cell " << i;
  }

  GameObject* tableGo = nullptr;
  std::vector<std::string> errors;
};

TEST_F(UITableTest, OneRowOfContentSizedCellsWithPaddingAndFirstChildKept) {
  const std::vector<int> widths{100, 50, 80};
  std::vector<GameObject*> cells;
  for (int i = 0; i < 3; ++i) cells.push_back(AddCell(("c" + std::to_string(i)).c_str(), tableGo, widths[i]));
  auto* table = tableGo->AddComponent<UITable>();

  // The default column setting puts the three cells on one row, and each starts where the one
  // before it ends: 0, then 100, then 100 + 50 = 150.
  table->Reposition();
  ExpectNear(LeftEdges(cells, widths), {0, 100, 150});
  // A Down table's first row has its top edge at y 0.
  EXPECT_FLOAT_EQ(cells[0]->transform()->localPosition().y, -10);

  // Padding counts on both sides of a column but is not put before the first cell: 100 + 2 × 10 =
  // 120 for the second edge, then 120 + 50 + 20 = 190 for the third.
  table->padding = {10, 0};
  table->Reposition();
  ExpectNear(LeftEdges(cells, widths), {0, 120, 190});

  // The first child stays at x 0; each later one adds its own column's width and the padding once.
  table->fixFirstChild = true;
  // The layouts above left this cell centred at x 50, so it is put back to give the kept-child
  // case a known start. The later positions are then 0 + 50 + 10 = 60 and 60 + 80 + 10 = 150.
  cells[0]->transform()->set_localPosition(Vector3(0, 0, 0));
  table->Reposition();
  EXPECT_FLOAT_EQ(cells[0]->transform()->localPosition().x, 0);
  EXPECT_FLOAT_EQ(cells[1]->transform()->localPosition().x, 60);
  EXPECT_FLOAT_EQ(cells[2]->transform()->localPosition().x, 150);
}

TEST_F(UITableTest, OneColumnGrowsDownOrUpAndNarrowCellsFollowTheAlignment) {
  GameObject* wide = AddCell("a", tableGo, 100, 20);
  GameObject* narrow = AddCell("b", tableGo, 40, 30);
  auto* table = tableGo->AddComponent<UITable>();
  // One column makes every child a row of its own. The column takes the width of its widest cell,
  // here 100, which is the room the 40-wide cell is aligned in.
  table->columns = 1;
  table->cellAlignment = UITable::Pivot::Top;  // centred in the column
  table->Reposition();
  EXPECT_EQ(wide->transform()->localPosition(), Vector3(50, -10, 0));
  // Rows stack by their own heights: the first takes 20, so the 30-high cell is centred at -(20 +
  // 15) = -35, and its x is the column's middle, 50.
  EXPECT_EQ(narrow->transform()->localPosition(), Vector3(50, -35, 0));

  table->direction = UITable::Direction::Up;
  table->cellAlignment = UITable::Pivot::TopLeft;
  table->Reposition();
  EXPECT_EQ(wide->transform()->localPosition(), Vector3(50, 10, 0));
  // Growing up mirrors the y values, 20 + 15 = 35, while left alignment puts the narrow cell's
  // centre at half its own width, 20.
  EXPECT_EQ(narrow->transform()->localPosition(), Vector3(20, 35, 0));
}

// The names are created as 10, 9, 1, 2, an order that matches no sorted result, so a sort that
// does nothing shows. They also separate text order (1, 10, 2, 9) from integer order (1, 2, 9,
// 10).
TEST_F(UITableTest, ChildOrders) {
  for (const char* name : {"10", "9", "1", "2"}) AddCell(name, tableGo, 10);
  auto* table = tableGo->AddComponent<UITable>();
  struct Case {
    int sorting;
    std::vector<std::string> order;
    std::string first;
  };
  // Name length alone ties for 1, 2 and 9, so rows 4 and 5 also pin how ties fall. Rows 5 and 8
  // give the same list but a different first child, which is why `first` is stated apart from
  // `order`.
  const Case cases[] = {
      {4, {"1", "2", "9", "10"}, "1"},
      {5, {"10", "9", "2", "1"}, "1"},  // the reverse name-length order takes its last entry
      {7, {"1", "2", "9", "10"}, "1"},
      {8, {"10", "9", "2", "1"}, "10"},
      {6, {"1", "10", "2", "9"}, "1"},  // Custom without onCustomSort: by name
      {9, {"1", "10", "2", "9"}, "1"},  // out of range: as Custom
      {0, {"10", "9", "1", "2"}, "10"},
  };
  for (const Case& c : cases) {
    // The cast from int lets the table of cases include 9, a value outside the enum, next to the
    // named orders.
    table->sorting = static_cast<UITable::Sorting>(c.sorting);
    EXPECT_EQ(Names(table->GetChildList()), c.order) << "sorting " << c.sorting;
    ASSERT_NE(table->GetFirstActivedChild(), nullptr);
    EXPECT_EQ(table->GetFirstActivedChild()->name(), c.first) << "sorting " << c.sorting;
  }

  table->sorting = UITable::Sorting::Custom;
  // With a comparator set, Custom stops falling back to name order: this one gives descending
  // integers, the same list as sorting 8.
  table->onCustomSort = [](Transform* a, Transform* b) { return UITable::SortByDravoNameIntInvers(a, b); };
  EXPECT_EQ(Names(table->GetChildList()), (std::vector<std::string>{"10", "9", "2", "1"}));

  // Inactive children leave the list, not the full list.
  tableGo->transform()->Find("9")->gameObject()->SetActive(false);
  table->sorting = UITable::Sorting::UnitNameInt;
  EXPECT_EQ(Names(table->GetChildList()), (std::vector<std::string>{"1", "2", "10"}));
  EXPECT_EQ(Names(table->GetAllChildList()), (std::vector<std::string>{"1", "2", "9", "10"}));
  EXPECT_TRUE(errors.empty());
}

// A failed sort must stop the whole layout, not leave it half done. Both cells start away from
// where a layout would put them (the first would be centred at x 5), so a single move would show.
TEST_F(UITableTest, IntegerSortOfANonIntegerNameFailsAndLeavesTheChildrenInPlace) {
  GameObject* one = AddCell("1", tableGo, 10);
  GameObject* word = AddCell("ok", tableGo, 10);
  one->transform()->set_localPosition(Vector3(7, 7, 0));
  word->transform()->set_localPosition(Vector3(3, 3, 0));
  auto* table = tableGo->AddComponent<UITable>();
  table->sorting = UITable::Sorting::UnitNameInt;
  int told = 0;
  table->onReposition = [&] { ++told; };
  table->Reposition();
  EXPECT_EQ(one->transform()->localPosition(), Vector3(7, 7, 0));
  EXPECT_EQ(word->transform()->localPosition(), Vector3(3, 3, 0));
  // The callback reports finished layouts, so an abandoned one must not call it.
  EXPECT_EQ(told, 0);
  EXPECT_TRUE(table->GetChildList().empty());
  ASSERT_FALSE(errors.empty());
  // The message has to quote the offending name, so that the bad child can be found from the log.
  EXPECT_NE(errors[0].find("'ok'"), std::string::npos);
}

// The outer table sizes its cells by their content, and one of those cells is the inner table, so
// the inner layout has to finish first or the outer would measure stale bounds.
TEST_F(UITableTest, RequestsCoalesceAndWaitForAPendingActiveInnerTable) {
  GameObject* innerGo = AddChild("inner", tableGo);
  AddCell("x", innerGo, 30);
  AddCell("y", innerGo, 30);
  auto* outer = tableGo->AddComponent<UITable>();
  auto* inner = innerGo->AddComponent<UITable>();
  Step();  // the first frame lays both out and switches them off
  EXPECT_FALSE(outer->enabled());
  EXPECT_FALSE(inner->enabled());

  std::vector<std::string> told;
  outer->onReposition = [&] { told.push_back("outer"); };
  inner->onReposition = [&] { told.push_back("inner"); };
  // Two requests before the next frame merge into one layout, which is why "outer" appears once in
  // the list below.
  outer->set_repositionNow(true);
  outer->set_repositionNow(true);
  inner->set_repositionNow(true);
  // Disabling keeps the inner request but stops the frame update that would serve it. The outer
  // table must go on waiting with its own request still set, through three frames here.
  inner->set_enabled(false);  // pending, but not laying out yet
  Step(3);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(outer->repositionNow());

  // Enabling the inner table is enough to release both. Each one switches itself off again after
  // its layout, so an idle table costs no updates.
  inner->set_enabled(true);
  Step(3);
  EXPECT_EQ(told, (std::vector<std::string>{"inner", "outer"}));
  EXPECT_FALSE(outer->enabled());
  EXPECT_FALSE(inner->enabled());

  // RepositionAll requests both again; one layout each.
  told.clear();
  outer->RepositionAll();
  EXPECT_TRUE(inner->repositionNow());
  Step(3);
  EXPECT_EQ(told, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(UITableTest, RequestPropertyAndOnlyReposition) {
  AddCell("a", tableGo, 10);
  auto* table = tableGo->AddComponent<UITable>();
  // Uses up the layout of the first frame, so that the table starts out disabled with no request
  // standing.
  Step();
  ASSERT_FALSE(table->enabled());
  table->set_repositionNow(false);  // no request
  EXPECT_FALSE(table->enabled());
  EXPECT_FALSE(table->repositionNow());
  table->set_repositionNow(true);
  // Assigning false is ignored in both states: it neither enables an idle table nor withdraws a
  // standing request. The layout is what clears the flag.
  table->set_repositionNow(false);  // no cancel
  EXPECT_TRUE(table->enabled());
  EXPECT_TRUE(table->repositionNow());
  Step();
  EXPECT_FALSE(table->repositionNow());

  // The step above cleared the request, so a true flag here comes from OnlyReposition itself.
  table->OnlyReposition();
  EXPECT_TRUE(table->repositionNow());
}

TEST_F(UITableTest, PivotShiftMovesASprungChildsTargetNotItsPosition) {
  GameObject* plain = AddCell("a", tableGo, 100, 40);
  GameObject* sprung = AddCell("b", tableGo, 100, 40);
  auto* spring = sprung->AddComponent<toolkit::UISpringPosition>();
  // The spring is switched off and still gets the shift: having the component decides, not whether
  // it is enabled.
  spring->set_enabled(false);
  spring->target = Vector3(0, 0, 0);
  auto* table = tableGo->AddComponent<UITable>();
  table->pivot = UITable::Pivot::Center;
  table->Reposition();
  // Content 200 × 40 from (0, -40): centring moves it by (-100, 20).
  EXPECT_EQ(plain->transform()->localPosition(), Vector3(-50, 0, 0));
  // The sprung cell keeps its unshifted slot, x 100 + 50 and y -20, and its target takes the shift
  // instead. Moving both would apply the shift twice once the spring ran.
  EXPECT_EQ(sprung->transform()->localPosition(), Vector3(150, -20, 0));
  EXPECT_EQ(spring->target, Vector3(-100, 20, 0));
}

TEST_F(UITableTest, DialogPortRequestsAndLaysOutTheObjectsTable) {
  GameObject* a = AddCell("sp_yes", tableGo, 100);
  GameObject* b = AddCell("sp_no", tableGo, 100);
  auto* table = tableGo->AddComponent<UITable>();
  Step();
  // Both cells go back to the origin so that the 150 below can come only from the layout asked for
  // through the port, not from the first frame's. The second 100-wide cell is centred at 100 + 50.
  a->transform()->set_localPosition(Vector3(0, 0, 0));
  b->transform()->set_localPosition(Vector3(0, 0, 0));
  UiPorts::DialogWidgets().RequestReposition(tableGo);
  EXPECT_TRUE(table->repositionNow());
  Step();
  EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 150);

  b->transform()->set_localPosition(Vector3(0, 0, 0));
  // Unlike the request above, this call lays out at once, with no frame stepped before the check.
  UiPorts::DialogWidgets().Reposition(tableGo);
  EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 150);
  // An object without a table is left alone.
  UiPorts::DialogWidgets().Reposition(a);
  UiPorts::DialogWidgets().RequestReposition(nullptr);
}

}  // namespace

namespace {

TEST_F(UITableTest, ScriptsSetTheTableUpAndHearItLayOut) {
  for (const char* name : {"10", "9", "1", "2"}) AddCell(name, tableGo, 10);
  auto* table = tableGo->AddComponent<UITable>();
  Step();
  auto state = widgets_test::StartLua();
  state->DoString("function Keep(t) tbl = t end");
  // Passed as a plain Object and kept in a script global, so the chunk below reaches the table
  // through its bound type.
  state->CallFunction("Keep", static_cast<engine::Object*>(table));
  // The flag is read before and after the direct call: Reposition also serves the standing
  // request, which leaves it false and the callback told once.
  lua::Results r = state->DoString(R"(
    told = 0
    tbl.sorting = 8
    tbl.padding = Vector2.New(5, 0)
    tbl.onReposition = function() told = told + 1 end
    tbl.repositionNow = true
    local requested = tbl.repositionNow
    tbl:Reposition()
    return told, requested, tbl.repositionNow, tbl:GetFirstActivedChild().name
  )");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].ToInt64(), 1);
  EXPECT_TRUE(r[1].ToBool());
  EXPECT_FALSE(r[2].ToBool());
  EXPECT_EQ(r[3].ToString(), "10");
  // "10" first, then "9" 10 + 2 × 5 further on.
  EXPECT_NEAR(tableGo->transform()->Find("9")->localPosition().x, 25, 1e-3);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Closes the state while the table still holds the script's onReposition, so the objects are
  // torn down with the state already gone.
  state.reset();
}

}  // namespace
