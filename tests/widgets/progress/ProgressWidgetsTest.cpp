// The progress widgets over real toolkit widgets: the contest bar's 0.2 s steps to a full side,
// its two line bars with the swap of foregrounds and the neutral mark, the circular bar's thumb
// and mask; the real-time countdown fill with its time texts, through a paused game; the
// game-time slider with its formats and its visible time; and the countdowns of no length.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "toolkit/ToolkitTestUtil.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"
#include "widgets/progress/ResourceProgressSlider.h"
#include "widgets/progress/TexFiller.h"
#include "widgets/progress/TimeSlider.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Builds small trees of real toolkit widgets, puts a progress component on them, starts it with a
// setter and steps frames of a known length, then reads the values, texts and active flags back.
// This base fixture serves the contest bar and also loads the unit texts; the countdown and slider
// fixtures derive from it and add their own widgets and a count of finish callbacks. The countdown
// runs on real time and the slider on game time, so tests set the global time scale to 0 to tell
// them apart.
class ProgressWidgetsTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    LogManager::ResetForTests();
    // Gives the day, hour and minute keys the short texts D, H and M, which the countdown labels
    // below are checked against.
    LanguageConfig::New()->LoadLanguageConfig(
        "ID\tKey\tText\tFontStyle\r\n1\tTime_day\tD\t0\r\n2\tTime_hour\tH\t0\r\n3\tTime_minute\tM\t0\r\n");
  }
  void TearDown() override {
    // The time scale is global and some tests set it to 0, even with checks that can end them
    // early. Without this the next test would start paused.
    engine::Time::set_timeScale(1);
    UITools::ResetInstance();
    LogManager::ResetForTests();
  }
  // A scroll bar "<name>" with its "Foreground" object and "Background" sprite.
  toolkit::UIScrollBar* Bar(const char* name, GameObject* parent) {
    GameObject* go = AddChild(name, parent);
    auto* fg = AddWidget<toolkit::UISprite>("Foreground", go, Vector3(0, 0, 0), 100, 10, 2);
    AddWidget<toolkit::UISprite>("Background", go, Vector3(0, 0, 0), 100, 10, 1);
    auto* bar = go->AddComponent<toolkit::UIScrollBar>();
    // The bar shows its value through this widget, and the tests later check whether its object is
    // active.
    bar->foregroundWidget = fg;
    return bar;
  }
  // The line contest bar: "neutral", "leftBar", "rightBar" and the full effect "fdf".
  ResourceProgressSlider* LineBar() {
    GameObject* go = AddChild("Contest", rootGo);
    neutral = AddWidget<toolkit::UISprite>("neutral", go, Vector3(0, 0, 0), 10, 10, 3);
    left = Bar("leftBar", go);
    right = Bar("rightBar", go);
    fdf = AddChild("fdf", go);
    auto* bar = go->AddComponent<ResourceProgressSlider>();
    // The children stand under their names before this call. False asks for the line layout with
    // two scroll bars; the circular test passes true.
    bar->InitObj(false);
    return bar;
  }
  static GameObject* Fg(toolkit::UIScrollBar* bar) { return bar->foregroundWidget->gameObject(); }

  toolkit::UISprite* neutral = nullptr;
  toolkit::UIScrollBar *left = nullptr, *right = nullptr;
  GameObject* fdf = nullptr;
};

TEST_F(ProgressWidgetsTest, TheContestBarStepsEveryFifthOfASecondUntilASideIsFull) {
  ResourceProgressSlider* bar = LineBar();
  bar->InitData(100, 25, true);
  // The neutral share: 25 of 100 over 360 pixels.
  EXPECT_EQ(neutral->width(), 90);
  EXPECT_EQ(UITools::FindGameObject(left->gameObject(), "Background")->GetComponent<toolkit::UISprite>()->spriteName(),
            "pvp_6");
  EXPECT_EQ(UITools::FindGameObject(right->gameObject(), "Background")->GetComponent<toolkit::UISprite>()->spriteName(),
            "pvp_7");
  bar->DoAction(0, 0.05f);  // 0.05 a millisecond: 50 units a second
  EXPECT_FLOAT_EQ(bar->speed, 50);
  EXPECT_EQ(left->value(), 0);
  // Frames of 0.1 s: a step every second frame moves the bar by about 0.1.
  std::vector<float> steps;
  // At 50 units a second a step of 0.2 s adds 10 of 100, so about ten steps or 20 frames fill the
  // side. The limit of 60 frames just keeps a bar that never stops from hanging the test.
  for (int frame = 0; frame < 60 && bar->speed != 0; ++frame) {
    const float before = right->value();
    Step(1, 0.1);
    if (right->value() != before) steps.push_back(right->value());
  }
  EXPECT_EQ(bar->speed, 0) << "stopped after the step that filled the right side";
  // Summed frame times can shift a step by a frame, hence a range around ten steps rather than an
  // exact count.
  ASSERT_GE(steps.size(), 9u);
  ASSERT_LE(steps.size(), 11u);
  // The last step is left out here because it has to land on exactly 1, which is checked on its
  // own below.
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_NEAR(steps[i], 0.1f * (i + 1), 0.02f) << i;
  EXPECT_EQ(steps.back(), 1);
  // The progress itself may run past the full amount, while the bar's value ends at 1.
  EXPECT_GE(bar->curProgress, 100);
  EXPECT_TRUE(fdf->activeSelf()) << "the full effect";
  EXPECT_TRUE(Fg(right)->activeSelf());
  EXPECT_FALSE(Fg(left)->activeSelf());
  const float last = bar->curProgress;
  // Another second of frames must not add anything once the speed is 0.
  Step(10, 0.1);
  EXPECT_EQ(bar->curProgress, last);
}

TEST_F(ProgressWidgetsTest, ANegativeProgressFillsTheLeftBarAndASignChangeSwapsTheForegroundsOnce) {
  ResourceProgressSlider* bar = LineBar();
  bar->InitData(100, 0, false);
  // With false as the last argument the left side gets the background that the right side had in
  // the test above.
  EXPECT_EQ(UITools::FindGameObject(left->gameObject(), "Background")->GetComponent<toolkit::UISprite>()->spriteName(),
            "pvp_7");
  bar->DoAction(-30, 0.02f);  // from the left camp's 0.3 toward the right
  // The sign picks the bar and the size its value: -30 of 100 gives 0.3 on the left.
  EXPECT_FLOAT_EQ(left->value(), 0.3f);
  EXPECT_TRUE(Fg(left)->activeSelf());
  EXPECT_FALSE(Fg(right)->activeSelf());
  EXPECT_FALSE(fdf->activeSelf());
  // The swap happens once, when the sign turns: hiding the right foreground by hand in between
  // shows that later steps leave it alone.
  Step(8, 0.1);  // +20 per second: -14 after 0.8 s
  // Four steps of 0.2 s at 20 a second add 4 each: -30 + 16 = -14.
  EXPECT_NEAR(left->value(), 0.14f, 0.01f);
  Step(10, 0.1);  // +6
  // Five more steps add 20, so the progress crosses zero and 6 of 100 shows on the right.
  EXPECT_NEAR(right->value(), 0.06f, 0.01f);
  EXPECT_TRUE(Fg(right)->activeSelf());
  EXPECT_FALSE(Fg(left)->activeSelf());
  Fg(right)->SetActive(false);
  Step(4, 0.1);
  EXPECT_FALSE(Fg(right)->activeSelf()) << "no second swap while the sign stays";
  // Two further steps add 8, from 6 to 14. The value still moves although the foreground is
  // hidden.
  EXPECT_NEAR(right->value(), 0.14f, 0.01f);
}

TEST_F(ProgressWidgetsTest, ABarWithoutAFullProgressShowsNothingAndStandsStill) {
  ResourceProgressSlider* bar = LineBar();
  bar->InitData(0, 25, true);
  EXPECT_EQ(neutral->width(), 2) << "a zero width: the smallest a widget gets";
  bar->DoAction(40, 0.05f);
  // A scroll bar starts at 1, so the 0 shows that the left one was emptied.
  EXPECT_EQ(left->value(), 0);
  Step(5, 0.1);
  EXPECT_EQ(bar->speed, 0);
  EXPECT_EQ(right->value(), 1) << "untouched: a scroll bar starts full";
  EXPECT_EQ(left->value(), 0);
  // Before InitData the bar does not move at all.
  ResourceProgressSlider* idle = AddChild("Idle", rootGo)->AddComponent<ResourceProgressSlider>();
  idle->InitObj(false);
  // At 1 a millisecond a single step would add 200, so a progress still at 10 shows that no step
  // ran.
  idle->DoAction(10, 1);
  Step(5, 0.1);
  EXPECT_EQ(idle->curProgress, 10);
}

TEST_F(ProgressWidgetsTest, TheCircularBarTurnsItsThumbAndShowsTheMaskOnlyNearTheTop) {
  GameObject* go = AddChild("Circle", rootGo);
  auto* fg = AddWidget<toolkit::UISprite>("Foreground", go, Vector3(0, 0, 0), 100, 100, 2);
  AddWidget<toolkit::UISprite>("centerBg", go, Vector3(0, 0, 0), 40, 40, 3);
  GameObject* mask = AddWidget<toolkit::UISprite>("mask", go, Vector3(0, 0, 0), 100, 100, 4)->gameObject();
  auto* thumb = AddWidget<toolkit::UISprite>("thumb", go, Vector3(0, 50, 0), 10, 10, 5);
  auto* slider = go->AddComponent<toolkit::UISlider>();
  // The slider gets its foreground before InitObj, and the bar colours that same widget by camp.
  slider->foregroundWidget = fg;
  auto* bar = go->AddComponent<ResourceProgressSlider>();
  bar->InitObj(true);
  bar->InitData(100, 10, true);
  bar->SetCenterSpriteName("pvp_mid");
  EXPECT_EQ(UITools::FindGameObject(go, "centerBg")->GetComponent<toolkit::UISprite>()->spriteName(), "pvp_mid");
  const engine::Color blue(0.105882354f, 0.5686275f, 0.84313726f, 1), red(1, 0.007843138f, 0.007843138f, 1);
  EXPECT_EQ(fg->color(), blue);
  auto z = [&] { return thumb->transform()->localRotation(); };
  // With speed 0 and no frames in between, the checks read what DoAction sets at once.
  bar->DoAction(-10, 0);  // -0.1: a = -36
  EXPECT_FLOAT_EQ(slider->value(), 0.1f);
  // 400 is 40 after a whole turn, 4 degrees more than the 36 that a tenth of the circle covers.
  EXPECT_LT(engine::Quaternion::Angle(z(), engine::Quaternion::Euler(0, 0, 400)), 0.01f);
  EXPECT_TRUE(mask->activeSelf());
  EXPECT_EQ(mask->transform()->localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(thumb->flip(), toolkit::UIBasicSprite::Flip::Horizontally);
  EXPECT_FALSE(fg->invert());
  EXPECT_EQ(fg->color(), red) << "the left camp's colour";
  bar->DoAction(50, 0);  // 0.5: a = 180
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  // Again 4 degrees off the plain angle: 176 for a half turn of 180.
  EXPECT_LT(engine::Quaternion::Angle(z(), engine::Quaternion::Euler(0, 0, 176)), 0.01f);
  EXPECT_FALSE(mask->activeSelf());
  // The sign of the progress mirrors the whole set together: the mask by a scale of -1, the thumb
  // by its flip and the foreground by its inversion.
  EXPECT_EQ(mask->transform()->localScale(), Vector3(-1, 1, 1));
  EXPECT_EQ(thumb->flip(), toolkit::UIBasicSprite::Flip::Nothing);
  EXPECT_TRUE(fg->invert());
  EXPECT_EQ(fg->color(), blue);
  bar->DoAction(10, 0);  // back within 45 degrees of the top
  EXPECT_TRUE(mask->activeSelf());
}

// A countdown fill on a filled sprite with a time label.
class TexFillerTest : public ProgressWidgetsTest {
 protected:
  // The sprite is of the filled type, so its fill amount decides how much is drawn. The step at
  // the end gives the new component a frame before a test starts a countdown.
  void SetUp() override {
    ProgressWidgetsTest::SetUp();
    GameObject* go = AddChild("Fill", rootGo);
    sprite = go->AddComponent<toolkit::UISprite>();
    sprite->set_type(toolkit::UIBasicSprite::Type::Filled);
    label = AddWidget<toolkit::UILabel>("Time", rootGo, Vector3(0, 0, 0), 100, 20, 3);
    filler = go->AddComponent<TexFiller>();
    filler->SetTimeLable(label);
    Step();
  }
  // Counts the calls and also checks that the countdown passes itself to the callback.
  TexFiller::OnTimerFinish Counter() {
    return TexFiller::OnTimerFinish([this](TexFiller* f) {
      ++finished;
      EXPECT_EQ(f, filler);
    });
  }

  toolkit::UISprite* sprite = nullptr;
  toolkit::UILabel* label = nullptr;
  TexFiller* filler = nullptr;
  int finished = 0;
};

TEST_F(TexFillerTest, TheLabelShowsTheLargestUnitOrWholeSeconds) {
  struct Case {
    float left;
    int showType;
    const char* text;
  };
  // Units are rounded up: 61 s is 2M and 90000 s, just over a day, is 2D. A day has to be exceeded
  // before it is used, so 86400 s still reads 24H, while exactly 3600 and 60 s already read 1H and
  // 1M. Show type 1 keeps to seconds, also rounded up, so 59.2 gives 60.
  const Case cases[] = {{90000, 0, "2D"},  {86400, 0, "24H"}, {3600, 0, "1H"},  {59.2f, 0, "60"},
                        {61, 0, "2M"},     {60, 0, "1M"},     {0.4f, 0, "1"},    {90000, 1, "90000"},
                        {59.2f, 1, "60"},   {3600, 2, "1H"}};
  for (const Case& c : cases) {
    filler->SetTimeShowType(c.showType);
    EXPECT_EQ(filler->TimeText(c.left), c.text) << c.left << " show type " << c.showType;
  }
  filler->SetTimeShowType(0);
  filler->SetValue(0, 90000, nullptr);
  Step();
  EXPECT_EQ(label->text(), "2D");
}

TEST_F(TexFillerTest, ItFillsOnRealTimeWhileTheGameIsPausedAndFinishesOnce) {
  // The arguments are the time already gone and the whole length.
  filler->SetValue(30, 60, Counter());
  EXPECT_EQ(filler->GetOriginalTime(), 60);
  Step(1, 0.001);
  EXPECT_NEAR(sprite->fillAmount(), 0.5f, 1e-3) << "half the time gone: half full";
  // 29.999 s are left after the short frame, rounded up to 30.
  EXPECT_EQ(label->text(), "30");
  engine::Time::set_timeScale(0);
  const float gameStart = engine::Time::time();
  Step(150, 0.1);  // 15 s of real time, none of game time
  EXPECT_EQ(engine::Time::time(), gameStart);
  // 30 s at the start plus 15 s of real time make 45 of 60.
  EXPECT_NEAR(sprite->fillAmount(), 0.75f, 0.01f);
  EXPECT_EQ(finished, 0);
  // Brings the real time to about 29.9 of the 30 s left, just short of the end; the two frames
  // after it cross the end.
  Step(149, 0.1);
  EXPECT_EQ(finished, 0);
  Step(2, 0.1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(filler->enabled());
  Step(20, 0.1);
  EXPECT_EQ(finished, 1);
}

TEST_F(TexFillerTest, ASubtractingCountdownEmptiesItsTexture) {
  GameObject* go = AddChild("TexFill", rootGo);
  auto* texture = go->AddComponent<toolkit::UITexture>();
  auto* fill = go->AddComponent<TexFiller>();
  Step();
  // 2 of 10 s are gone, so a subtracting fill shows the 0.8 that is left, and 4 s later 0.4.
  fill->SetValueAndType(2, 10, nullptr, TexFiller::TimeChangeType::SubTime);
  Step(1, 0.001);
  EXPECT_NEAR(texture->fillAmount(), 0.8f, 1e-3);
  Step(40, 0.1);
  EXPECT_NEAR(texture->fillAmount(), 0.4f, 0.02f);
  Step(50, 0.1);
  EXPECT_FALSE(fill->enabled()) << "ended without a callback";
}

TEST_F(TexFillerTest, ACountdownOfNoLengthShowsItsEndAtOnceAndFinishesOnce) {
  // A fill of 0.3 is neither end, so both results below must have been written by the countdown.
  sprite->set_fillAmount(0.3f);
  filler->SetTimeShowType(0);
  filler->SetValue(0, 0, Counter());
  Step();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(sprite->fillAmount(), 1) << "an adding countdown ends full";
  EXPECT_EQ(label->text(), "0");
  Step(5);
  EXPECT_EQ(finished, 1);
  // Each start reports its own end, so the count goes to 2, and the subtracting kind ends empty.
  filler->SetValueAndType(0, 0, Counter(), TexFiller::TimeChangeType::SubTime);
  Step();
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(sprite->fillAmount(), 0);
}

// A game-time slider with a label.
class TimeSliderTest : public ProgressWidgetsTest {
 protected:
  // The label stands beside the slider object rather than under it, so hiding the slider doesn't
  // deactivate the label's object.
  void SetUp() override {
    ProgressWidgetsTest::SetUp();
    go = AddChild("Slider", rootGo);
    auto* fg = AddWidget<toolkit::UISprite>("Fg", go, Vector3(0, 0, 0), 100, 10, 2);
    bar = go->AddComponent<toolkit::UISlider>();
    bar->foregroundWidget = fg;
    label = AddWidget<toolkit::UILabel>("Time", rootGo, Vector3(0, 0, 0), 100, 20, 3);
    slider = go->AddComponent<TimeSlider>();
    slider->SetTimeLabel(label);
    Step();
  }
  TimeSlider::OnTimerFinish Counter() {
    return TimeSlider::OnTimerFinish([this](TimeSlider*) { ++finished; });
  }

  GameObject* go = nullptr;
  toolkit::UISlider* bar = nullptr;
  toolkit::UILabel* label = nullptr;
  TimeSlider* slider = nullptr;
  int finished = 0;
};

TEST_F(TimeSliderTest, ItFillsOnGameTimeAndShowsTheTimeLeftInItsFormat) {
  slider->SetValue(2, 10, Counter());  // 8 s left
  Step(1, 0.001);
  EXPECT_NEAR(bar->value(), 0.2f, 1e-3);
  // Without a format given, the time left has one decimal.
  EXPECT_EQ(label->text(), "8.0");
  Step(30, 0.1);
  EXPECT_NEAR(bar->value(), 0.5f, 0.01f);
  EXPECT_EQ(label->text(), "5.0");
  // A paused game pauses the slider.
  engine::Time::set_timeScale(0);
  Step(30, 0.1);
  EXPECT_NEAR(bar->value(), 0.5f, 0.01f);
  engine::Time::set_timeScale(1);
  slider->Reversed = true;
  Step(10, 0.1);
  // 6 of the 10 s are gone by now, so the reversed bar shows 0.4.
  EXPECT_NEAR(bar->value(), 0.4f, 0.01f) << "reversed: the part left";
  Step(41, 0.1);
  EXPECT_EQ(finished, 1);
  // The end switches off the component alone; the object stays active.
  EXPECT_FALSE(slider->enabled());
  EXPECT_TRUE(go->activeSelf());
  // "f0": whole seconds, the label rounded on when the slider is enabled.
  slider->SetValueFormat(0, 10, "f0", Counter());
  EXPECT_EQ(label->text(), "11") << "10 s left, shown as 10.5 rounded";
  Step(1, 0.3);
  // 9.7 plus the same half makes 10.2, which rounds to 10.
  EXPECT_EQ(label->text(), "10") << "9.7 s left";
}

TEST_F(TimeSliderTest, AStoppedTimerFreezesTheDisplayButStillEnds) {
  slider->SetValue(0, 4, Counter());
  Step(10, 0.1);
  slider->StopTimer(true);
  const float shown = bar->value();
  // One second ran before the stop and two pass here, so 3 of the 4 s are gone although the bar
  // hasn't moved. The next 1.1 s reach the end.
  Step(20, 0.1);
  EXPECT_EQ(bar->value(), shown);
  EXPECT_EQ(finished, 0);
  Step(11, 0.1);
  EXPECT_EQ(finished, 1);
}

TEST_F(TimeSliderTest, AVisibleTimeHidesTheObjectWithoutFinishing) {
  slider->SetValue(0, 10, Counter());
  // This has to follow SetValue, because a new start clears the visible time.
  slider->SetVisableTime(3);
  Step(29, 0.1);
  EXPECT_TRUE(go->activeSelf());
  Step(2, 0.1);
  EXPECT_FALSE(go->activeSelf()) << "hidden after 3 s";
  // The slider's 10 s pass while its object is inactive, and the callback still isn't called.
  Step(100, 0.1);
  EXPECT_EQ(finished, 0);
  // A new start clears the visible time.
  go->SetActive(true);
  // Set before SetValue this time, so it is cleared: the object is still active after 2.1 s, and
  // the slider finishes.
  slider->SetVisableTime(1);
  slider->SetValue(0, 2, Counter());
  Step(21, 0.1);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(finished, 1);
}

TEST_F(TimeSliderTest, ASliderOfNoLengthShowsItsEndAtOnceAndFinishesOnce) {
  // 0.4 is neither end, so the bar must have been moved by the slider: to 1 normally, to 0 when
  // reversed.
  bar->set_value(0.4f);
  slider->SetValue(0, 0, Counter());
  Step();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(bar->value(), 1);
  Step(5);
  EXPECT_EQ(finished, 1);
  slider->Reversed = true;
  slider->SetValue(0, 0, Counter());
  Step();
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
