/*
 * Feeds small text scripts to InputScript::Parse and LoadFile and checks what comes out: input
 * events with their frame, object messages from java lines, and a count of refused lines. A
 * refused line costs only itself, so parsing goes on behind it. Error texts are watched through
 * LogCapture, which must live across the parse it observes; the file test uses the global log
 * counts instead.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Captures log lines for the duration of a test.
class LogCapture {
 public:
  // The sink holds a pointer to this object, so it must not outlast it. Lines of other log types
  // are dropped, which keeps the error list comparable one to one with refused script lines.
  LogCapture() {
    SetLogSink([this](LogType type, std::string_view message, std::string_view) {
      if (type == LogType::Error) errors.emplace_back(message);
    });
  }
  // Without this reset, a later log line would call into a destroyed capture.
  ~LogCapture() { SetLogSink(nullptr); }
  std::vector<std::string> errors;
};

TEST(InputScriptTest, ParsesEveryEventKind) {
  LogCapture log;
  auto script = InputScript::Parse(
      "# a demo session\n"
      "\n"
      "@1 touch 2 began 10.5 -3\n"
      "@1 touch 2 moved 11 4\r\n"
      "  @2 touch 2 ended 12 5\n"
      "@2 touch 3 canceled 0 0\n"
      "@3 key 27 down\n"
      "@4 mouse 1 up\n"
      "@5 mousepos 640 360\n"
      "@6 scroll -0.5\n"
      "@7 text  two words # not a comment\\b\n"
      "@8 screen 1280 720\n");
  EXPECT_TRUE(log.errors.empty());
  EXPECT_EQ(script.badLines(), 0);
  const auto& ev = script.events();
  // Twelve lines give ten events: the comment line and the blank line are neither events nor bad
  // lines. The carriage return after the second event and the blanks before the third are
  // tolerated as well.
  ASSERT_EQ(ev.size(), 10u);
  EXPECT_EQ(ev[0].frame, 1);
  EXPECT_EQ(ev[0].event.kind, InputEventKind::Touch);
  EXPECT_EQ(ev[0].event.code, 2);
  EXPECT_EQ(ev[0].event.phase, TouchPhase::Began);
  EXPECT_EQ(ev[0].event.position, Vector2(10.5f, -3));
  EXPECT_EQ(ev[1].event.phase, TouchPhase::Moved);
  EXPECT_EQ(ev[2].event.phase, TouchPhase::Ended);
  EXPECT_EQ(ev[3].event.phase, TouchPhase::Canceled);
  EXPECT_EQ(ev[4].event.kind, InputEventKind::Key);
  EXPECT_EQ(ev[4].event.code, 27);
  EXPECT_TRUE(ev[4].event.down);
  EXPECT_EQ(ev[5].event.kind, InputEventKind::Mouse);
  EXPECT_EQ(ev[5].event.code, 1);
  EXPECT_FALSE(ev[5].event.down);
  EXPECT_EQ(ev[6].event.position, Vector2(640, 360));
  EXPECT_EQ(ev[7].event.scroll, -0.5f);
  EXPECT_EQ(ev[8].event.kind, InputEventKind::Text);
  // One blank after the word text is the separator and the second belongs to the text. The script
  // holds a backslash and a b, which arrive as a single backspace character.
  EXPECT_EQ(ev[8].event.text, " two words # not a comment\b");  // rest of the line, escapes applied
  EXPECT_EQ(ev[9].event.width, 1280);
  EXPECT_EQ(ev[9].event.height, 720);
  EXPECT_EQ(ev[9].frame, 8);
}

TEST(InputScriptTest, BadLinesAreLoggedWithTheirNumberAndSkipped) {
  // Each entry breaks one rule, so a parser that stops enforcing that rule shows up as a missing
  // error at that entry.
  const char* bad[] = {
      "@x key 27 down",          // frame is not a number
      "@-1 key 27 down",         // negative frame
      "3 key 27 down",           // no @
      "@3 key Escape down",      // code must be numeric
      "@3 key 27 pressed",       // state
      "@3 key 9999 down",        // out of range
      "@3 key 27",               // missing field
      "@3 key 27 down extra",    // extra field
      "@3 touch 0 tapped 1 2",   // phase
      "@3 touch 0 began 1",      // missing y
      "@3 touch 0 began 1 nan",  // not finite
      "@3 mouse 7 down",         // no such button
      "@3 scroll",               // missing dy
      "@3 screen 0 720",         // empty screen
      "@3 jump",                 // unknown event
      "@3 text",                 // no text
      "@3 text \xff\xfe",        // not UTF-8
      "@3 java",                 // no object
      "@3 java GameEnter",       // no method
      "@3 java GameEnter Tip \xff",  // not UTF-8
  };
  // A good line goes before and after the bad ones, which proves that parsing neither stops early
  // nor loses its place.
  std::string text = "@1 key 32 down\n";
  for (const char* line : bad) text += std::string(line) + "\n";
  text += "@4 key 32 up\n";

  LogCapture log;
  auto script = InputScript::Parse(text, "demo.txt");
  EXPECT_EQ(script.badLines(), static_cast<int>(std::size(bad)));
  ASSERT_EQ(script.events().size(), 2u);  // the good lines around them survive
  EXPECT_EQ(script.events()[1].frame, 4);
  // This has to be fatal, since the loop below indexes the errors by the position of the bad line.
  ASSERT_EQ(log.errors.size(), std::size(bad));
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(bad[i]);
    EXPECT_EQ(log.errors[i].rfind("demo.txt:" + std::to_string(i + 2) + ": ", 0), 0u) << log.errors[i];
  }
}

TEST(InputScriptTest, JavaObjectMessagesAreKeptApartFromTheInputEvents) {
  LogCapture log;
  auto script = InputScript::Parse(
      "@3 key 32 down\n"
      "@300 java GameEnter ShowNoramlTextTip sample_sdk_tip\n"
      "@301 java GameEnter OpenCameraSuceess\n"
      "@302 java Obj M  two  words\\n\n");
  // An empty text after the method is accepted, while a line without a method is refused in the
  // test above.
  EXPECT_TRUE(log.errors.empty());
  ASSERT_EQ(script.events().size(), 1u) << "a Java message is no input";
  const auto& m = script.objectMessages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].frame, 300);
  EXPECT_EQ(m[0].objectName, "GameEnter");
  EXPECT_EQ(m[0].method, "ShowNoramlTextTip");
  EXPECT_EQ(m[0].text, "sample_sdk_tip");
  EXPECT_EQ(m[1].text, "") << "the text may be empty";
  EXPECT_EQ(m[2].text, " two  words\n") << "the rest of the line after one blank, escapes applied";
}

TEST(InputScriptTest, LoadsAFileAndReportsAMissingOne) {
  // The process id keeps test processes that run side by side from sharing the file.
  auto path = std::filesystem::temp_directory_path() / ("input_script_" + std::to_string(::getpid()) + ".txt");
  {
    // The inner block closes the stream, so the line is on disk before LoadFile reads it.
    std::ofstream out(path);
    out << "@2 key 13 down\n";
  }
  auto script = InputScript::LoadFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(script.has_value());
  ASSERT_EQ(script->events().size(), 1u);
  EXPECT_EQ(script->events()[0].event.code, 13);

  ResetLogCounts();
  // The file was removed above, so the same path now stands for a missing one. The result is an
  // empty optional and one logged error, not an empty script.
  EXPECT_FALSE(InputScript::LoadFile(path).has_value());
  EXPECT_EQ(GetLogCounts().errors, 1);
}

}  // namespace
}  // namespace engine
