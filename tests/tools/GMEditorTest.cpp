/*
 * Drives the panel through real frames: clicks and typed text go into the input feed, one player
 * step lets the panel handle them, and the test then reads the panel's fields, the recorded GUI
 * commands or the script table `sent`. Positions are measured from the panel's stored screen
 * height, so the helpers follow the layout even after a resolution change. Without
 * MM_DEVELOPER_BUILD one test remains, which expects the registry to hold no such panel.
 */
#include "tools/editors/GMEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HostTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"

using namespace engine;

#ifdef MM_DEVELOPER_BUILD

using editors::GMEditor;

namespace {

// The panel on a host whose scripts record every text "GMCmd.SendMsg" gets.
class GMEditorTest : public coretest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The brackets make an empty message visible: one empty send reads "[]", while no send at all
    // reads "". The text must be in place before StartHost.
    res.texts["ulua/lua/Main.bytes"] =
        "sent = {} GMCmd = {} function GMCmd.SendMsg(text) sent[#sent + 1] = '[' .. text .. ']' end function Main() end";
    StartHost();
    player.Step(1.0 / 30);
    panel = GameObject::Create("GM")->AddComponent<GMEditor>();
    player.Step(1.0 / 30);
  }
  // A click at a GUI position, with `typed` arriving in the same frame.
  void Click(float x, float yTop, const std::string& typed = "") {
    // GUI positions count down from the top and the mouse feed counts up from the bottom, so y is
    // flipped.
    engine.inputFeed().MousePos(x, static_cast<float>(Screen::height()) - yTop);
    engine.inputFeed().Mouse(0, true);
    engine.inputFeed().Mouse(0, false);
    if (!typed.empty()) engine.inputFeed().Text(typed);
    player.Step(1.0 / 30);
  }
  std::string Sent() { return Eval("return table.concat(sent, ',')").ToString(); }
  const GuiCommand* Button(const std::string& caption) {
    // The result points into the recorded commands, so look the button up again after each step.
    // It is null when no caption matches.
    for (const GuiCommand& c : engine.gui().commands())
      if (c.kind == GuiCommandKind::Button && c.text == caption) return &c;
    return nullptr;
  }
  // Buttons by their top above the bottom edge of the creation-time screen.
  void ClickAbove(float x, float above, const std::string& typed = "") {
    // Five units inside the top left corner: (202, 30) clicks at x 207, 25 above the bottom edge,
    // within the 50 x 20 "send" button.
    Click(x + 5, panel->ScreenHight - above + 5, typed);
  }

  GMEditor* panel = nullptr;
};

TEST_F(GMEditorTest, SendWithAnEmptyFieldStillHandsTheEmptyTextToTheScripts) {
  ClickAbove(202, 30);
  EXPECT_EQ(Sent(), "[]");
}

TEST_F(GMEditorTest, TypedTextIsSentOnceAndCleared) {
  ClickAbove(51, 30, "addexp 100");  // into the text area
  EXPECT_EQ(panel->param, "addexp 100");
  ClickAbove(202, 30);
  EXPECT_EQ(Sent(), "[addexp 100]");
  EXPECT_EQ(panel->param, "");
}

TEST_F(GMEditorTest, APresetReplacesWhatWasTypedAndSendHidesTheColumn) {
  panel->param = "something typed";
  EXPECT_EQ(Button("等级")->rect.x, GMEditor::kHiddenX);
  ClickAbove(252, 30);  // "order"
  ASSERT_TRUE(panel->isShow);
  EXPECT_EQ(Button("等级")->rect, Rect(51, panel->ScreenHight - 180, 150, 20));
  // 180 is the top that the rectangle check above found for this preset.
  ClickAbove(51, 180);
  EXPECT_EQ(panel->param, "setlevel ");
  ClickAbove(51, 270);
  EXPECT_EQ(panel->param, "createnpc ");
  ClickAbove(202, 30);
  EXPECT_EQ(Sent(), "[createnpc ]");
  EXPECT_FALSE(panel->isShow);
}

TEST_F(GMEditorTest, TheLayoutKeepsTheScreenHeightOfItsCreation) {
  const float created = static_cast<float>(Screen::height());
  Screen::SetResolution(800, 480, false);
  player.Step(1.0 / 30);
  player.Step(1.0 / 30);
  ASSERT_NE(Button("send"), nullptr);
  EXPECT_EQ(Screen::height(), 480);
  EXPECT_EQ(Button("send")->rect, Rect(202, created - 30, 50, 20));
  EXPECT_EQ(panel->ScreenHight, created);
}

TEST_F(GMEditorTest, TheTextAreaTakesAtMostFiftyCharacters) {
  ClickAbove(51, 30, std::string(60, 'x'));
  EXPECT_EQ(panel->param, std::string(50, 'x'));
}

}  // namespace

#else

TEST(GMEditorTest, AReleaseBuildHasNoGMPanel) { EXPECT_EQ(Registry::Get().Find("GMEditor"), nullptr); }

#endif
