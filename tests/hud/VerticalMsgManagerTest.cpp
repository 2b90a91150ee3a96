// Floating toasts: the queue, the limit of three identical messages, the spacing by the last
// toast's height, the label pool and the map notification's fade.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "hud/VerticalMsgManager.h"
#include "hud/VerticalMsgNatil.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"
#include "lua/State.h"
#include "widgets/WidgetsLua.h"
#include "ui/UITools.h"

using engine::GameObject;
using engine::Variant;
using engine::VariantArray;
using engine::Vector3;

namespace {

constexpr double kFrame = 0.02;  // 50 frames a second

class VerticalMsgManagerTest : public toolkit_test::UITest {
 protected:
  // Starts each test with an empty error log, which the facade test relies on when it counts
  // exactly one error.
  void SetUp() override {
    toolkit_test::UITest::SetUp();
    LogManager::ResetForTests();
  }
  void TearDown() override { LogManager::ResetForTests(); }

  // The panel with its template label `height` units high, the manager past its first frame.
  VerticalMsgManager* Panel(int height = 10) {
    // The template is in place before the manager is added, and one frame is run because the
    // manager takes toasts from the facade only after its first. The height matters: it sets the
    // spacing between toasts.
    panel = AddChild("VerticalMsg", rootGo);
    panel->transform()->set_localPosition(Vector3(0, 200, 0));
    templ = AddWidget("go_msgRoot", panel, Vector3(0, 50, 0), 300, height, 1)->gameObject();
    auto* m = panel->AddComponent<VerticalMsgManager>();
    Step(1, kFrame);
    return m;
  }
  // Steps until `n` labels were handed out (at most `frames` frames); the game time of each hand-out.
  std::vector<float> ShowTimes(VerticalMsgManager* m, std::size_t n, int frames = 400) {
    std::vector<float> at;
    // The count runs on across calls, so hand-outs are found by comparing it with the frame
    // before. If the frames run out first, fewer than n times are returned, and callers check the
    // size.
    long shown = VerticalMsgManager::Record.value().shown;
    for (int i = 0; i < frames && at.size() < n; ++i) {
      Step(1, kFrame);
      const long now = VerticalMsgManager::Record.value().shown;
      EXPECT_LE(now - shown, 1) << "more than one toast started in one frame";
      if (now > shown) at.push_back(engine::Time::time());
      shown = now;
    }
    (void)m;
    return at;
  }

  GameObject* panel = nullptr;
  GameObject* templ = nullptr;
};

TEST_F(VerticalMsgManagerTest, TheFirstToastShowsInTheFrameItIsQueuedOnTheTemplateLabel) {
  VerticalMsgManager* m = Panel();
  EXPECT_EQ(VerticalMsgManager::Instance.get(), m);
  EXPECT_EQ(m->go_msg.get(), templ);
  // Switched off first, so the active state checked below must come from showing the toast.
  templ->SetActive(false);
  m->AddVerticalMsg("toast_welcome", {});
  Step(1, kFrame);
  ASSERT_EQ(m->li_msg.size(), 1u);
  EXPECT_TRUE(m->li_msg[0].isShow);
  // An entry already ages in the frame in which it is shown, so its time is one frame and not
  // zero.
  EXPECT_NEAR(m->li_msg[0].time, kFrame, 1e-6);
  ASSERT_EQ(m->li_label.size(), 1u);
  EXPECT_EQ(m->li_label[0].go.get(), templ);
  EXPECT_EQ(m->lastLabel.go.get(), templ);
  EXPECT_EQ(templ->name(), "toast_welcome");
  EXPECT_TRUE(templ->activeSelf());
  EXPECT_TRUE(m->labelPool.empty());
}

TEST_F(VerticalMsgManagerTest, ToastsFollowInOrderSpacedByTheLastOnesHeight) {
  struct Case {
    int height;
    float gap;  // the least time between two toasts
  };
  // Up to a height of 45 the gap stays at its least, 0.2 s; taller labels need more time, 0.3 s at
  // 60 and 0.4 s at 85.
  for (const Case c : {Case{10, 0.2f}, Case{30, 0.2f}, Case{45, 0.2f}, Case{60, 0.3f}, Case{85, 0.4f}}) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    VerticalMsgManager* m = Panel(c.height);
    for (const char* key : {"a", "b", "c", "d", "e"}) m->AddVerticalMsg(key, {});
    const std::vector<float> at = ShowTimes(m, 5);
    ASSERT_EQ(at.size(), 5u);
    for (std::size_t i = 1; i < at.size(); ++i) {
      EXPECT_GT(at[i] - at[i - 1], c.gap - 1e-4f) << i;
      // Toasts start only on a frame, so a gap may run over by up to one frame of 0.02 s, plus a
      // little for float rounding.
      EXPECT_LE(at[i] - at[i - 1], c.gap + kFrame + 1e-3) << i;
    }
    // Arrival order: the labels handed out carry the keys in turn.
    std::vector<std::string> names;
    // Labels outlast their queue entries. At height 85 the fifth toast starts about 1.6 s after
    // the first, whose entry has left after 1.3 s, so the order is read from the labels.
    for (const VerticalMsgManager::showlabel& l : m->li_label) names.push_back(l.go->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // Removes the manager with its labels, so the next case starts with an empty queue and a
    // template of its own height.
    engine::Object::DestroyImmediate(panel);
  }
}

TEST_F(VerticalMsgManagerTest, AFourthIdenticalMessageIsRefusedWhileThreeWaitOrShow) {
  VerticalMsgManager* m = Panel();
  const VariantArray args{Variant(5), Variant("wolf")};
  for (int i = 0; i < 3; ++i) m->AddVerticalMsg("kill_count", args);
  Step(1, kFrame);  // one shows, two wait: all three count
  struct Case {
    const char* what;
    std::string key;
    VariantArray args;
    bool accepted;
  };
  // Only the positions that both lists have are compared. That is why fewer, more or no arguments
  // still count as the same message, while "boar" in place of "wolf" does not. Numbers compare by
  // value, so 5.0 equals 5.
  const Case cases[] = {
      {"same key and arguments", "kill_count", args, false},
      {"one argument changed", "kill_count", {Variant(5), Variant("boar")}, true},
      {"a number of the same value", "kill_count", {Variant(5.0), Variant("wolf")}, false},
      {"fewer arguments", "kill_count", {Variant(5)}, false},
      {"more arguments", "kill_count", {Variant(5), Variant("wolf"), Variant(1)}, false},
      {"no arguments", "kill_count", {}, false},
      {"another key", "kill_count2", args, true},
  };
  // SameCount returns true when the message may still be added, that is, while fewer than three
  // like it are in the queue.
  for (const Case& c : cases) EXPECT_EQ(m->SameCount(c.key, c.args), c.accepted) << c.what;

  m->AddVerticalMsg("kill_count", args);
  // The refused toast leaves the queue at three entries and is only counted in the record.
  EXPECT_EQ(m->li_msg.size(), 3u);
  EXPECT_EQ(VerticalMsgManager::Record.value().refused, 1);
  m->AddVerticalMsg("kill_count", {Variant(6), Variant("wolf")});
  EXPECT_EQ(m->li_msg.size(), 4u);
}

TEST_F(VerticalMsgManagerTest, NilArgumentsEqualNilAndDifferFromAnyValue) {
  VerticalMsgManager* m = Panel();
  for (int i = 0; i < 3; ++i) m->AddVerticalMsg("found", {Variant(), Variant(2)});
  EXPECT_FALSE(m->SameCount("found", {Variant(), Variant(2)}));
  // Zero, the empty string and false are values of their own, so none of them matches the three
  // queued nil arguments.
  EXPECT_TRUE(m->SameCount("found", {Variant(0), Variant(2)}));
  EXPECT_TRUE(m->SameCount("found", {Variant(""), Variant(2)}));
  EXPECT_TRUE(m->SameCount("found", {Variant(false), Variant(2)}));
}

TEST_F(VerticalMsgManagerTest, AShownEntryLeavesAfterItsShowTimeAndTheSameMessageIsAcceptedAgain) {
  VerticalMsgManager* m = Panel();
  for (int i = 0; i < 3; ++i) m->AddVerticalMsg("same", {});
  Step(1, kFrame);
  const float firstShown = engine::Time::time();
  ASSERT_FALSE(m->SameCount("same", {}));
  float left = 0;
  // Stops in the frame in which the first entry leaves; the limit of 200 frames, 4 s, ends the
  // loop if it stays.
  for (int i = 0; i < 200 && m->li_msg.size() == 3; ++i) {
    Step(1, kFrame);
    left = engine::Time::time();
  }
  ASSERT_EQ(m->li_msg.size(), 2u);
  // The entry is dropped 1.3 s after it was shown, give or take a frame. The second started about
  // 0.2 s after the first, so its time is only about 1.1 s by then.
  EXPECT_NEAR(left - firstShown, 1.3f, kFrame + 1e-3);
  // Waiting entries do not age: the two left are the later ones, shown since.
  for (const VerticalMsgManager::dicitem& e : m->li_msg) EXPECT_LT(e.time, 1.3f);
  // Two entries are left, one below the limit, so the same key is accepted again.
  EXPECT_TRUE(m->SameCount("same", {}));
  m->AddVerticalMsg("same", {});
  EXPECT_EQ(m->li_msg.size(), 3u);
}

TEST_F(VerticalMsgManagerTest, TheEmptyPoolClonesTheTemplateInPlaceAndReturnedLabelsAreReused) {
  VerticalMsgManager* m = Panel();
  const Vector3 world = templ->transform()->position();
  m->AddVerticalMsg("one", {});
  // The first toast has taken the template, so the second finds the pool empty and has to be given
  // a clone.
  m->AddVerticalMsg("two", {});
  ShowTimes(m, 2);
  ASSERT_EQ(m->li_label.size(), 2u);
  GameObject* clone = m->li_label[1].go.get();
  ASSERT_NE(clone, templ);
  EXPECT_EQ(clone->transform()->parent(), panel->transform());
  EXPECT_TRUE(clone->transform()->position() == world);
  EXPECT_EQ(clone->name(), "two");

  // Moved away first, so that the return to zero checked below is a visible change.
  clone->transform()->set_localPosition(Vector3(0, 120, 0));
  // Returning a label switches it off, sets its local position to zero and takes it out of the
  // shown labels, so only the template remains in that list.
  m->ReturnPool(clone);
  m->ReturnPool(nullptr);  // nothing
  EXPECT_FALSE(clone->activeSelf());
  EXPECT_TRUE(clone->transform()->localPosition() == Vector3(0, 0, 0));
  ASSERT_EQ(m->li_label.size(), 1u);
  EXPECT_EQ(m->li_label[0].go.get(), templ);
  // This takes the returned label out of the pool again, so the next call finds the pool empty and
  // has to clone.
  EXPECT_EQ(m->GetLabelPool(), clone);
  EXPECT_EQ(m->GetLabelPool()->transform()->parent(), panel->transform());  // a new clone
}

TEST_F(VerticalMsgManagerTest, TheFacadeHandsToastsToTheManagerOnceItHasSeenItsFirstFrame) {
  // Without a manager the call logs one error and the toast is lost: the queue checked below holds
  // only the later message.
  UITools::AddVerticalMsg("too_early", {});
  EXPECT_EQ(LogManager::ErrorData().size(), 1u);
  VerticalMsgManager* m = Panel();
  UITools::AddVerticalMsg("from_facade", {Variant(1)});
  ASSERT_EQ(m->li_msg.size(), 1u);
  EXPECT_EQ(m->li_msg[0].key, "from_facade");
  EXPECT_EQ(m->li_msg[0].args, (VariantArray{Variant(1)}));
}

TEST_F(VerticalMsgManagerTest, ScriptsQueueWithAListOfArgumentsOneValueOrNoneAlsoThroughTheFacade) {
  VerticalMsgManager* m = Panel();
  std::unique_ptr<lua::State> lua = widgets_test::StartLua();
  lua->DoString(R"(
    local m = VerticalMsgManager.Instance
    for i = 1, 4 do m:AddVerticalMsg("picked", {2, "herb"}) end
    m:AddVerticalMsg("alone", 7)
    m:AddVerticalMsg("bare")
    same = m:SameCount("picked", {3, "herb"})
    UITools.Instance:AddVerticalMsg("through_facade", {"a", 1})
  )");
  // The fourth "picked" is refused, which leaves three of them, then "alone", "bare" and the
  // facade's toast at index 5. The assertion protects the indexing that follows.
  ASSERT_EQ(m->li_msg.size(), 6u);
  EXPECT_EQ(m->li_msg[5].args, (VariantArray{Variant("a"), Variant(1)}));
  EXPECT_EQ(m->li_msg[0].args, (VariantArray{Variant(2), Variant("herb")}));
  // A single value from a script becomes a list of one argument, and a missing one becomes an
  // empty list.
  EXPECT_EQ(m->li_msg[3].args, (VariantArray{Variant(7)}));
  EXPECT_TRUE(m->li_msg[4].args.empty());
  // The first argument 3 differs from the queued 2, so the message counts as new even with three
  // "picked" entries waiting.
  EXPECT_TRUE(lua->DoString("return same")[0].ToBool());
}

TEST_F(VerticalMsgManagerTest, AMapNoticeFadesFromTwoAndAHalfSecondsAndIsClearedAfterAboutFour) {
  toolkit::UILabel* label = AddWidget<toolkit::UILabel>("lb_MapMes", rootGo, Vector3(0, 0, 0), 300, 30, 1);
  auto* notice = label->gameObject()->AddComponent<VerticalMsgNatil>();
  // No frame has run yet: the part finds the label on its own object as soon as it is added.
  EXPECT_EQ(notice->lb_msg.get(), label);
  label->set_text("The old field");
  float fadeFrom = -1, cleared = -1;
  // The limit is 6 s, beyond the expected 4 s, so a notice that is not cleared fails the checks
  // instead of looping on.
  for (int i = 0; i < 300 && cleared < 0; ++i) {
    Step(1, kFrame);
    const float t = engine::Time::time() - static_cast<float>(kFrame);  // since the text was set
    if (fadeFrom < 0 && label->alpha() < 1) fadeFrom = t;
    if (label->text().empty()) cleared = t;
  }
  EXPECT_NEAR(fadeFrom, 2.5f, kFrame + 1e-3);
  EXPECT_NEAR(cleared, 4.0f, 2 * kFrame + 1e-3);
  EXPECT_LE(label->alpha(), 0);
  // The timer is back at zero, so the next text gets its full time before it fades.
  EXPECT_FLOAT_EQ(notice->mapTime, 0);
  // Nothing more happens while the text is empty.
  Step(10, kFrame);
  EXPECT_FLOAT_EQ(notice->mapTime, 0);

  // Another label keeps its text: only the map notification fades.
  toolkit::UILabel* other = AddWidget<toolkit::UILabel>("lb_other", rootGo, Vector3(0, 0, 0), 300, 30, 1);
  other->gameObject()->AddComponent<VerticalMsgNatil>();
  other->set_text("stays");
  // Five seconds, longer than a map notice takes to fade and be cleared, so a fade on this label
  // would have shown.
  Step(250, kFrame);
  EXPECT_EQ(other->text(), "stays");
  EXPECT_FLOAT_EQ(other->alpha(), 1);
}

TEST_F(VerticalMsgManagerTest, TheNewItemMessageFindsItsSliderFullAndItsNameLabel) {
  GameObject* item = AddChild("UInewItem", rootGo);
  auto* slider = AddChild("Slider", AddChild("frame", item))->AddComponent<toolkit::UISlider>();
  // Set below full, so the value of 1 can only come from the component, which finds the slider two
  // levels down.
  slider->set_value(0.25f);
  auto* name = AddWidget<toolkit::UILabel>("lb_itemName", item, Vector3(0, 0, 0), 100, 20, 1);
  auto* part = item->AddComponent<VerticalMsgNatil>();
  EXPECT_EQ(part->slider_changeItem.get(), slider);
  EXPECT_FLOAT_EQ(slider->value(), 1);
  EXPECT_EQ(part->lb_itemName.get(), name);
  // The item's own object carries no label, so this field stays empty although there is a label
  // among its children.
  EXPECT_FALSE(part->lb_msg);
}

}  // namespace
