#include <gtest/gtest.h>

#include "app/ClientOptions.h"
#include "app/RunReport.h"

namespace {

TEST(ClientOptions, ReadsEveryOption) {
  ParsedOptions p = ParseClientOptions({"--package", "pkg", "--data", "d", "--profile", "p.json", "--input", "in.txt",
                                        "--frames", "12", "--seconds", "2.5", "--fixed-clock", "--frame-time", "0.05",
                                        "--log-level", "error"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->packageDir, "pkg");
  EXPECT_EQ(p.options->dataDir, "d");
  EXPECT_EQ(p.options->profilePath, "p.json");
  EXPECT_EQ(p.options->inputScript, "in.txt");
  EXPECT_EQ(p.options->frames, 12);
  EXPECT_DOUBLE_EQ(p.options->seconds, 2.5);
  EXPECT_TRUE(p.options->fixedClock);
  EXPECT_DOUBLE_EQ(p.options->frameTime, 0.05);
  EXPECT_EQ(p.options->logLevel, ClientLogLevel::Error);
}

TEST(ClientOptions, LogLevelDefaultsToWarningAndVerboseMeansInfo) {
  EXPECT_EQ(ParseClientOptions({"--package", "a", "--data", "b"}).options->logLevel, ClientLogLevel::Warning);
  EXPECT_EQ(ParseClientOptions({"--package", "a", "--data", "b", "--verbose"}).options->logLevel,
            ClientLogLevel::Info);
}

TEST(ClientOptions, HelpNeedsNothingElse) {
  ParsedOptions p = ParseClientOptions({"--help"});
  ASSERT_TRUE(p.options);
  EXPECT_TRUE(p.options->help);
  for (const char* word : {"--package", "--data", "--profile", "--frames", "--seconds", "--log-level", "--input"})
    EXPECT_NE(std::string(ClientUsage()).find(word), std::string::npos) << word;
}

TEST(ClientOptions, BadOptionsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--data", "d"}, "--package is required"},
      {{"--package", "p"}, "--data is required"},
      {{"--package"}, "--package needs a value"},
      {{"--package", "", "--data", "d"}, "--package needs a value"},
      {{"--package", "p", "--data", "d", "--frames", "-1"}, "--frames"},
      {{"--package", "p", "--data", "d", "--frames", "12x"}, "--frames"},
      {{"--package", "p", "--data", "d", "--seconds", "nan"}, "--seconds"},
      {{"--package", "p", "--data", "d", "--frame-time", "0"}, "--frame-time"},
      {{"--package", "p", "--data", "d", "--frame-time", "2"}, "--frame-time"},
      {{"--package", "p", "--data", "d", "--log-level", "debug"}, "--log-level"},
      {{"--package", "p", "--data", "d", "--log-level"}, "--log-level"},
      {{"--package", "p", "--data", "d", "--fast"}, "unknown option '--fast'"},
  };
  for (const Case& c : cases) {
    ParsedOptions p = ParseClientOptions(c.args);
    EXPECT_FALSE(p.options) << c.error;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
  }
}

TEST(ClientLogLevel, PrintsWhatTheLevelAsks) {
  using engine::LogType;
  struct Case {
    ClientLogLevel level;
    LogType type;
    bool printed;
  };
  const Case cases[] = {
      {ClientLogLevel::Error, LogType::Error, true},     {ClientLogLevel::Error, LogType::Exception, true},
      {ClientLogLevel::Error, LogType::Warning, false},  {ClientLogLevel::Error, LogType::Log, false},
      {ClientLogLevel::Warning, LogType::Warning, true}, {ClientLogLevel::Warning, LogType::Log, false},
      {ClientLogLevel::Info, LogType::Log, true},        {ClientLogLevel::Info, LogType::Assert, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShouldPrint(c.level, c.type), c.printed) << static_cast<int>(c.level) << " " << static_cast<int>(c.type);
}

TEST(RunReport, OkOnlyWhenMainRanCleanAndStartUpCompleted) {
  RunReport r;
  EXPECT_FALSE(r.ok());
  r.mainRan = true;
  EXPECT_FALSE(r.ok()) << "start-up not complete";
  r.startupComplete = true;
  EXPECT_TRUE(r.ok());
  r.OnLog(engine::LogType::Error, "configuration table Config/map.txt: bad cell");
  EXPECT_TRUE(r.ok()) << "other errors are reported, not fatal";
  r.OnLog(engine::LogType::Error, "Main: [string \"Main\"]:3: attempt to call a nil value\nstack traceback:");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.errorCount, 2u);
  EXPECT_EQ(r.errors.back(), "Main: [string \"Main\"]:3: attempt to call a nil value") << "first line only";
  EXPECT_NE(r.Summary().find("lua Main: ran with errors"), std::string::npos);
  EXPECT_NE(r.Summary().find("result: failed"), std::string::npos);
}

TEST(RunReport, WarningsAndSampleLinesAreNoErrors) {
  RunReport r;
  r.OnLog(engine::LogType::Warning, "Main.lua: only a warning");
  r.OnLog(engine::LogType::Log, "Main: the scripts' own line");
  EXPECT_FALSE(r.mainFailed);
  EXPECT_EQ(r.errorCount, 0u);
}

TEST(RunReport, KeepsTheFirstErrorsAndCountsTheRest) {
  RunReport r;
  for (int i = 0; i < 25; ++i) r.OnLog(engine::LogType::Error, "e" + std::to_string(i));
  EXPECT_EQ(r.errors.size(), RunReport::kKeptErrors);
  EXPECT_EQ(r.errorCount, 25u);
  EXPECT_NE(r.Summary().find("... and 5 more"), std::string::npos);
}

TEST(RunReport, PanelsInFirstSeenOrderOnce) {
  RunReport r;
  for (const char* n : {"UILoading", "UIDialog", "UILoading", "VerticalMsg"}) r.NotePanel(n);
  EXPECT_EQ(r.panelsOpened, (std::vector<std::string>{"UILoading", "UIDialog", "VerticalMsg"}));
  EXPECT_NE(r.Summary().find("panels opened: UILoading, UIDialog, VerticalMsg"), std::string::npos);
}

}  // namespace
