// The world-message ticker on the run's clock: ordinary messages first, important ones only
// while fresh, lines that stay and scroll, and times changed while a phase runs.
#include "RichTextWorld.h"

#include "widgets/richtext/ChatShowWorldMsg.h"

namespace {

using richtext_test::RichTextWorld;

// Builds a ticker with its window and label, queues messages on it and steps the clock in tenths
// of a second to watch it go from phase to phase. A message holds the window for a set time, a
// long one then scrolls up line by line, and the window hides a frame after the last one ends. The
// tests read the ticker's state fields together with the label's place and size.
class ChatShowWorldMsgTest : public RichTextWorld {
 protected:
  // The window, the label and its font size are in place before the component is added. At size 20
  // the line height comes out as 30.
  ChatShowWorldMsg* Ticker() {
    engine::GameObject* go = engine::GameObject::Create("ticker");
    engine::GameObject* show = engine::GameObject::Create("showUI");
    show->transform()->SetParent(go->transform(), false);
    label = MakeLabel("LabelContent", 460, show);
    label->set_fontSize(20);
    return go->AddComponent<ChatShowWorldMsg>();
  }
  // Frames of 0.1 s.
  void Run(double seconds) {
    // The added half rounds to the nearest frame, so a product just under a whole number doesn't
    // lose one.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) player.Step(0.1);
  }
  int Now() { return UITools::Instance()->GetServerUtcNow(); }
  toolkit::UILabel* label = nullptr;
};

TEST_F(ChatShowWorldMsgTest, OrdinaryMessagesGoFirstAndStaleImportantOnesAreDropped) {
  ChatShowWorldMsg* ticker = Ticker();
  EXPECT_FLOAT_EQ(ticker->lineHeight, 30);
  ticker->AddImportMsg("fresh", Now() - 10);
  ticker->AddImportMsg("stale", Now() - 11);
  // Queued last but shown first, with the channel text put in front of the message.
  ticker->AddShowMsg("[World]", "hello");
  Run(0.1);
  EXPECT_TRUE(ticker->UIShowState);
  EXPECT_TRUE(ticker->showUIObj->activeSelf());
  EXPECT_EQ(ticker->currentContent, "[World]hello");
  EXPECT_EQ(label->transform()->localPosition(), engine::Vector3(0, -10, 0));
  EXPECT_EQ(label->width(), static_cast<int>(label->printedSize().x) + 10) << "fitted by the fill";
  Run(1.5);
  EXPECT_EQ(ticker->currentContent, "fresh");
  EXPECT_EQ(ticker->shownImportant, 1);
  Run(1.5);
  EXPECT_EQ(ticker->droppedImportant, 1);
  EXPECT_EQ(ticker->currentContent, "fresh") << "the window keeps the last text for the frame";
  Run(0.1);
  EXPECT_FALSE(ticker->UIShowState);
  EXPECT_FALSE(ticker->showUIObj->activeSelf());
}

TEST_F(ChatShowWorldMsgTest, NewTimesApplyToThePhaseUnderWay) {
  ChatShowWorldMsg* ticker = Ticker();
  ticker->AddShowMsg("", "one");
  ticker->AddShowMsg("", "two");
  Run(1.0);
  ticker->SetShowTime(3, 0.5);
  Run(1.0);
  EXPECT_EQ(ticker->currentContent, "one") << "past the old 1.5 s, not the new 3";
  // 3.1 s in all, just past the new 3 s, which count from the start of the phase and not from the
  // change.
  Run(1.1);
  EXPECT_EQ(ticker->currentContent, "two");
}

TEST_F(ChatShowWorldMsgTest, ALongMessageScrollsUpALineAtATime) {
  ChatShowWorldMsg* ticker = Ticker();
  // Three lines of the 460-pixel label at size 20 (10 pixels a character): 46 a line.
  label->set_fontSize(20);
  ticker->AddShowMsg("", std::string(46, 'a') + " " + std::string(46, 'b') + " " + std::string(20, 'c'));
  Run(0.1);
  // The count is of lines still to scroll, one fewer than the label holds: a height of 90 would
  // give 2.
  ASSERT_EQ(ticker->currentCotentLines, static_cast<int>(label->height() / 30.0f) - 1);
  const int lines = ticker->currentCotentLines;
  ASSERT_GE(lines, 1);
  // The first line stays for 1.5 s, so this stops in the middle of the first scroll.
  Run(1.5 + 0.4);
  EXPECT_TRUE(ticker->labelMoveState);
  EXPECT_EQ(ticker->currentCotentLineIndex, 1);
  EXPECT_GT(label->transform()->localPosition().y, -10);
  Run(0.5);
  EXPECT_FALSE(ticker->labelMoveState);
  // One scroll lifts the label by one line height, from -10 to 20.
  EXPECT_FLOAT_EQ(label->transform()->localPosition().y, 30 - 10);
}

}  // namespace
