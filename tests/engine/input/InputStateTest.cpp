/*
 * Drives InputState one frame at a time and checks what game code would read in each frame. Events
 * are queued in an InputFeed, directly or from a parsed script, and Sample takes those that are
 * due and turns them into keys, mouse, touches, text and screen size. One-frame flags, scroll and
 * text are gone at the next Sample, while held buttons and the mouse position stay. The frame
 * numbers passed to Sample must rise, because they decide which queued events are due.
 */
#include "engine/input/InputState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// A fixed step of a thirtieth of a second; only the touch delta time test depends on the step and
// passes its own.
constexpr float kDt = 1.0f / 30;

// Runs frames 1..last of a script and records a per-frame observation.
template <class F>
void RunScript(InputState& input, std::string_view script, int64_t last, F&& observe) {
  // The whole script is queued before the first frame. Each event carries its frame number, so
  // Sample leaves the later ones in the feed.
  InputFeed feed;
  InputScript::Parse(script).QueueInto(feed);
  for (int64_t frame = 1; frame <= last; ++frame) {
    input.Sample(frame, kDt, feed);
    observe(frame);
  }
}

TEST(InputStateTest, ScriptedKeyIsDownOneFrameHeldUntilUpAndUpOneFrame) {
  InputState input;
  std::string down, held, up, any;
  RunScript(input, "@3 key 27 down\n@6 key 27 up\n", 8, [&](int64_t) {
    down += input.GetKeyDown(KeyCode::Escape) ? '1' : '0';
    held += input.GetKey(KeyCode::Escape) ? '1' : '0';
    up += input.GetKeyUp(KeyCode::Escape) ? '1' : '0';
    // The down flag is asked first because a key that has just gone down is also held: frame 3
    // must read d, not h. In frame 6 the key is released and no longer held, so it reads as a
    // dash.
    any += input.anyKeyDown() ? 'd' : input.anyKey() ? 'h' : '-';
  });
  // frames:   12345678
  EXPECT_EQ(down, "00100000");
  // Held covers frames 3 to 5; the frame of the release no longer counts, though the up flag is
  // set in it.
  EXPECT_EQ(held, "00111000");
  EXPECT_EQ(up, "00000100");
  EXPECT_EQ(any, "--dhh---");
}

TEST(InputStateTest, RepeatedDownAndStrayUpChangeNothing) {
  InputState input;
  InputFeed feed;
  feed.Key(KeyCode::A, false);  // up of a key never pressed
  input.Sample(1, kDt, feed);
  EXPECT_FALSE(input.GetKeyUp(KeyCode::A));
  feed.Key(KeyCode::A, true);
  input.Sample(2, kDt, feed);
  feed.Key(KeyCode::A, true);  // auto-repeat style second down
  input.Sample(3, kDt, feed);
  // The key is already held, so the second down is no new press and the flag from frame 2 has run
  // out.
  EXPECT_FALSE(input.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(input.GetKey(KeyCode::A));
  // Down and up within one frame: both flags, not held afterwards.
  feed.Key(KeyCode::Space, true);
  // Both events are applied in one Sample. A quick tap must still be seen by code that asks only
  // once a frame, so the up must not wipe out the down flag.
  feed.Key(KeyCode::Space, false);
  input.Sample(4, kDt, feed);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
}

TEST(InputStateTest, TouchBeginsRestsMovesEndsAndIsGone) {
  InputState input;
  struct Seen {
    int count;
    TouchPhase phase;
    Vector2 position, delta;
  };
  std::vector<Seen> seen;
  RunScript(input,
            "@1 touch 4 began 100 200\n"
            "@3 touch 4 moved 110 190\n"
            "@3 touch 4 moved 115 185\n"
            "@5 touch 4 ended 120 180\n",
            6, [&](int64_t) {
              // The last frame has no touch, and GetTouch(0) would then be out of range, so a
              // count of 0 is recorded instead.
              if (input.touchCount() == 0) return seen.push_back({0, TouchPhase::Began, {}, {}});
              const Touch t = input.GetTouch(0);
              EXPECT_EQ(t.fingerId, 4);
              EXPECT_EQ(t.tapCount, 1);
              seen.push_back({input.touchCount(), t.phase, t.position, t.deltaPosition});
            });
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].phase, TouchPhase::Began);
  EXPECT_EQ(seen[0].position, Vector2(100, 200));
  EXPECT_EQ(seen[1].phase, TouchPhase::Stationary);
  EXPECT_EQ(seen[1].delta, Vector2(0, 0));
  EXPECT_EQ(seen[2].phase, TouchPhase::Moved);
  // The delta runs from the position at the end of the previous frame: (100, 200) to (110, 190) to
  // (115, 185) gives (15, -15). Taking only the last move would give (5, -5).
  EXPECT_EQ(seen[2].delta, Vector2(15, -15));  // two moves in a frame add up
  EXPECT_EQ(seen[2].position, Vector2(115, 185));
  EXPECT_EQ(seen[3].phase, TouchPhase::Stationary);
  EXPECT_EQ(seen[4].phase, TouchPhase::Ended);
  // The ending event moves the finger too: from (115, 185) to (120, 180).
  EXPECT_EQ(seen[4].delta, Vector2(5, -5));
  EXPECT_EQ(seen[5].count, 0);
}

TEST(InputStateTest, TouchEndedInTheFrameItBeganIsReportedNextFrame) {
  InputState input;
  std::string phases;
  RunScript(input, "@2 touch 0 began 5 5\n@2 touch 0 canceled 6 6\n", 4, [&](int64_t) {
    phases += input.touchCount() ? std::to_string(static_cast<int>(input.touches()[0].phase)) : "-";
  });
  // The digits are the numeric values of the phases. Both events are due in frame 2, but a touch
  // has one phase per frame, so the cancel is held back to frame 3; otherwise game code would
  // never see the touch begin.
  EXPECT_EQ(phases, "-04-");  // Began, then Canceled, then gone
}

TEST(InputStateTest, MouseFollowsFirstTouchOnPhones) {
  InputState input;
  input.mouseFollowsTouch = true;
  std::vector<std::string> log;
  RunScript(input,
            "@1 touch 0 began 10 20\n"
            "@2 touch 0 moved 30 40\n"
            "@3 touch 0 ended 50 60\n",
            4, [&](int64_t) {
              log.push_back(std::to_string(static_cast<int>(input.mousePosition().x)) + "," +
                            std::to_string(static_cast<int>(input.mousePosition().y)) + " " +
                            (input.GetMouseButtonDown(0) ? "D" : "") + (input.GetMouseButton(0) ? "H" : "") +
                            (input.GetMouseButtonUp(0) ? "U" : ""));
            });
  // D, H and U stand for button down, held and up. The press sets down and held together, the
  // release frame has up without held, and in frame 4 the mouse rests where the finger left it.
  EXPECT_EQ(log, (std::vector<std::string>{"10,20 DH", "30,40 H", "50,60 U", "50,60 "}));

  // Without the phone flag touches leave the mouse alone.
  InputState desktop;
  // The default state has mouseFollowsTouch off, so the touch is tracked without pressing button 0
  // or moving the pointer.
  InputFeed feed;
  feed.Touch(0, TouchPhase::Began, 10, 20);
  desktop.Sample(1, kDt, feed);
  EXPECT_FALSE(desktop.GetMouseButton(0));
  EXPECT_EQ(desktop.mousePosition().x, 0);
}

TEST(InputStateTest, MouseScrollTextAndScreen) {
  InputState input;
  InputFeed feed;
  feed.MousePos(300, 400);
  feed.Mouse(1, true);
  feed.Scroll(0.5f);
  feed.Scroll(-0.25f);
  feed.Text("ab");
  feed.Text("\xc3\xa9");
  feed.Screen(800, 600);
  feed.Key(KeyCode::Mouse2, true);  // mouse key codes press the mouse buttons
  input.Sample(1, kDt, feed);
  EXPECT_EQ(input.mousePosition().x, 300);
  EXPECT_EQ(input.mousePosition().y, 400);
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Mouse1));
  EXPECT_TRUE(input.GetMouseButton(2));
  EXPECT_TRUE(input.anyKeyDown());
  // Scroll events in one frame add up: 0.5 - 0.25 = 0.25. The axis below reads the same sum.
  EXPECT_EQ(input.mouseScrollDelta().y, 0.25f);
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.25f);
  // An axis without any input here reads as 0.
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);
  EXPECT_EQ(input.inputString(), "ab\xc3\xa9");
  EXPECT_EQ(input.screenWidth(), 800);
  EXPECT_EQ(input.screenHeight(), 600);
  EXPECT_EQ(input.TakeScreenChange(), std::make_optional(std::pair(800, 600)));
  // Taking the change clears it, so a caller reacts once to each new size.
  EXPECT_FALSE(input.TakeScreenChange().has_value());

  // The feed is empty now, so this frame shows what is reset and what lasts.
  input.Sample(2, kDt, feed);
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);
  EXPECT_EQ(input.inputString(), "");
  EXPECT_FALSE(input.GetMouseButtonDown(1));
  EXPECT_TRUE(input.GetMouseButton(1));
  EXPECT_FALSE(input.anyKeyDown());
  EXPECT_TRUE(input.anyKey());
  EXPECT_EQ(input.mousePosition().x, 300);  // the position persists
}

TEST(InputStateTest, ALowerRenderSizeScalesTouchesAndTheMouseUntilANewScreenComes) {
  InputState input;
  input.mouseFollowsTouch = true;
  input.SetRenderSize(1440, 810);  // three quarters of the 1920 x 1080 screen
  InputFeed feed;
  feed.Touch(0, TouchPhase::Began, 960, 540);
  input.Sample(1, kDt, feed);
  ASSERT_EQ(input.touchCount(), 1);
  // 1440 / 1920 and 810 / 1080 are both 0.75, so (960, 540) becomes (720, 405).
  EXPECT_EQ(input.GetTouch(0).position, Vector2(720, 405));
  EXPECT_EQ(input.mousePosition().x, 720);
  feed.Touch(0, TouchPhase::Moved, 1920, 1080);
  input.Sample(2, kDt, feed);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(1440, 810));
  // The delta is in render pixels as well: (1440, 810) less (720, 405).
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(720, 405));
  // A new screen renders at its own size: what follows it is not scaled.
  feed.Screen(800, 600);
  // Queued behind the screen event, so it is already read at the new size: (100, 200) comes
  // through unchanged.
  feed.Touch(0, TouchPhase::Moved, 100, 200);
  input.Sample(3, kDt, feed);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(100, 200));
  EXPECT_EQ(input.mousePosition().y, 200);
}

TEST(InputStateTest, EventsForAFrameWaitForItAndLateOnesAreNotLost) {
  InputState input;
  InputFeed feed;
  // The events are queued out of frame order on purpose: A, due in frame 5, must not hold back B,
  // due in frame 2.
  feed.Key(KeyCode::A, true, 5);
  feed.Key(KeyCode::B, true, 2);
  feed.Key(KeyCode::C, true);  // next sample
  input.Sample(1, kDt, feed);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::C));
  EXPECT_FALSE(input.GetKey(KeyCode::B));
  // Frame 2 is skipped; its event arrives with frame 3.
  input.Sample(3, kDt, feed);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::B));
  EXPECT_FALSE(input.GetKey(KeyCode::A));
  // Only A is left, waiting for frame 5.
  EXPECT_EQ(feed.pending(), 1u);
  input.Sample(5, kDt, feed);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(feed.empty());
}

TEST(InputStateTest, TouchesBeyondTheLimitAndBadEventsAreRefused) {
  InputState input;
  InputFeed feed;
  // Three fingers more than the limit; each of these is refused with its own warning.
  for (int i = 0; i < static_cast<int>(InputState::kMaxTouches) + 3; ++i) feed.Touch(i, TouchPhase::Began, 1, 1);
  feed.Touch(99, TouchPhase::Moved, 1, 1);  // never began
  feed.Key(static_cast<KeyCode>(5000), true);
  feed.Mouse(9, true);
  feed.Screen(0, 100);
  ResetLogCounts();
  input.Sample(1, kDt, feed);
  EXPECT_EQ(input.touchCount(), static_cast<int>(InputState::kMaxTouches));
  // Three surplus touches, plus the move of an unknown finger, the key code, the mouse button and
  // the empty screen.
  EXPECT_EQ(GetLogCounts().warnings, 3 + 4);
  EXPECT_EQ(input.screenWidth(), 1920);
  EXPECT_FALSE(input.TakeScreenChange().has_value());

  ResetLogCounts();
  // An index out of range logs an error and hands back a touch with finger id 0 instead of reading
  // past the list.
  EXPECT_EQ(input.GetTouch(100).fingerId, 0);
  EXPECT_EQ(GetLogCounts().errors, 1);
}

TEST(InputStateTest, SingleTouchModeTracksOneFinger) {
  InputState input;
  input.multiTouchEnabled = false;
  InputFeed feed;
  feed.Touch(0, TouchPhase::Began, 1, 1);
  feed.Touch(1, TouchPhase::Began, 2, 2);
  input.Sample(1, kDt, feed);
  ASSERT_EQ(input.touchCount(), 1);
  // The finger that came first is kept, and the second one does not replace it.
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
}

TEST(InputStateTest, TouchDeltaTimeCountsFromTheLastChange) {
  InputState input;
  InputFeed feed;
  feed.Touch(0, TouchPhase::Began, 0, 0, 1);
  feed.Touch(0, TouchPhase::Moved, 1, 0, 4);
  for (int64_t f = 1; f <= 4; ++f) input.Sample(f, 0.5f, feed);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  // The touch began in frame 1 and changed next in frame 4, so three steps of 0.5 lie between: 1.5
  // seconds, not the 0.5 of a single frame.
  EXPECT_FLOAT_EQ(input.GetTouch(0).deltaTime, 1.5f);
}

// Scripts name keys by number, as in "@3 key 27 down" for Escape, so renumbering the enum would
// silently change what existing scripts press. The cases pick values from across the range, so a
// shift in between shows up.
TEST(InputStateTest, KeyCodesHaveTheEngineValues) {
  struct Case {
    KeyCode key;
    int value;
  };
  const Case cases[] = {
      {KeyCode::Backspace, 8},   {KeyCode::Return, 13},     {KeyCode::Escape, 27},   {KeyCode::Slash, 47},
      {KeyCode::Alpha9, 57},     {KeyCode::At, 64},         {KeyCode::BackQuote, 96}, {KeyCode::Z, 122},
      {KeyCode::Delete, 127},    {KeyCode::Keypad9, 265},   {KeyCode::KeypadEquals, 272},
      {KeyCode::LeftArrow, 276}, {KeyCode::PageDown, 281},  {KeyCode::F15, 296},     {KeyCode::Numlock, 300},
      {KeyCode::LeftAlt, 308},   {KeyCode::Mouse0, 323},    {KeyCode::Mouse6, 329},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<int>(c.key), c.value);
}

}  // namespace
}  // namespace engine
