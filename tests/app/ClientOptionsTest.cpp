/*
 * Checks the client's command-line parser, its log filter and the report that judges a run. The
 * parsing tests hand argument lists to ParseClientOptions, which gives either filled options or an
 * error text, and compare values, defaults and messages. The report tests fill a RunReport by
 * hand, through its fields, OnLog and NotePanel, then read ok(), the counters and the text of
 * Summary(). The tests share no state and start no client process.
 */
#include <gtest/gtest.h>

#include "app/ClientOptions.h"
#include "app/RunReport.h"

namespace {

TEST(ClientOptionsTest, ReadsEveryOption) {
  // --fixed-clock has to be in this list because --start-time and --io-wait are refused without
  // it. The seed also shows that a value may begin with a dash: -42 is read as a number, not as
  // the next option.
  ParsedOptions p = ParseClientOptions({"--package", "pkg", "--data", "d", "--profile", "p.json", "--input", "in.txt",
                                        "--frames", "12", "--seconds", "2.5", "--fixed-clock", "--frame-time", "0.05",
                                        "--log-level", "error", "--start-time", "2026-03-04T05:06:07Z", "--io-wait",
                                        "0.5", "--seed", "-42", "--screenshot", "shot.png", "--res-packages",
                                        "http://127.0.0.1:1/compress/list.bytes"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->packageDir, "pkg");
  EXPECT_EQ(p.options->dataDir, "d");
  EXPECT_EQ(p.options->profilePath, "p.json");
  EXPECT_EQ(p.options->inputScript, "in.txt");
  EXPECT_EQ(p.options->screenshotPath, "shot.png");
  EXPECT_EQ(p.options->frames, 12);
  EXPECT_DOUBLE_EQ(p.options->seconds, 2.5);
  EXPECT_TRUE(p.options->fixedClock);
  EXPECT_DOUBLE_EQ(p.options->frameTime, 0.05);
  EXPECT_EQ(p.options->logLevel, ClientLogLevel::Error);
  // 2026-03-04 begins 1772582400 s after 1970; 05:06:07 adds 18367 s, which gives 1772600767 s,
  // held in milliseconds.
  EXPECT_EQ(p.options->startTimeMs, 1772600767000);
  EXPECT_DOUBLE_EQ(p.options->ioWait, 0.5);
  EXPECT_EQ(p.options->seed, -42);
  EXPECT_EQ(p.options->resPackagesUrl, "http://127.0.0.1:1/compress/list.bytes");
}

TEST(ClientOptionsTest, TheFixedClockStartsOnAFixedDateWithoutASeedOfItsOwn) {
  ParsedOptions p = ParseClientOptions({"--package", "a", "--data", "b", "--fixed-clock"});
  ASSERT_TRUE(p.options);
  EXPECT_EQ(p.options->startTimeMs, ClientOptions::kDefaultStartTimeMs);
  EXPECT_DOUBLE_EQ(p.options->ioWait, 5);
  EXPECT_FALSE(p.options->seed);
}

TEST(ClientOptionsTest, StartTimesAreUtcDatesWithAnOptionalTimeOfDay) {
  struct Case {
    const char* text;
    // nullopt marks text that must be refused. It differs from 0, the valid result for 1970-01-01,
    // so zero cannot stand for failure.
    std::optional<std::int64_t> ms;
  };
  // 08:30 adds 30600 s to the date's 1735689600 s, whether a T or a blank separates the two and
  // with or without the Z. The refused rows include a day the month lacks, hour 24, a date before
  // 1970 and missing seconds.
  const Case cases[] = {
      {"2025-01-01", 1735689600000},
      {"2025-01-01T08:30:00Z", 1735720200000},
      {"2025-01-01 08:30:00", 1735720200000},
      {"2025-01-01T08:30:00", 1735720200000},
      {"1970-01-01", 0},
      {"2025-02-30", std::nullopt},
      {"2025-01-01T24:00:00Z", std::nullopt},
      {"1969-12-31", std::nullopt},
      {"2025-1-01", std::nullopt},
      {"2025-01-01T08:30Z", std::nullopt},
      {"2025-01-01T08:30:00+01", std::nullopt},
      {"", std::nullopt},
      {"tomorrow", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseStartTime(c.text), c.ms) << c.text;
}

TEST(ClientOptionsTest, LogLevelDefaultsToWarningAndVerboseMeansInfo) {
  EXPECT_EQ(ParseClientOptions({"--package", "a", "--data", "b"}).options->logLevel, ClientLogLevel::Warning);
  EXPECT_EQ(ParseClientOptions({"--package", "a", "--data", "b", "--verbose"}).options->logLevel,
            ClientLogLevel::Info);
}

TEST(ClientOptionsTest, HelpNeedsNothingElse) {
  ParsedOptions p = ParseClientOptions({"--help"});
  ASSERT_TRUE(p.options);
  EXPECT_TRUE(p.options->help);
  for (const char* word : {"--package", "--data", "--profile", "--frames", "--seconds", "--log-level", "--input"})
    EXPECT_NE(std::string(ClientUsage()).find(word), std::string::npos) << word;
}

TEST(ClientOptionsTest, BadOptionsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    // Only a part of the message: a row passes when the parser's error contains this text, so a
    // bare option name leaves the wording free.
    const char* error;
  };
  // Later rows carry a valid --package and --data so that the option under test is what fails. Bad
  // --start-time and --io-wait values come with --fixed-clock for the same reason, since the last
  // two rows show its absence is an error of its own. The seed 4294967296 is 2 to the power 32,
  // one more than 32 bits can hold.
  const Case cases[] = {
      {{"--data", "d"}, "--package is required"},
      {{"--package", "p"}, "--data is required"},
      {{"--package"}, "--package needs a value"},
      {{"--package", "", "--data", "d"}, "--package needs a value"},
      {{"--package", "p", "--data", "d", "--screenshot"}, "--screenshot needs a file"},
      {{"--package", "p", "--data", "d", "--res-packages", "list.bytes"}, "--res-packages needs the http(s) address"},
      {{"--package", "p", "--data", "d", "--frames", "-1"}, "--frames"},
      {{"--package", "p", "--data", "d", "--frames", "12x"}, "--frames"},
      {{"--package", "p", "--data", "d", "--seconds", "nan"}, "--seconds"},
      {{"--package", "p", "--data", "d", "--frame-time", "0"}, "--frame-time"},
      {{"--package", "p", "--data", "d", "--frame-time", "2"}, "--frame-time"},
      {{"--package", "p", "--data", "d", "--log-level", "debug"}, "--log-level"},
      {{"--package", "p", "--data", "d", "--log-level"}, "--log-level"},
      {{"--package", "p", "--data", "d", "--fast"}, "unknown option '--fast'"},
      {{"--package", "p", "--data", "d", "--fixed-clock", "--start-time", "soon"}, "--start-time needs a UTC date"},
      {{"--package", "p", "--data", "d", "--fixed-clock", "--io-wait", "0"}, "--io-wait"},
      {{"--package", "p", "--data", "d", "--seed", "1.5"}, "--seed"},
      {{"--package", "p", "--data", "d", "--seed", "4294967296"}, "--seed"},
      {{"--package", "p", "--data", "d", "--start-time", "2025-01-01"}, "--start-time needs --fixed-clock"},
      {{"--package", "p", "--data", "d", "--io-wait", "2"}, "--io-wait needs --fixed-clock"},
  };
  for (const Case& c : cases) {
    ParsedOptions p = ParseClientOptions(c.args);
    EXPECT_FALSE(p.options) << c.error;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
  }
}

TEST(ClientOptionsTest, PrintsWhatTheLevelAsks) {
  using engine::LogType;
  struct Case {
    ClientLogLevel level;
    LogType type;
    bool printed;
  };
  // Exceptions pass even at Error, the strictest level here, while plain log lines need Info.
  const Case cases[] = {
      {ClientLogLevel::Error, LogType::Error, true},     {ClientLogLevel::Error, LogType::Exception, true},
      {ClientLogLevel::Error, LogType::Warning, false},  {ClientLogLevel::Error, LogType::Log, false},
      {ClientLogLevel::Warning, LogType::Warning, true}, {ClientLogLevel::Warning, LogType::Log, false},
      {ClientLogLevel::Info, LogType::Log, true},        {ClientLogLevel::Info, LogType::Assert, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShouldPrint(c.level, c.type), c.printed) << static_cast<int>(c.level) << " " << static_cast<int>(c.type);
}

TEST(ClientOptionsTest, OkOnlyWhenMainRanCleanAndStartUpCompleted) {
  RunReport r;
  EXPECT_FALSE(r.ok());
  r.mainRan = true;
  EXPECT_FALSE(r.ok()) << "start-up not complete";
  r.startupComplete = true;
  EXPECT_TRUE(r.ok());
  r.OnLog(engine::LogType::Error, "configuration table Config/map.txt: bad cell");
  EXPECT_TRUE(r.ok()) << "other errors are reported, not fatal";
  // An error from Main fails the run though both flags are still set; the table error above did
  // not. Both are counted, which makes errorCount 2.
  r.OnLog(engine::LogType::Error, "Main: [string \"Main\"]:3: attempt to call a nil value\nstack traceback:");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.errorCount, 2u);
  EXPECT_EQ(r.errors.back(), "Main: [string \"Main\"]:3: attempt to call a nil value") << "first line only";
  EXPECT_NE(r.Summary().find("lua Main: ran with errors"), std::string::npos);
  EXPECT_NE(r.Summary().find("result: failed"), std::string::npos);
}

TEST(ClientOptionsTest, SaysWhyTheRunEndedAndWhatItWaitedFor) {
  using Why = engine::RunEnd::Why;
  struct Case {
    Why why;
    std::vector<std::string> waiting;
    bool startupFailed;
    const char* reason;
    const char* result;
  };
  // startupFailed changes the reason of a quit, not its result: neither quit row has mainRan or
  // startupComplete set, so both fail. Reaching a bound is only incomplete, whereas a stall is a
  // failure.
  const Case cases[] = {
      {Why::Quit, {}, false, "the game quit", "failed"},
      {Why::Quit, {}, true, "the start-up failed", "failed"},
      {Why::FrameBound, {}, false, "the bound of 10 frames was reached", "incomplete"},
      {Why::TimeBound, {"web request GET http://h/a"}, false,
       "the bound of 2.5 s was reached while waiting for web request GET http://h/a", "incomplete"},
      {Why::Stalled, {"web request GET http://h/a", "download http://h/b"}, false,
       "outside work did not complete within the wait for it: web request GET http://h/a, download http://h/b",
       "failed"},
  };
  for (const Case& c : cases) {
    RunReport r;
    // Both bounds are set for every row though a reason names at most one: 10 appears in "the
    // bound of 10 frames" and 2.5 in "the bound of 2.5 s".
    r.frameBound = 10;
    r.secondsBound = 2.5;
    r.end.why = c.why;
    r.end.waitingFor = c.waiting;
    r.startupFailed = c.startupFailed;
    const std::string summary = r.Summary();
    // The line break after the reason is part of the match, so extra text such as an unexpected
    // waiting list fails the row.
    EXPECT_NE(summary.find(std::string("mmoclient: run ended: ") + c.reason + "\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find(std::string("mmoclient: result: ") + c.result), std::string::npos) << summary;
  }
  // A stall fails even a run whose start-up had completed.
  RunReport r;
  r.mainRan = r.startupComplete = true;
  EXPECT_TRUE(r.ok());
  r.end.why = Why::Stalled;
  EXPECT_FALSE(r.ok());
}

TEST(ClientOptionsTest, WarningsAndSampleLinesAreNoErrors) {
  RunReport r;
  // The text resembles an error of Main's, but the log type decides: a warning or a plain line
  // neither sets mainFailed nor raises the count.
  r.OnLog(engine::LogType::Warning, "Main.lua: only a warning");
  r.OnLog(engine::LogType::Log, "Main: the scripts' own line");
  EXPECT_FALSE(r.mainFailed);
  EXPECT_EQ(r.errorCount, 0u);
}

TEST(ClientOptionsTest, KeepsTheFirstErrorsAndCountsTheRest) {
  RunReport r;
  // Twenty errors are kept and all 25 counted, so the summary speaks of 25 - 20 = 5 more. Changing
  // kKeptErrors means changing that text here.
  for (int i = 0; i < 25; ++i) r.OnLog(engine::LogType::Error, "e" + std::to_string(i));
  EXPECT_EQ(r.errors.size(), RunReport::kKeptErrors);
  EXPECT_EQ(r.errorCount, 25u);
  EXPECT_NE(r.Summary().find("... and 5 more"), std::string::npos);
}

TEST(ClientOptionsTest, PanelsInFirstSeenOrderOnce) {
  RunReport r;
  // The second UILoading is dropped and the first keeps its place, so four calls leave three
  // names.
  for (const char* n : {"UILoading", "UIDialog", "UILoading", "VerticalMsg"}) r.NotePanel(n);
  EXPECT_EQ(r.panelsOpened, (std::vector<std::string>{"UILoading", "UIDialog", "VerticalMsg"}));
  EXPECT_NE(r.Summary().find("panels opened: UILoading, UIDialog, VerticalMsg"), std::string::npos);
}

}  // namespace
