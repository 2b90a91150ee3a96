// The run report on the client's real first scene, in this process: a package folder without a
// local configuration stops the start-up, and the report names the reason.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/FirstScene.h"
#include "app/RunReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/java/AndroidFakes.h"
#include "engine/java/JavaEnvironment.h"
#include "engine/sdk/VoiceSdk.h"
#include "startup/GameEnter.h"

namespace fs = std::filesystem;

namespace {

// Exercises the run report from two sides. The fixture starts the real first scene over an empty
// package folder, steps frames until the start-up fails, and reads the reason after FinishReport
// has gathered the end state. The summary tests mostly skip the scene: they set report fields or
// feed its Note and OnLog methods by hand, then look for exact lines in Summary and check the ok
// verdict. Searching for fragments lets unrelated lines change without breaking these tests, but
// the wording, plurals and line order inside a fragment are fixed.
class RunReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("mm_runreport_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "package");
    fs::create_directories(dir / "data");
    engine::EngineConfig config;
    // Both folders exist but stay empty. The missing GameConfig.txt is what drives the fixture's
    // tests into the start-up failure, so adding one here would change what they test.
    ConfigureFolders(config.profile, (dir / "package").string(), (dir / "data").string());
    engine = std::make_unique<engine::Engine>(config);
    player = std::make_unique<engine::Player>(*engine);
  }
  void TearDown() override {
    // The player was built on a reference to the engine, so it goes first; the folders are removed
    // once neither is left to use them.
    player.reset();
    engine.reset();
    fs::remove_all(dir);
  }

  void Step() {
    // Game time moves by a thirtieth of a second while about a millisecond of real time passes,
    // which keeps long runs quick yet gives other threads a chance to work.
    player->Step(1.0 / 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  RunReport report;
};

TEST_F(RunReportTest, ABoundedRunEndsOnceTheStartUpHasFailedAndNamesTheReason) {
  // True asks for a bounded run, which ends by itself after a failed start-up; the next test
  // passes false and expects the run to stay up.
  BuildFirstScene(report, true);
  // The package is read on a transfer thread: frames leave it time, as a real run does.
  int framesAfterFailure = 0;
  // The limit of 3000 steps is 100 seconds of game time and at least 3 seconds of sleeping, so a
  // start-up that hangs fails the test instead of blocking it.
  for (int i = 0; i < 3000 && player->IsRunning(); ++i) {
    const GameEnter* enter = GameEnter::Instance.get();
    // Counted before the step, so a frame adds one when the failure was already visible as it
    // began. A run that ends in the same step that sets the flag leaves the count at 0.
    if (enter && enter->startupFailed) ++framesAfterFailure;
    Step();
  }
  EXPECT_FALSE(player->IsRunning());
  EXPECT_LE(framesAfterFailure, 1);  // it ends in the frame the failure is seen
  // Fills in the outcome, such as startupFailed and its reason, from the live scene. It therefore
  // runs before TearDown destroys the engine.
  FinishReport(report);
  EXPECT_TRUE(report.startupFailed);
  EXPECT_NE(report.startupFailReason.find("GameConfig.txt"), std::string::npos) << report.startupFailReason;
  EXPECT_FALSE(report.ok());
  const std::string summary = report.Summary();
  // The line break straight after the reason proves that the reason is printed whole and that
  // nothing else follows it on the line.
  EXPECT_NE(summary.find("mmoclient: start-up: failed: " + report.startupFailReason + "\n"), std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("start-up: not complete"), std::string::npos) << summary;
  EXPECT_NE(summary.find("mmoclient: result: failed"), std::string::npos) << summary;
}

TEST_F(RunReportTest, AnUnboundedRunKeepsTheFatalDialogUpAndStillReportsTheReason) {
  BuildFirstScene(report, false);
  // The instance is tested before it is read, because the first frames may run before GameEnter
  // exists.
  for (int i = 0; i < 3000 && !(GameEnter::Instance.get() && GameEnter::Instance->startupFailed); ++i) Step();
  ASSERT_TRUE(GameEnter::Instance.get() && GameEnter::Instance->startupFailed);
  // Ten further frames give a wrongly bounded run time to stop before the next check looks.
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_TRUE(player->IsRunning());
  FinishReport(report);
  EXPECT_TRUE(report.startupFailed);
  EXPECT_NE(report.Summary().find("start-up: failed: GameConfig.txt"), std::string::npos) << report.Summary();
}

TEST(RunReportTestSummary, NamesTheJavaCallLogAndTheVoiceSdk) {
  // An engine without a player or a scene is enough here: the Java call log and the voice state
  // are read from it directly.
  engine::Engine engine;
  RunReport report;
  FinishReport(report);
  EXPECT_NE(report.Summary().find("mmoclient: java calls: 0\nmmoclient: voice: not initialised\n"), std::string::npos)
      << report.Summary();

  engine::JavaClass app(engine::android::kAppClass);
  // Twenty-five calls overrun the list of single calls: 20 are printed and the remaining 5 become
  // "... and 5 more". The count by class and member still shows the full 25.
  for (int i = 0; i < 25; ++i) app.CallStatic<std::string>("getTotalRAM");
  engine::voice::VoiceSdk::Get().Init("1400000000", "role");
  FinishReport(report);
  const std::string summary = report.Summary();
  EXPECT_NE(summary.find("mmoclient: java calls: 25\nmmoclient:   com.jx9.SDK.getTotalRAM()\n"), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("mmoclient:   ... and 5 more\nmmoclient: voice: initialised\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("mmoclient: java calls by class and member:\nmmoclient:   com.jx9.SDK.getTotalRAM: 25\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("mmoclient: java object messages delivered: 0\nmmoclient: idle dimming: never dimmed\n"
                         "mmoclient: shared pictures: none\n"),
            std::string::npos)
      << summary;
  // Plain fields are set by hand from here on, so the wording is checked without a real idle
  // period. Two dims give "2 times" and one wake gives "once".
  report.dims = 2;
  report.wakes = 1;
  report.dimmedFrom = 204;
  report.dimmedTo = 48;
  EXPECT_NE(report.Summary().find("mmoclient: idle dimming: dimmed 2 times (brightness 204 to 48), woken once\n"),
            std::string::npos)
      << report.Summary();
}

TEST(RunReportTestSummary, RoleLoadsShowOnlyOnceARoleStartedAndCountTheirTicks) {
  RunReport report;
  EXPECT_EQ(report.Summary().find("role loads"), std::string::npos);
  report.rolesStarted = 3;
  // One entry per tick that started roles: 2 and 1 add up to the 3 in rolesStarted and print as "2
  // + 1 over two ticks".
  report.roleStartsPerTick = {2, 1};
  report.rolePathsTakenBack = 1;
  EXPECT_NE(report.Summary().find("mmoclient: role loads: 3 roles, started 2 + 1 over two ticks, 1 path kept in cache\n"),
            std::string::npos)
      << report.Summary();
  report.rolesStarted = 1;
  report.roleStartsPerTick = {1};
  // Zero takes the plural, "0 paths", while the single path above reads "1 path".
  report.rolePathsTakenBack = 0;
  EXPECT_NE(report.Summary().find("mmoclient: role loads: 1 role, started 1 over one tick, 0 paths kept in cache\n"),
            std::string::npos)
      << report.Summary();
}

TEST(RunReportTestSummary, TheMainPlayerLineShowsOnlyWithAMainPlayer) {
  RunReport report;
  EXPECT_EQ(report.Summary().find("main player"), std::string::npos);
  report.mainPlayerState = "Finish";
  report.mainPlayerParts = 3;
  // Parts and ticks choose their plural separately: 3 gives "parts" and 1 gives "tick" in the same
  // line.
  report.mainPlayerTicks = 1;
  EXPECT_NE(report.Summary().find("mmoclient: main player: load state Finish, 3 parts bound, 1 visibility tick run\n"),
            std::string::npos)
      << report.Summary();
}

TEST(RunReportTestSummary, AStartUpWithoutFailureSaysWhetherItCompleted) {
  RunReport report;
  EXPECT_NE(report.Summary().find("mmoclient: start-up: not complete\n"), std::string::npos);
  report.startupComplete = true;
  EXPECT_NE(report.Summary().find("mmoclient: start-up: complete (GameMain runs)\n"), std::string::npos);
}

TEST(RunReportTestSummary, RepeatsTheSampleWorldsServerClockLinesTheLatestOfEach) {
  RunReport report;
  // This line is replaced by the later "plain" one, since a new line of the same kind takes the
  // place of the old. It must differ from its successor for the test to notice.
  report.OnLog(engine::LogType::Log, "[sample] server clock: chat line \"old\"");
  // The text after the line break stands for a stack trace and must not reach the summary; the
  // expected fragment goes straight on to the date line.
  report.OnLog(engine::LogType::Log, "[sample] server clock: duration 1D01H01M01S\nstack");
  report.OnLog(engine::LogType::Log, "[sample] server clock: server-local date 2026-12-27");
  report.OnLog(engine::LogType::Log, "[sample] server clock: chat line \"plain\"");
  // Arrives last but as a warning, so it must not displace the "plain" line; the report takes
  // these lines from ordinary log messages.
  report.OnLog(engine::LogType::Warning, "[sample] server clock: chat line \"a warning\"");
  EXPECT_NE(report.Summary().find("mmoclient: server clock: duration 1D01H01M01S\n"
                                  "mmoclient: server clock: server-local date 2026-12-27\n"
                                  "mmoclient: server clock: chat line \"plain\"\n"),
            std::string::npos)
      << report.Summary();
  EXPECT_EQ(RunReport().Summary().find("server clock"), std::string::npos) << "nothing when the sample said nothing";
}

TEST(RunReportTestSummary, APatchRunIsReportedFromTheFramesItWasSeenInAndFailsTheRunUnlessApplied) {
  // A run that reached its start-up's end in every other way.
  auto started = [] {
    RunReport r;
    r.mainRan = r.startupComplete = true;
    // Reaching the time bound counts as a good end for a completed start-up, so in the cases below
    // it is the patch alone that decides ok().
    r.end.why = engine::RunEnd::Why::TimeBound;
    return r;
  };
  RunReport none = started();
  // The arguments are the target version, the current resource version, the packages finished so
  // far and the current download size. An empty target means that no patch was offered, which does
  // not fail the run.
  none.NotePatchRun("", "1.0.0.2", 0, 0);
  EXPECT_TRUE(none.ok());
  EXPECT_NE(none.Summary().find("mmoclient: patch: none offered, resources at 1.0.0.2\n"), std::string::npos)
      << none.Summary();

  // Frames: before the run, the run under way, its package finished (the size of the one
  // downloaded last is current then), then later frames that must not count it again.
  RunReport applied = started();
  applied.NotePatchRun("", "1.0.0.1", 0, 0);
  applied.NotePatchRun("1.0.0.2", "1.0.0.1", 0, 300);
  // The finished count rises from 0 to 1 here, so 556 is added to the total. The 300 of the frame
  // before belonged to an unfinished package and is not counted.
  applied.NotePatchRun("1.0.0.2", "1.0.0.2", 1, 556);
  // The count stays at 1, so the total stays at 556 instead of growing to 1112.
  applied.NotePatchRun("1.0.0.2", "1.0.0.2", 1, 556);
  applied.OnLog(engine::LogType::Log, "[sample] patch note: the patched note\nstack");
  EXPECT_FALSE(applied.ok()) << "not applied before the scripts were built again";
  applied.patch.reloaded = true;
  EXPECT_TRUE(applied.ok());
  const std::string summary = applied.Summary();
  // The left version is the one seen before the patch changed it, kept although later frames
  // already report 1.0.0.2.
  EXPECT_NE(summary.find("mmoclient: patch: 1.0.0.1 \u2192 1.0.0.2, 1 package, 556 bytes, reloaded\n"
                         "mmoclient: patch note: the patched note\n"),
            std::string::npos)
      << summary;

  RunReport stuck = started();
  stuck.NotePatchRun("1.0.0.3", "1.0.0.1", 0, 0);
  stuck.NotePatchRun("1.0.0.3", "1.0.0.2", 1, 40);
  EXPECT_FALSE(stuck.ok());
  EXPECT_FALSE(stuck.incomplete()) << "a patch that was not applied is a failure, not a bound";
  EXPECT_NE(stuck.Summary().find("mmoclient: patch: 1.0.0.1 \u2192 1.0.0.3, 1 package, 40 bytes, not applied "
                                 "(resources at 1.0.0.2)\n"),
            std::string::npos)
      << stuck.Summary();
  EXPECT_NE(stuck.Summary().find("mmoclient: result: failed\n"), std::string::npos);
}

TEST(RunReportTestSummary, AMiniInstallEndsWellAtItsRestartDialogAndOnlyThere) {
  RunReport r;
  r.mini.listed = r.mini.ran = true;
  r.mini.packages = 2;
  r.mini.bytes = 1087;
  r.end.why = engine::RunEnd::Why::Quit;
  // Listed and ran are set but done is not, so quitting here is still a failure.
  EXPECT_FALSE(r.ok()) << "quit before the install was complete";
  r.mini.done = true;
  EXPECT_TRUE(r.ok()) << "the restart it asked for, before the start-up completed";
  EXPECT_NE(r.Summary().find("mmoclient: mini client: 2 packages, 1087 bytes, installed, restart asked\n"),
            std::string::npos)
      << r.Summary();
  // Nothing but the reason for ending changes, which shows that a finished install passes through
  // Quit and not through a time bound.
  r.end.why = engine::RunEnd::Why::TimeBound;
  EXPECT_FALSE(r.ok()) << "a bound is no restart";
}

TEST(RunReportTestSummary, TheMiniClientPanelLineShowsItsProgressWaitPanelAndShowcase) {
  RunReport r;
  EXPECT_EQ(r.Summary().find("mini client panel"), std::string::npos) << "no line without the panel";
  // A reference into the report, so the changes made through p below show up in the next Summary
  // of r.
  RunReport::MiniClient::Panel& p = r.mini.panel;
  p.shown = true;
  p.progress = "Downloading 0.4 MB of 1.0 MB";
  p.slider = 0.4f;
  p.professions = 8;
  p.selected = 1;
  EXPECT_NE(r.Summary().find("mmoclient: mini client panel: \"Downloading 0.4 MB of 1.0 MB\", slider 0.40, unpack wait "
                             "panel not opened, showcase 8 professions, profession 1 shows no picture\n"),
            std::string::npos)
      << r.Summary();
  // The wait panel has three wordings: not opened, open, and opened and closed. Setting the two
  // flags one after the other walks through them.
  p.waitOpened = true;
  p.picture = "q_body_1";
  EXPECT_NE(r.Summary().find("unpack wait panel open, showcase 8 professions, profession 1 shows q_body_1\n"),
            std::string::npos)
      << r.Summary();
  p.waitClosed = true;
  EXPECT_NE(r.Summary().find("unpack wait panel opened and closed,"), std::string::npos) << r.Summary();
}

}  // namespace

TEST(RunReportTestSummary, SoundsCountEachVoiceOnceAndTimeTheLongest) {
  RunReport report;
  using V = engine::AudioVoiceInfo;
  const double dt = 0.05;
  // Voice 1 begins in frame 1 and is gone in frame 3; voice 2 begins in frame 2 and is still
  // heard when the run ends after frame 6.
  const std::vector<std::vector<V>> frames = {{V{.id = 1}}, {V{.id = 1}, V{.id = 2}}, {V{.id = 2}},
                                              {V{.id = 2}}, {V{.id = 2}}, {V{.id = 2}}};
  // Frame i ends at (i + 1) * dt, and dt is passed too so that a voice can be timed from the start
  // of its first frame. Voice 2 first shows at 0.10 and so begins at 0.05.
  for (std::size_t i = 0; i < frames.size(); ++i) report.NoteVoices(frames[i], dt * static_cast<double>(i + 1), dt);
  // Voice 2 has not gone silent, so its length is settled here: 0.30 - 0.05 = 0.25 s, against 0.10
  // s for voice 1.
  report.EndSounds(dt * 6);
  EXPECT_EQ(report.soundsPlayed, 2);
  // A tolerance is needed because 0.05 and its multiples have no exact binary form.
  EXPECT_NEAR(report.longestSound, 5 * dt, 1e-9);
  EXPECT_NE(report.Summary().find("mmoclient: sounds: 2 played, longest 0.25 s\n"), std::string::npos)
      << report.Summary();
}
