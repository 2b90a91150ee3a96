// The peer's script text: every step, and the errors of bad lines.
#include <gtest/gtest.h>

#include "tools/fault_peer/FaultScript.h"

namespace {

TEST(FaultScriptTest, ReadsEveryStep) {
  ParsedFaultScript p = ParseFaultScript(
      "# a comment, then a blank line\n\n"
      "accept\n"
      "buffers 65536\n"
      "delay 20\n"
      "send hex:0a0B0c split 1,2 pause 5\n"
      "send text:hi\n"
      "read 6\nread all\nstop-reading\necho\ncut 3\nreset\nhalf-close\nclose\n");
  // Stops here on a parse error, because the next line dereferences the script.
  ASSERT_TRUE(p.script) << p.error;
  const FaultScript& s = *p.script;
  EXPECT_FALSE(s.refuse);
  EXPECT_EQ(s.socketBuffer, 65536);
  using K = FaultStep::Kind;
  std::vector<K> kinds;
  for (const FaultStep& step : s.steps) kinds.push_back(step.kind);
  // The accept and buffers lines add no step: they are settings of the whole script, so the list
  // begins with the delay.
  EXPECT_EQ(kinds, (std::vector<K>{K::Delay, K::Send, K::Send, K::Read, K::Read, K::StopReading, K::Echo, K::Cut,
                                   K::Reset, K::HalfClose, K::Close}));
  EXPECT_EQ(s.steps[0].ms, 20);
  EXPECT_EQ(s.steps[1].bytes, "\x0a\x0b\x0c");
  EXPECT_EQ(s.steps[1].splits, (std::vector<std::size_t>{1, 2}));
  // The pause of a send is stored in ms, the field a delay step also uses.
  EXPECT_EQ(s.steps[1].ms, 5);
  EXPECT_EQ(s.steps[2].bytes, "hi");
  EXPECT_EQ(s.steps[3].count, 6u);
  // A count of 0 stands for "read all", which is why an explicit "read 0" is refused below.
  EXPECT_EQ(s.steps[4].count, 0u) << "all";
  EXPECT_EQ(s.steps[7].count, 3u);
  EXPECT_TRUE(ParseFaultScript("refuse").script->refuse);
}

TEST(FaultScriptTest, BadLinesAreRefusedWithTheirLineNumber) {
  // Among these, "split 2" on two bytes would leave nothing after the split, and "split 2,1" runs
  // backwards.
  const char* bad[] = {
      "jump",           "delay",         "delay -1",           "delay 1x",          "read 0",
      "send",           "send hex:abc",  "send hex:zz",        "send raw:ab",       "send hex:0102 split 2",
      "send hex:010203 split 2,1", "send text:a pause", "send text:a speed 3", "buffers 10", "echo now",
  };
  for (const char* line : bad) {
    ParsedFaultScript p = ParseFaultScript(std::string("delay 1\n") + line);
    EXPECT_FALSE(p.script) << line;
    // rfind with position 0 matches only at the start of the text, so this tests the prefix.
    EXPECT_EQ(p.error.rfind("line 2: ", 0), 0u) << line << " -> " << p.error;
  }
}

}  // namespace
