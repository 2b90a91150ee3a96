// The combat-power pop-up and its guard variant: titles, colours, arrows, the rolling number, the
// table's relayout, the fade and the scripts' hide call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/HostTestSupport.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "hud/UIPropertyChangeNatil.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "widgets/layout/UITable.h"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr double kFrame = 0.02;  // 50 frames a second

class UIPropertyChangeTest : public toolkit_test::UITest {
 protected:
  // The ports and the script text are in place before the LuaManager is added, because it takes
  // its scripts from them. The script's OnHide notes the game time of each call, which gives the
  // tests both the number of hide calls and their moments.
  void SetUp() override {
    toolkit_test::UITest::SetUp();
    LogManager::ResetForTests();
    CorePorts::SetTextSource(&res);
    CorePorts::SetFolderList(&res);
    res.texts["ulua/lua/Main.bytes"] =
        "hides = {} UIPropertyChangePanel = {} "
        "function UIPropertyChangePanel.OnHide() hides[#hides + 1] = Time.time end function Main() end";
    host = GameObject::Create("GameStart")->AddComponent<LuaManager>();
  }
  // The ports point at res, a member of this fixture, so they are cleared before it goes away.
  void TearDown() override {
    CorePorts::SetTextSource(nullptr);
    CorePorts::SetFolderList(nullptr);
    LogManager::ResetForTests();
  }

  // The pop-up's template: its own widget, the table "tb_fight" with title, number, change and
  // arrows.
  UIPropertyChangeNatil* Popup() {
    // The component is added last, when the children it works with already exist under their
    // names. The anchor is the widget on the pop-up's own object, whose alpha the fade changes.
    GameObject* go = AddWidget("UIPropertyChange", rootGo, Vector3(0, 0, 0), 400, 80, 1)->gameObject();
    anchor = go->GetComponent<toolkit::UIWidget>();
    GameObject* table = AddChild("tb_fight", go);
    tableLayout = table->AddComponent<UITable>();
    tableLayout->onReposition = [this] { ++repositions; };
    title = AddWidget<toolkit::UILabel>("lb_title", table, Vector3(0, 0, 0), 100, 30, 2);
    number = AddWidget<toolkit::UILabel>("lb_fightNumber", table, Vector3(0, 0, 0), 100, 30, 2);
    change = AddWidget<toolkit::UILabel>("lb_changeNumber", table, Vector3(0, 0, 0), 100, 30, 2);
    up = AddWidget<toolkit::UISprite>("UP", table, Vector3(0, 0, 0), 20, 20, 2);
    down = AddWidget<toolkit::UISprite>("Down", table, Vector3(0, 0, 0), 20, 20, 2);
    return go->AddComponent<UIPropertyChangeNatil>();
  }
  // The big number after each of `frames` frames.
  std::vector<int> Roll(int frames) {
    std::vector<int> shown;
    for (int i = 0; i < frames; ++i) {
      Step(1, kFrame);
      shown.push_back(std::stoi(number->text()));
    }
    return shown;
  }
  // One entry is added for each OnHide call, so the length of the list is the number of hide
  // calls.
  int Hides() { return host->luaState->DoString("return #hides")[0].ToInt32(); }
  static void ExpectColour(const toolkit::UIWidget* w, engine::Color want) {
    const engine::Color c = w->color();
    EXPECT_NEAR(c.r, want.r, 1e-6);
    EXPECT_NEAR(c.g, want.g, 1e-6);
    EXPECT_NEAR(c.b, want.b, 1e-6);
    EXPECT_NEAR(c.a, want.a, 1e-6);
  }

  coretest::FakeResources res;
  LuaManager* host = nullptr;
  toolkit::UIWidget* anchor = nullptr;
  UITable* tableLayout = nullptr;
  int repositions = 0;
  toolkit::UILabel *title = nullptr, *number = nullptr, *change = nullptr;
  toolkit::UISprite *up = nullptr, *down = nullptr;
};

TEST_F(UIPropertyChangeTest, ARiseRollsFourteenAFrameFromThreeTenthsOfASecondAndLandsOnTheNewValue) {
  Popup();
  Step(1, kFrame);
  repositions = 0;  // the table's own first layout
  UIPropertyChangeNatil::ShowFightNumberChange(1000, 1500);
  EXPECT_EQ(title->text(), "FightPower_up");  // no language row: the key itself
  EXPECT_EQ(change->text(), "+500");
  ExpectColour(change, {0.65f, 0.86f, 0.28f, 1});
  ExpectColour(number, {0.65f, 0.86f, 0.28f, 1});
  EXPECT_TRUE(up->gameObject()->activeSelf());
  EXPECT_FALSE(down->gameObject()->activeSelf());
  EXPECT_EQ(number->text(), "1000");
  // The length of the old value's text, "1000". The roll compares against it to decide whether the
  // table needs a new layout.
  EXPECT_EQ(UIPropertyChangeNatil::Class.value().curLength, 4);
  EXPECT_EQ(repositions, 1);

  // Eighty frames are 1.6 s, while the roll needs about 0.3 s of waiting and 36 frames of 0.02 s,
  // 1.02 s together.
  const std::vector<int> shown = Roll(80);
  const std::size_t first = std::find_if(shown.begin(), shown.end(), [](int v) { return v != 1000; }) - shown.begin();
  // The first step comes in the frame whose timer is past 0.3 s.
  EXPECT_NEAR(first * kFrame, 0.3, kFrame + 1e-6);
  int steps = 0;
  // The loop reads shown[i - 1], so first must be at least 1; the wait of 0.3 s puts it near 15.
  for (std::size_t i = first; i < shown.size() && shown[i - 1] != 1500; ++i, ++steps) {
    // The step is 500 × 0.02 / 0.7, which gives 14. After 35 steps the number is 1490, and the
    // next would reach 1504, so it is held at 1500 and moves by only 10.
    const int delta = shown[i] - shown[i - 1];
    if (shown[i] != 1500) EXPECT_EQ(delta, 14) << i;
    else EXPECT_LE(delta, 14);
  }
  EXPECT_EQ(steps, 36);  // 35 steps of 14 and the landing
  EXPECT_EQ(shown.back(), 1500);
  EXPECT_EQ(repositions, 1);  // the length stayed at four characters
}

TEST_F(UIPropertyChangeTest, ThePopupFadesFromOneAndAHalfSecondsAndTellsTheScriptsOnceAfterOnePointEight) {
  Popup();
  Step(1, kFrame);
  UIPropertyChangeNatil::ShowFightNumberChange(1000, 1500);
  const float shownAt = engine::Time::time();
  float fadeFrom = -1;
  // Three seconds, well past the hide at 1.8 s, so a second hide call would be counted as well.
  for (int i = 0; i < 150; ++i) {
    Step(1, kFrame);
    // The anchor test leaves out frames after the hide, when the reference is gone. Only the first
    // frame with a lower alpha is kept.
    if (fadeFrom < 0 && UIPropertyChangeNatil::Class.value().wg_anchor && anchor->alpha() < 1)
      fadeFrom = engine::Time::time() - shownAt;
  }
  // The frame after the timer passed 1.5 s (the timer counts from the first frame after the show).
  EXPECT_GT(fadeFrom, 1.5f);
  EXPECT_LE(fadeFrom, 1.5f + 2 * kFrame + 1e-3);
  // An assertion rather than an expectation, because the next line reads hides[1], which exists
  // only after a hide call.
  ASSERT_EQ(Hides(), 1);
  const float hiddenAt = host->luaState->DoString("return hides[1]")[0].ToFloat() - shownAt;
  EXPECT_GT(hiddenAt, 1.8f);
  EXPECT_LE(hiddenAt, 1.8f + 2 * kFrame + 1e-3);
  // Hiding drops the class-wide reference but sets the widget's alpha back to 1, so the widget is
  // opaque again when the scripts hand it back.
  EXPECT_FALSE(UIPropertyChangeNatil::Class.value().wg_anchor);
  EXPECT_FLOAT_EQ(anchor->alpha(), 1);
  EXPECT_EQ(number->text(), "1500");

  // A later show sets its texts but stays idle and unseen until the scripts give the widget back.
  UIPropertyChangeNatil::ShowFightNumberChange(1500, 1600);
  EXPECT_EQ(change->text(), "+100");
  // 0.8 s is well past the wait of 0.3 s, so a running roll would have moved the number off 1500.
  Step(40, kFrame);
  EXPECT_EQ(number->text(), "1500");
  UIPropertyChangeNatil::Class.value().wg_anchor = anchor;
  // 1.4 s is enough for the wait and a change of 100, yet short of the hide at 1.8 s. Had the
  // timer also run during the idle 0.8 s, it would have reached 2.2 s and the last line would
  // count a second hide call.
  Step(70, kFrame);
  EXPECT_EQ(number->text(), "1600");
  EXPECT_EQ(Hides(), 1);
}

TEST_F(UIPropertyChangeTest, AFallIsRedWithTheDownArrowAndAnUnchangedValueShowsNoChangeAtAll) {
  Popup();
  Step(1, kFrame);
  UIPropertyChangeNatil::ShowFightNumberChange(2000, 1500);
  EXPECT_EQ(title->text(), "FightPower_down");
  EXPECT_EQ(change->text(), "-500");
  ExpectColour(change, {1, 0.25f, 0.2f, 1});
  ExpectColour(number, {1, 0.25f, 0.2f, 1});
  EXPECT_FALSE(up->gameObject()->activeSelf());
  EXPECT_TRUE(down->gameObject()->activeSelf());
  // 1.2 s covers the wait and the 36 steps of a change of 500.
  const std::vector<int> fall = Roll(60);
  EXPECT_EQ(fall.back(), 1500);
  // Sorted when read backwards means that the number did not rise in any frame on its way down.
  EXPECT_TRUE(std::is_sorted(fall.rbegin(), fall.rend()));

  // Together with the roll this makes 2.4 s, past the hide at 1.8 s, so the widget has to be given
  // back before the next show can run.
  Step(60, kFrame);  // hidden
  UIPropertyChangeNatil::Class.value().wg_anchor = anchor;
  UIPropertyChangeNatil::ShowFightNumberChange(1200, 1200);
  EXPECT_EQ(title->text(), "FightPower_remain");
  EXPECT_FALSE(change->gameObject()->activeSelf());
  EXPECT_FALSE(up->gameObject()->activeSelf());
  EXPECT_FALSE(down->gameObject()->activeSelf());
  for (int v : Roll(60)) EXPECT_EQ(v, 1200);
}

TEST_F(UIPropertyChangeTest, ANumberThatGrowsByACharacterRepositionsTheTableEveryLaterFrame) {
  Popup();
  Step(1, kFrame);
  UIPropertyChangeNatil::ShowFightNumberChange(999, 1000);
  // Drops the layout made by the show itself, so only those made by the frames are counted.
  repositions = 0;
  std::vector<int> perFrame;
  for (int i = 0; i < 40; ++i) {
    const int before = repositions;
    Step(1, kFrame);
    perFrame.push_back(repositions - before);
    // The length taken at the show is 3. Once the text is "1000" it differs, and since the stored
    // length is not renewed, each following frame lays the table out again, even after the number
    // has landed.
    if (number->text() == "999") EXPECT_EQ(perFrame.back(), 0) << i;
    else EXPECT_EQ(perFrame.back(), 1) << i;
  }
  EXPECT_EQ(number->text(), "1000");
}

TEST_F(UIPropertyChangeTest, ASmallChangeStillRollsByOneAFrameAndLands) {
  Popup();
  Step(1, kFrame);
  // 3 × 0.02 / 0.7 rounds to 0: each frame moves by one instead.
  UIPropertyChangeNatil::ShowFightNumberChange(1000, 1003);
  std::vector<int> shown = Roll(30);
  // Merging equal neighbours removes the frames of waiting and those after the landing, which
  // leaves each value in the order it was shown.
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown, (std::vector<int>{1000, 1001, 1002, 1003}));
  UIPropertyChangeNatil::Class.value().wg_anchor = anchor;
  // With the 0.6 s already rolled this makes 2.2 s, past the hide, so the anchor set next is the
  // one the falling show needs.
  Step(80, kFrame);
  UIPropertyChangeNatil::Class.value().wg_anchor = anchor;
  UIPropertyChangeNatil::ShowFightNumberChange(1003, 1001);
  shown = Roll(30);
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown, (std::vector<int>{1003, 1002, 1001}));
}

// The roll's edges: the whole int range, a roll time of none from a template, a frame longer
// than the roll, and numbers the scripts wrote far outside the two values.
TEST(NextRolledValueTest, ExtremeValuesAndRollTimesLandOnTheNewValueWithoutWrapping) {
  struct Case {
    const char* what;
    const char* shown;
    int32_t oldValue, newValue;
    float dt, changeTime;
    bool upwardOnly;
    int32_t next;
  };
  // A full-range difference is 4294967295, too large for int32_t, so the step needs a wider type.
  // A frame of 5 s gives a step of 3571, which would carry 2000 far below 1500 and is held there.
  // With upwardOnly the landing is tested as for a rise: -2147483640 less 14 is still below 1500,
  // so it does not land and stops at INT32_MIN.
  const Case cases[] = {
      {"the whole range up, half of it", "-2147483648", INT32_MIN, INT32_MAX, 0.5f, 1, false, 0},
      {"the whole range down, last step", "-2147483000", INT32_MAX, INT32_MIN, 0.02f, 0.7f, false, INT32_MIN},
      {"no roll time", "1000", 1000, 1500, 0.02f, 0, false, 1500},
      {"a negative roll time", "1000", 1000, 1500, 0.02f, -0.7f, false, 1500},
      {"a frame longer than the roll", "2000", 2000, 1500, 5, 0.7f, false, 1500},
      {"a guard fall from a number far below", "-2147483640", 2000, 1500, 0.02f, 0.7f, true, INT32_MIN},
      {"written above a rise", "1900", 1000, 1500, 0.02f, 0.7f, false, 1500},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextRolledValue(c.shown, c.oldValue, c.newValue, c.dt, c.changeTime, c.upwardOnly), c.next) << c.what;
}

TEST_F(UIPropertyChangeTest, AShownNumberThatIsNotAnIntegerFailsThatFramesStep) {
  Popup();
  Step(1, kFrame);
  UIPropertyChangeNatil::ShowFightNumberChange(1000, 1500);
  // 0.4 s is past the wait, so the number moves in each frame from here on.
  Step(20, kFrame);  // rolling
  // std::stoi would read 12 from this text, so the test compares the text itself and not a parsed
  // number.
  number->set_text("12a");
  const float timer = UIPropertyChangeNatil::Class.value().timer;
  Step(1, kFrame);
  EXPECT_EQ(number->text(), "12a");
  // The failing frame does not advance the timer either, and leaves one logged error.
  EXPECT_FLOAT_EQ(UIPropertyChangeNatil::Class.value().timer, timer);
  EXPECT_EQ(LogManager::ErrorData().size(), 1u);
  // The scripts may write the number: the roll goes on from what they wrote.
  number->set_text("1400");
  Step(1, kFrame);
  // One normal step from the written value: 1400 + 14.
  EXPECT_EQ(number->text(), "1414");
}

TEST_F(UIPropertyChangeTest, WithoutTitleOrChangeLabelAShowDoesNothing) {
  UIPropertyChangeNatil::ShowFightNumberChange(1, 2);  // no pop-up made yet
  // Still at its initial value, which shows that the call returns before storing the new number.
  EXPECT_EQ(UIPropertyChangeNatil::Class.value().int_newValue, 0);
  Popup();
  // The title label is still there, so the missing change label alone is enough to stop the show.
  engine::Object::DestroyImmediate(change->gameObject());
  UIPropertyChangeNatil::ShowFightNumberChange(1, 2);
  EXPECT_EQ(UIPropertyChangeNatil::Class.value().int_newValue, 0);
}

TEST_F(UIPropertyChangeTest, TheGuardVariantLandsAFallAtItsFirstStepAndNeitherFadesNorTellsTheScripts) {
  GameObject* go = AddWidget("UIPropertyChangeGuard", rootGo, Vector3(0, 0, 0), 200, 40, 1)->gameObject();
  toolkit::UILabel* big = AddWidget<toolkit::UILabel>("lb_fightNumber", AddChild("body", go), Vector3(0, 0, 0), 100, 30, 2);
  // This variant is built with only a widget and the number, here inside a child, and works
  // without title, change label or arrows.
  go->AddComponent<UIPropertyChangeGuardNt>();
  Step(1, kFrame);
  UIPropertyChangeGuardNt::ShowFightNumberChange(2000, 1500);
  EXPECT_EQ(big->text(), "2000");
  std::vector<int> shown;
  for (int i = 0; i < 150; ++i) {
    Step(1, kFrame);
    shown.push_back(std::stoi(big->text()));
  }
  const std::size_t first = std::find(shown.begin(), shown.end(), 1500) - shown.begin();
  EXPECT_NEAR(first * kFrame, 0.3, kFrame + 1e-6);
  // The first step would go from 2000 to 1986. That is already at or above 1500, which this
  // variant takes as having arrived, so no value in between is shown.
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i < first ? 2000 : 1500) << i;
  EXPECT_FLOAT_EQ(go->GetComponent<toolkit::UIWidget>()->alpha(), 1);
  EXPECT_TRUE(UIPropertyChangeGuardNt::Class.value().wg_anchor);
  EXPECT_EQ(Hides(), 0);

  // The anchor was not released, so a second show runs without the scripts handing it back. A rise
  // does roll here, and 1.6 s is enough for 100.
  UIPropertyChangeGuardNt::ShowFightNumberChange(1500, 1600);
  for (int i = 0; i < 80; ++i) Step(1, kFrame);
  EXPECT_EQ(big->text(), "1600");
}

TEST_F(UIPropertyChangeTest, ScriptsReachTheClassWideFieldsAndTheShow) {
  Popup();
  Step(1, kFrame);
  host->luaState->DoString("UIPropertyChangeNatil.ShowFightNumberChange(10, 30)");
  EXPECT_EQ(change->text(), "+20");
  lua::Results r = host->luaState->DoString(
      "return UIPropertyChangeNatil.int_newValue, UIPropertyChangeNatil.curLength, "
      "UIPropertyChangeNatil.lb_fightNumber.text, UIPropertyChangeNatil.wg_anchor ~= nil");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].ToInt32(), 30);
  EXPECT_EQ(r[1].ToInt32(), 2);
  // No frame has run since the show, so the label still holds the old value.
  EXPECT_EQ(r[2].ToString(), "10");
  EXPECT_TRUE(r[3].ToBool());
  host->luaState->DoString("UIPropertyChangeNatil.wg_anchor = nil UIPropertyChangeNatil.timer = 5");
  EXPECT_FALSE(UIPropertyChangeNatil::Class.value().wg_anchor);
  EXPECT_FLOAT_EQ(UIPropertyChangeNatil::Class.value().timer, 5);
  // No guard component exists in this test, yet its new value is stored, unlike the pop-up, which
  // stores nothing without its labels. The two classes keep separate class-wide fields.
  host->luaState->DoString("UIPropertyChangeGuardNt.ShowFightNumberChange(3, 4)");
  EXPECT_EQ(UIPropertyChangeGuardNt::Class.value().int_newValue, 4);
}

}  // namespace
