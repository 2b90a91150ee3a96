#include "engine/gui/Gui.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputState.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr int kScreenH = 1080;

// One engine's worth of input and GUI state, stepped a frame at a time.
class GuiTestFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    input_.SetScreenSize(1920, kScreenH);
    context_.record = &record_;
    context_.input = &input_;
    ResetLogCounts();
  }

  // Samples the next frame's input, then runs `onGui` inside a pass.
  template <class F>
  void Frame(F&& onGui) {
    input_.Sample(++frame_, 1.0f / 30, feed_);
    ASSERT_TRUE(GUI::BeginPass(context_));
    onGui();
    GUI::EndPass();
  }
  void Frame() {
    Frame([] {});
  }

  // A left click at a top-left GUI position.
  void Click(float x, float yTop) {
    feed_.MousePos(x, kScreenH - yTop);
    feed_.Mouse(0, true);
    feed_.Mouse(0, false);
  }

  InputFeed feed_;
  InputState input_;
  GuiRecord record_;
  GuiContext context_;
  int64_t frame_ = 0;
};

TEST_F(GuiTestFrames, ButtonIsTrueOnlyForAClickInsideItsRectangle) {
  const Rect rect(100, 50, 150, 60);  // top-left origin
  struct Case {
    const char* name;
    bool click;
    float x, yTop;
    bool expected;
  };
  const Case cases[] = {
      {"inside", true, 120, 70, true},
      {"top-left corner", true, 100, 50, true},
      {"right edge is outside", true, 250, 70, false},
      {"below", true, 120, 111, false},
      // The same point from the bottom would be inside if the y axis were not flipped.
      {"mirrored y", true, 120, kScreenH - 70, false},
      {"no click", false, 120, 70, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.click) Click(c.x, c.yTop);
    else feed_.MousePos(c.x, kScreenH - c.yTop);
    bool clicked = !c.expected;
    Frame([&] { clicked = GUI::Button(rect, "OK"); });
    EXPECT_EQ(clicked, c.expected);
    ASSERT_EQ(record_.size(), 1u);
    EXPECT_EQ(record_.commands()[0].result, c.expected);
  }
  // A press alone, without its release, is no click.
  feed_.MousePos(120, kScreenH - 70);
  feed_.Mouse(0, true);
  bool clicked = true;
  Frame([&] { clicked = GUI::Button(rect, "OK"); });
  EXPECT_FALSE(clicked);
  EXPECT_EQ(GetLogCounts().errors, 0);
}

TEST_F(GuiTestFrames, ButtonTakesAnEndedTouchButNotACanceledOne) {
  input_.mouseFollowsTouch = true;
  const Rect rect(0, 0, 200, 40);
  feed_.Touch(0, TouchPhase::Began, 10, kScreenH - 10);
  bool clicked = true;
  Frame([&] { clicked = GUI::Button(rect, "Go"); });
  EXPECT_FALSE(clicked);
  feed_.Touch(0, TouchPhase::Ended, 20, kScreenH - 20);
  Frame([&] { clicked = GUI::Button(rect, "Go"); });
  EXPECT_TRUE(clicked);

  feed_.Touch(0, TouchPhase::Began, 10, kScreenH - 10);
  Frame();
  feed_.Touch(0, TouchPhase::Canceled, 20, kScreenH - 20);
  Frame([&] { clicked = GUI::Button(rect, "Go"); });
  EXPECT_FALSE(clicked);

  // A second finger without the mouse also clicks.
  feed_.Touch(3, TouchPhase::Began, 50, kScreenH - 30);
  Frame();
  feed_.Touch(3, TouchPhase::Ended, 50, kScreenH - 30);
  Frame([&] { clicked = GUI::Button(rect, "Go"); });
  EXPECT_TRUE(clicked);
}

TEST_F(GuiTestFrames, RecordListsTheCallsInOrderWithStyleAndColours) {
  GUIStyle big(32, Color(1, 0, 0, 1), TextAnchor::MiddleRight);
  Frame([&] {
    GUI::DrawTexture(Rect(0, 0, 1920, 1080), "ui/background", ScaleMode::ScaleAndCrop);
    GUI::set_color(Color(0, 1, 0, 0.5f));
    GUI::Label(Rect(10, 10, 200, 40), "fps 30", big);
    GUI::set_contentColor(Color(0, 0, 1, 1));
    GUI::Box(Rect(5, 5, 300, 300), "panel");
    GUI::Button(Rect(10, 60, 150, 60), "Quit");
    EXPECT_EQ(GUI::color().a, 0.5f);
  });
  auto cmds = record_.commands();
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].kind, GuiCommandKind::DrawTexture);
  EXPECT_EQ(cmds[0].texture, "ui/background");
  EXPECT_EQ(cmds[0].scaleMode, ScaleMode::ScaleAndCrop);
  EXPECT_EQ(cmds[0].color.g, 1);  // white before the colour was set

  EXPECT_EQ(cmds[1].kind, GuiCommandKind::Label);
  EXPECT_EQ(cmds[1].text, "fps 30");
  EXPECT_EQ(cmds[1].style.fontSize, 32);
  EXPECT_EQ(cmds[1].style.textColor.g, 0);
  EXPECT_EQ(cmds[1].style.alignment, TextAnchor::MiddleRight);
  EXPECT_EQ(cmds[1].color.r, 0);
  EXPECT_EQ(cmds[1].color.a, 0.5f);

  EXPECT_EQ(cmds[2].kind, GuiCommandKind::Box);
  EXPECT_EQ(cmds[2].contentColor.r, 0);
  EXPECT_EQ(cmds[3].kind, GuiCommandKind::Button);
  EXPECT_EQ(cmds[3].text, "Quit");
  EXPECT_EQ(cmds[3].rect.width, 150);
  EXPECT_EQ(cmds[3].style.alignment, TextAnchor::MiddleCenter);

  // The next pass starts a fresh record with white colours.
  Frame([] {
    EXPECT_EQ(GUI::color().r, 1);
    GUI::Label(Rect(0, 0, 1, 1), "only");
  });
  ASSERT_EQ(record_.size(), 1u);
  EXPECT_EQ(record_.commands()[0].text, "only");
}

TEST_F(GuiTestFrames, TextFieldTakesTypedTextWhileFocused) {
  const Rect field(100, 100, 300, 30);
  const Rect other(100, 200, 300, 30);
  std::string name = "ab", note;
  auto gui = [&] {
    name = GUI::TextField(field, name, 6);
    note = GUI::TextArea(other, note);
  };

  feed_.Text("x");  // typed before any focus: nobody takes it
  Frame(gui);
  EXPECT_EQ(name, "ab");

  Click(110, 110);
  feed_.Text("cd");
  Frame(gui);
  EXPECT_EQ(name, "abcd");
  EXPECT_TRUE(record_.commands()[0].focused);
  EXPECT_TRUE(record_.commands()[0].result);
  EXPECT_FALSE(record_.commands()[1].focused);

  feed_.Text("\b\xc3\xa9\xc3\xa9\xc3\xa9zz");  // one deleted, then capped at 6 characters
  Frame(gui);
  EXPECT_EQ(name, "abc\xc3\xa9\xc3\xa9\xc3\xa9");

  feed_.Text("\b\b\n");  // a new line is no text in a single-line field
  Frame(gui);
  EXPECT_EQ(name, "abc\xc3\xa9");

  // Clicking the text area moves the focus there; it keeps new lines.
  Click(110, 210);
  feed_.Text("l1\rl2");
  Frame(gui);
  EXPECT_EQ(name, "abc\xc3\xa9");
  EXPECT_EQ(note, "l1\nl2");
  EXPECT_FALSE(record_.commands()[0].focused);
  EXPECT_TRUE(record_.commands()[1].focused);

  // A click elsewhere drops the focus.
  Click(1000, 1000);
  feed_.Text("q");
  Frame(gui);
  EXPECT_EQ(note, "l1\nl2");
  EXPECT_FALSE(record_.commands()[1].focused);
}

TEST_F(GuiTestFrames, TextFieldCutsAGivenTextToMaxLength) {
  std::string out;
  Frame([&] { out = GUI::TextField(Rect(0, 0, 10, 10), "\xe4\xbd\xa0\xe5\xa5\xbd!", 2); });
  EXPECT_EQ(out, "\xe4\xbd\xa0\xe5\xa5\xbd");
}

TEST(GuiTest, CallsOutsideAPassReportOnceAndGiveDefaults) {
  ResetLogCounts();
  EXPECT_FALSE(GUI::inPass());
  EXPECT_FALSE(GUI::Button(Rect(0, 0, 10, 10), "x"));
  EXPECT_EQ(GUI::TextField(Rect(0, 0, 10, 10), "keep"), "keep");
  GUI::Label(Rect(0, 0, 10, 10), "x");
  EXPECT_EQ(GetLogCounts().errors, 1);

  GuiRecord record;
  GuiContext context;
  context.record = &record;
  ASSERT_TRUE(GUI::BeginPass(context));
  EXPECT_FALSE(GUI::BeginPass(context));  // no nesting
  GUI::Label(Rect(0, 0, 10, 10), "in");
  GUI::EndPass();
  EXPECT_EQ(record.size(), 1u);
  EXPECT_EQ(GetLogCounts().errors, 2);

  GUI::Box(Rect(0, 0, 10, 10), "late");  // after the next pass: reported again, once
  GUI::Box(Rect(0, 0, 10, 10), "late");
  EXPECT_EQ(GetLogCounts().errors, 3);
  EXPECT_EQ(record.size(), 1u);

  GuiContext noRecord;
  EXPECT_FALSE(GUI::BeginPass(noRecord));
  EXPECT_FALSE(GUI::inPass());
}

TEST(GuiTest, WithoutInputButtonsNeverFire) {
  GuiRecord record;
  GuiContext context;
  context.record = &record;
  ASSERT_TRUE(GUI::BeginPass(context));
  EXPECT_FALSE(GUI::Button(Rect(0, 0, 1e6f, 1e6f), "x"));
  EXPECT_EQ(GUI::TextField(Rect(0, 0, 1e6f, 1e6f), "t"), "t");
  GUI::EndPass();
}

}  // namespace
}  // namespace engine
