/*
 * Runs the log reporter against an HTTP server on the loopback interface and checks which texts
 * are posted, with what type and body, and how often. The fixture starts the server, a test then
 * boots an engine and a player and points the reporter at the server, and stepping frames lets the
 * posts go out. The server's handler appends received forms to a list under a mutex, and the test
 * polls that list. The reporter's state is static, so it is reset before and after every test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/web/LoopbackServer.h"

namespace {

struct Form {
  std::string type, text;
};

// The tests change these fields in mid-run: clearing has drops both version lines from a report,
// and a new fix makes an already sent text count as new.
struct Versions : IGameVersions {
  bool has = true;
  std::string app = "1.2.0.0", fix = "1.2.0.3";
  bool HasGameEnter() override { return has; }
  std::string AppVersion() override { return app; }
  std::string FixVersion() override { return fix; }
};

class LogManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    // The handler runs on a server thread while the test reads the list, hence the lock. A missing
    // form field would be recorded as an empty string.
    server.server.Post("/log", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      forms.push_back({req.get_param_value("LogType"), req.get_param_value("LogText")});
      res.set_content("ok", "text/plain");
    });
    server.Start();
    // A server stopped before its loop starts would listen for ever: wait until it runs.
    for (int i = 0; i < 5000 && !server.server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(server.server.is_running());
  }
  // The player was built on the engine, so it goes first.
  void TearDown() override {
    player.reset();
    engine.reset();
    LogManager::ResetForTests();
  }

  // The crash entries must be in the config before the engine is constructed from it. The versions
  // are registered by address, so a later change to the fixture's member shows in the next report.
  void Boot(std::vector<engine::CrashReportEntry> crashes = {}) {
    engine::EngineConfig config;
    config.profile.crashReports = std::move(crashes);
    engine = std::make_unique<engine::Engine>(config);
    player = std::make_unique<engine::Player>(*engine);
    CorePorts::SetGameVersions(&versions);
  }
  // Steps frames until the server has seen n forms (or a generous frame bound passes).
  std::vector<Form> WaitForForms(std::size_t n) {
    // With at least 2 ms a round, the bound is 6 seconds or more. On a timeout the caller gets
    // whatever has arrived, so it must check the size itself.
    for (int i = 0; i < 3000; ++i) {
      {
        // The lock ends with this inner block; held over the step and the sleep, it would keep the
        // handler from adding the form being waited for.
        std::lock_guard lock(mutex);
        if (forms.size() >= n) return forms;
      }
      player->Step(1.0 / 30);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::lock_guard lock(mutex);
    return forms;
  }
  std::string Device() const { return engine::SystemInfo::deviceModel(); }

  web_test::LoopbackServer server;
  std::mutex mutex;
  std::vector<Form> forms;
  Versions versions;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
};

}  // namespace

TEST_F(LogManagerTest, EachComposedErrorIsPostedOnceAndAgainAfterAFixVersionChange) {
  Boot();
  LogManager::LogUrl = server.Url("/log");
  LogManager::Start(false);
  LogManager::LogError("x");
  LogManager::LogError("x");
  // The count rises inside LogError, before a frame is stepped or the server has answered.
  EXPECT_EQ(LogManager::PostedCount(), 1);
  auto got = WaitForForms(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, "1");
  EXPECT_EQ(got[0].text, "x\r\nAppVersion:1.2.0.0\r\nFixVersion:1.2.0.3\r\n" + Device());

  versions.fix = "1.2.0.4";
  LogManager::LogError("x");
  LogManager::LogError("x");
  EXPECT_EQ(LogManager::PostedCount(), 2);
  got = WaitForForms(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].text, "x\r\nAppVersion:1.2.0.0\r\nFixVersion:1.2.0.4\r\n" + Device());
}

TEST_F(LogManagerTest, WithoutTheStartUpObjectOnlyTheDeviceFollows) {
  Boot();
  versions.has = false;
  LogManager::LogUrl = server.Url("/log");
  LogManager::Start(false);
  LogManager::LogError("plain \xE4\xB8\xAD");
  auto got = WaitForForms(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "plain \xE4\xB8\xAD\r\n" + Device());
}

TEST_F(LogManagerTest, NormalAndWarningLinesAndEmptyTextsAreNeverPosted) {
  Boot();
  LogManager::LogUrl = server.Url("/log");
  LogManager::Start(false);
  LogManager::Log("hello");
  LogManager::LogWarning("careful");
  // Passing true as the third argument does not get these types posted either.
  LogManager::Log("direct", LogManager::LogType::Normal, true);
  LogManager::Log("direct", LogManager::LogType::Warning, true);
  LogManager::Log("", LogManager::LogType::Error, true);
  LogManager::Log("", LogManager::LogType::Crash, true);
  EXPECT_EQ(LogManager::PostedCount(), 0);
  EXPECT_TRUE(LogManager::ErrorData().empty());
}

TEST_F(LogManagerTest, AnErrorMetBeforeTheUrlIsNeverSent) {
  Boot();
  LogManager::Start(false);
  LogManager::LogError("early");
  EXPECT_EQ(LogManager::PostedCount(), 0);
  LogManager::LogUrl = server.Url("/log");
  // The first call marked the text as handled although there was no URL to post to, so this one is
  // a repeat and the count stays 0.
  LogManager::LogError("early");
  EXPECT_EQ(LogManager::PostedCount(), 0);
  LogManager::LogError("later");
  EXPECT_EQ(LogManager::PostedCount(), 1);
  auto got = WaitForForms(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text.rfind("later", 0), 0u);
}

TEST_F(LogManagerTest, ThePreviousRunsCrashIsSentAtStartAndCrashesAreNeverDeduplicated) {
  Boot({{"2024-01-01", "segfault in render"}});
  LogManager::LogUrl = server.Url("/log");
  LogManager::Start(false);
  EXPECT_EQ(LogManager::deviceName, Device());
  auto got = WaitForForms(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, "2");
  // The crash text and the word "Crash" are joined with no separator, and the entry's first field
  // does not appear in the body.
  EXPECT_EQ(got[0].text, "segfault in renderCrash\r\nAppVersion:1.2.0.0\r\nFixVersion:1.2.0.3\r\n" + Device());

  LogManager::LogCrash("same");
  LogManager::LogCrash("same");
  // One post from the start plus two for the identical texts.
  EXPECT_EQ(LogManager::PostedCount(), 3);
  EXPECT_EQ(WaitForForms(3).size(), 3u);
}

TEST_F(LogManagerTest, EngineExceptionsBecomeErrorReportsAndOtherEngineLinesDoNot) {
  Boot();
  LogManager::LogUrl = server.Url("/log");
  LogManager::Start(false);
  LogManager::Start(false);  // a second start does not hook twice
  engine::LogMessage(engine::LogType::Error, "engine error line");
  engine::LogMessage(engine::LogType::Warning, "engine warning line");
  EXPECT_EQ(LogManager::PostedCount(), 0);
  engine::LogMessage(engine::LogType::Exception, "boom", "at Render()");
  EXPECT_EQ(LogManager::PostedCount(), 1);
  auto got = WaitForForms(1);
  ASSERT_EQ(got.size(), 1u);
  // Message and stack trace are joined by a comma; rfind with position 0 tests for a prefix.
  EXPECT_EQ(got[0].text.rfind("boom,at Render()\r\nAppVersion:", 0), 0u);
}

TEST_F(LogManagerTest, TheSetOfHandledTextsIsBounded) {
  Boot();
  LogManager::LogUrl = server.Url("/log");
  auto& handled = LogManager::ErrorData();
  // The reference leads to the reporter's own set, so these inserts fill it directly. The loop
  // watches the size, not i, and so stops exactly at the limit.
  for (std::size_t i = 0; handled.size() < LogManager::kMaxErrorTexts; ++i) handled.insert("filler " + std::to_string(i));
  LogManager::LogError("one too many");
  EXPECT_EQ(LogManager::PostedCount(), 0);
  EXPECT_EQ(handled.size(), LogManager::kMaxErrorTexts);
}
