/*
 * Drives the fake voice engine through rooms, recording, transfers, speech to text, playback and
 * timers, and checks return codes, notifications and written files. A call returns a code at once,
 * while its outcome arrives as a notification from Poll; with latencyPolls at 2 that is the second
 * poll after the call. Stepping the Player moves the clock and polling delivers the results, so
 * the fixture's Frame does both in that order. Each fixture test works in a temporary directory of
 * its own. The last test goes through VoiceSdk and leaves the polling to a game object.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/sdk/FakeVoiceEngine.h"
#include "engine/sdk/VoiceSdk.h"

using namespace engine;
using namespace engine::voice;
namespace fs = std::filesystem;

namespace {

// Secrets of the tests' own; a real run takes them from its settings.
const std::string kAppId = "1400123456";
// The same id as kAppId, as a number: Init takes the text and GenAuthBuffer the number. Keep the
// two equal.
const uint32_t kAppIdNumber = 1400123456;
const std::string kKey = "Qw3rTy7uIoP4sDfG";

// Binary mode keeps the bytes as they are, so two clips can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FakeVoiceEngineTest : public ::testing::Test {
 protected:
  // Static because it runs in the initialiser of engine, the first member, before the other
  // members exist.
  static EngineConfig Config() {
    EngineConfig cfg;
    // The test's name and the process id keep tests that run in parallel processes out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() /
                         ("mm_voice_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    // Clears what a run with the same process id may have left behind if it ended before TearDown.
    fs::remove_all(dir);
    fs::create_directories(dir / "persistent" / "records");
    fs::create_directories(dir / "persistent" / "downloads");
    fs::create_directories(dir / "cache");
    // Lies outside both folders handed to the fake, as a target for paths it must refuse.
    fs::create_directories(dir / "elsewhere");
    cfg.profile.persistentDataPath = (dir / "persistent").string();
    cfg.profile.temporaryCachePath = (dir / "cache").string();
    cfg.profile.voice.latencyPolls = 2;
    // One id and one text only: the first upload gets F-1 and later uploads go past the end of the
    // list.
    cfg.profile.voice.fileIds = {"F-1"};
    cfg.profile.voice.recognisedTexts = {"see you at the gate"};
    return cfg;
  }
  void SetUp() override {
    logs.clear();
    engine.logMessageReceived += [this](const std::string& m, const std::string&, LogType) { logs += m + "\n"; };
    // Works the directory back out from the profile, since the static Config cannot store it in
    // the fixture.
    dir = fs::path(engine.profile.persistentDataPath).parent_path();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Init and the message authentication, as the voice manager does it.
  void Ready() {
    // A failed ASSERT in a helper leaves only the helper; the calling test carries on.
    ASSERT_EQ(fake.Init(kAppId, "role-7"), kOk);
    // A buffer for messages names no room, hence nullopt; one for EnterRoom names the room it is
    // made for.
    ASSERT_EQ(fake.ApplyMessageAuthBuffer(fake.GenAuthBuffer(kAppIdNumber, std::nullopt, "role-7", kKey)), kOk);
  }
  // One frame of `dt` and a poll, as a polling object gives it.
  void Frame(double dt = 1.0 / 30) {
    // The step comes first so that the poll sees the new time, on which recording, playback and
    // timers depend.
    player.Step(dt);
    fake.Poll();
  }
  std::string Records(const std::string& name) { return (fs::path(engine.profile.persistentDataPath) / "records" / name).string(); }
  std::string Downloads(const std::string& name) {
    return (fs::path(engine.profile.persistentDataPath) / "downloads" / name).string();
  }

  // The order of these members matters: player and fake are built from engine, so it must come
  // before them, and it is destroyed after them.
  Engine engine{Config()};
  Player player{engine};
  FakeVoiceEngine fake{engine.profile.voice, {engine.profile.persistentDataPath, engine.profile.temporaryCachePath}};
  fs::path dir;
  std::string logs;
};

TEST_F(FakeVoiceEngineTest, EnteringARoomIsReportedInTheSecondPollOnly) {
  ASSERT_EQ(fake.Init(kAppId, "role-7"), kOk);
  std::vector<std::pair<int, long>> entered;  // (code, poll)
  // Set by hand before each poll, so a recorded pair tells which poll delivered the notification.
  long poll = 0;
  fake.notifications().roomEntered += [&](int code, const std::string&) { entered.emplace_back(code, poll); };
  ASSERT_EQ(fake.EnterRoom("team-1", 1, fake.GenAuthBuffer(kAppIdNumber, std::string("team-1"), "role-7", kKey)), kOk);
  player.RunFrames(5, 0.1);  // frames alone deliver nothing
  EXPECT_TRUE(entered.empty());
  EXPECT_FALSE(fake.IsRoomEntered());
  poll = 1;
  fake.Poll();
  EXPECT_TRUE(entered.empty());
  poll = 2;
  fake.Poll();
  EXPECT_EQ(entered, (std::vector<std::pair<int, long>>{{0, 2}}));
  EXPECT_TRUE(fake.IsRoomEntered());
  EXPECT_EQ(fake.state().room, "team-1");

  // Leaving, then a buffer made for another room: refused in the notification.
  std::vector<int> exits;
  fake.notifications().roomExited += [&] { exits.push_back(1); };
  EXPECT_EQ(fake.ExitRoom(), kOk);
  // The call itself returns kOk although the buffer was made for team-1. The mismatch shows only
  // in the notification, as kErrorAuthentication.
  EXPECT_EQ(fake.EnterRoom("team-2", 1, fake.GenAuthBuffer(kAppIdNumber, std::string("team-1"), "role-7", kKey)), kOk);
  fake.Poll();
  fake.Poll();
  EXPECT_EQ(exits.size(), 1u);
  EXPECT_EQ(entered.back().first, kErrorAuthentication);
  EXPECT_FALSE(fake.IsRoomEntered());
  EXPECT_EQ(fake.ExitRoom(), kErrorState) << "not in a room";
}

TEST_F(FakeVoiceEngineTest, RecordUploadDownloadAndSpeechToText) {
  Ready();
  std::vector<std::string> events;
  std::string uploadedId;
  fake.notifications().recordDone += [&](int code, const std::string& path) {
    events.push_back("record " + std::to_string(code) + " " + fs::path(path).filename().string());
  };
  fake.notifications().uploadDone += [&](int code, const std::string&, const std::string& id) {
    events.push_back("upload " + std::to_string(code) + " " + id);
    uploadedId = id;
  };
  fake.notifications().downloadDone += [&](int code, const std::string&, const std::string& id) {
    events.push_back("download " + std::to_string(code) + " " + id);
  };
  fake.notifications().speechToTextDone += [&](int code, const std::string& id, const std::string& text) {
    events.push_back("text " + std::to_string(code) + " " + id + " " + text);
  };

  const std::string clip = Records("u1.silk");
  ASSERT_EQ(fake.StartRecording(clip), kOk);
  EXPECT_EQ(fake.StartRecording(clip), kErrorState) << "one recording at a time";
  // 15 steps of 0.1 s make the 1500 ms that the clip's duration is checked against.
  for (int i = 0; i < 15; ++i) Frame(0.1);  // 1.5 s
  ASSERT_EQ(fake.StopRecording(), kOk);
  // Stopping only queues the result: the file is not there yet, and appears by the time recordDone
  // has been delivered.
  EXPECT_FALSE(fs::exists(clip));
  Frame();
  Frame();
  ASSERT_EQ(events, std::vector<std::string>{"record 0 u1.silk"});
  ASSERT_TRUE(fs::exists(clip));
  EXPECT_EQ(fake.GetVoiceFileDuration(clip), 1500);

  ASSERT_EQ(fake.UploadRecordedFile(clip), kOk);
  Frame();
  Frame();
  EXPECT_EQ(uploadedId, "F-1");
  const std::string local = Downloads("F-1.silk");
  ASSERT_EQ(fake.DownloadRecordedFile(uploadedId, local), kOk);
  // Requested while the download is still pending; both results arrive within the same two frames,
  // in the order of the calls.
  ASSERT_EQ(fake.SpeechToText(uploadedId, "cmn-Hant-TW"), kOk);
  Frame();
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"record 0 u1.silk", "upload 0 F-1", "download 0 F-1",
                                              "text 0 F-1 see you at the gate"}));
  EXPECT_EQ(ReadText(local), ReadText(clip)) << "the downloaded clip is the uploaded one";

  // Ids past the script's list are made up; an id not uploaded here downloads the scripted length.
  ASSERT_EQ(fake.UploadRecordedFile(clip), kOk);
  ASSERT_EQ(fake.DownloadRecordedFile("someone-else", Downloads("other.silk")), kOk);
  Frame();
  Frame();
  EXPECT_EQ(uploadedId, "voice-file-2");
  EXPECT_EQ(fake.GetVoiceFileDuration(Downloads("other.silk")), 3000);

  // Playback ends with "play done" once the clip's 1.5 s have passed; a stopped one reports nothing.
  std::vector<int> played;
  fake.notifications().playDone += [&](int code, const std::string&) { played.push_back(code); };
  ASSERT_EQ(fake.PlayRecordedFile(local), kOk);
  EXPECT_TRUE(fake.state().playing);
  for (int i = 0; i < 14; ++i) Frame(0.1);
  EXPECT_TRUE(played.empty()) << "1.4 s into a 1.5 s clip";
  Frame(0.1);
  EXPECT_EQ(played, std::vector<int>{0});
  ASSERT_EQ(fake.PlayRecordedFile(local), kOk);
  EXPECT_EQ(fake.StopPlayFile(), kOk);
  // A stop that reported something would do so within two polls, so the list must still hold the
  // single entry from the first playback.
  Frame();
  Frame();
  EXPECT_EQ(played, std::vector<int>{0});
  EXPECT_EQ(fake.PlayRecordedFile(Downloads("missing.silk")), kErrorFile);
}

TEST_F(FakeVoiceEngineTest, ScriptedFailuresAndTheMessageLimit) {
  Ready();
  // Scripted codes replace the outcome of a step. This one arrives in the recordDone notification,
  // while StartRecording and StopRecording still return kOk.
  fake.script().codes.record = kErrorRecordTooShort;
  fake.script().codes.upload = 7;
  std::vector<std::string> events;
  fake.notifications().recordDone += [&](int code, const std::string&) { events.push_back("record " + std::to_string(code)); };
  fake.notifications().uploadDone += [&](int code, const std::string&, const std::string& id) {
    events.push_back("upload " + std::to_string(code) + " '" + id + "'");
  };
  ASSERT_EQ(fake.StartRecording(Records("short.silk")), kOk);
  ASSERT_EQ(fake.StopRecording(), kOk);
  EXPECT_EQ(fake.UploadRecordedFile(Records("short.silk")), kErrorFile) << "nothing was written";
  Frame();
  Frame();
  // 4103 is the scripted kErrorRecordTooShort and 1006 is kErrorFile. The refused upload is
  // notified as well as returned, with an empty id.
  EXPECT_EQ(events, (std::vector<std::string>{"record 4103", "upload 1006 ''"}));
  EXPECT_FALSE(fs::exists(Records("short.silk")));
  fake.script().codes.record = kOk;
  ASSERT_EQ(fake.StartRecording(Records("kept.silk")), kOk);
  ASSERT_EQ(fake.StopRecording(), kOk);
  Frame();
  Frame();
  // A scripted upload failure shows up twice: as the return value here and, two polls later, in
  // the notification.
  EXPECT_EQ(fake.UploadRecordedFile(Records("kept.silk")), 7);
  Frame();
  Frame();
  EXPECT_EQ(events.back(), "upload 7 ''");

  // A recording stops by itself at the longest message.
  fake.script().codes = {};
  ASSERT_EQ(fake.SetMaxMessageLength(500), kOk);
  ASSERT_EQ(fake.StartRecording(Records("long.silk")), kOk);
  // The 500 ms limit is reached around the fifth frame of 0.1 s; the remaining frames give the
  // notification its two polls.
  for (int i = 0; i < 8; ++i) Frame(0.1);
  EXPECT_FALSE(fake.state().recording);
  EXPECT_EQ(events.back(), "record 0");
  EXPECT_EQ(fake.GetVoiceFileDuration(Records("long.silk")), 500);
  // The recording has already ended by itself, so there is nothing to stop.
  EXPECT_EQ(fake.StopRecording(), kErrorState);

  // Unlike codes.record, this one makes the start itself fail, so no recording begins.
  fake.script().codes.startRecording = 42;
  EXPECT_EQ(fake.StartRecording(Records("refused.silk")), 42);
  EXPECT_FALSE(fake.state().recording);
}

TEST_F(FakeVoiceEngineTest, FilesAreWrittenOnlyInsideTheWritableAndCacheFolders) {
  Ready();
  std::vector<std::pair<int, std::string>> downloads;
  fake.notifications().downloadDone += [&](int code, const std::string& path, const std::string&) {
    downloads.emplace_back(code, path);
  };
  // The first of three ways out of the folders: a plain absolute path, then one that climbs out
  // with "..", then one through a symbolic link inside the persistent folder.
  const fs::path elsewhere = dir / "elsewhere" / "x.silk";
  const std::string escape = engine.profile.persistentDataPath + "/../elsewhere/y.silk";
  fs::create_directory_symlink(dir / "elsewhere", fs::path(engine.profile.persistentDataPath) / "link");
  const std::string throughLink = engine.profile.persistentDataPath + "/link/z.silk";
  // Besides the three ways out, an empty path, the folder itself and a relative path are refused
  // too.
  for (const std::string& path : {elsewhere.string(), escape, throughLink, std::string(""),
                                  engine.profile.persistentDataPath, std::string("relative.silk")})
    EXPECT_EQ(fake.StartRecording(path), kErrorPath) << path;
  // A refused download is also notified with kErrorPath, which is why two entries are expected
  // below.
  EXPECT_EQ(fake.DownloadRecordedFile("F", escape), kErrorPath);
  EXPECT_EQ(fake.DownloadRecordedFile("F", (fs::path(engine.profile.temporaryCachePath) / "c.silk").string()), kOk);
  Frame();
  Frame();
  EXPECT_EQ(downloads, (std::vector<std::pair<int, std::string>>{
                           {kErrorPath, escape}, {kOk, (fs::path(engine.profile.temporaryCachePath) / "c.silk").string()}}));
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "y.silk"));
  // Covers x, y and z together, whichever route a write might have taken.
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  EXPECT_TRUE(fs::exists(fs::path(engine.profile.temporaryCachePath) / "c.silk"));
}

TEST_F(FakeVoiceEngineTest, ARepeatingTimerRunsOnUnscaledTimeInsidePolls) {
  int fired = 0;
  ASSERT_EQ(fake.StartTimer(621511, 0.1, [&] { ++fired; }), kOk);
  engine.time.timeScale = 0;  // game time stands still; the timer does not care
  // 3 frames of 0.05 s give 0.15 s of unscaled time, more than one period of 0.1 s.
  player.RunFrames(3, 0.05);
  EXPECT_EQ(fired, 0) << "only polls run timers";
  fake.Poll();  // 0.15 s: the first period is over
  EXPECT_EQ(fired, 1);
  fired = 0;
  // Both callbacks raise the same counter, so a first timer that kept running would push the count
  // past 5.
  ASSERT_EQ(fake.StartTimer(621511, 0.1, [&] { ++fired; }), kOk);  // replaces it
  // Five periods end at 0.5 s; the eleventh frame keeps the check clear of that edge, where
  // rounding could decide it.
  for (int i = 0; i < 11; ++i) Frame(0.05);                          // 0.55 s
  EXPECT_EQ(fired, 5);
  EXPECT_EQ(fake.StopTimer(621511), kOk);
  Frame(0.5);
  EXPECT_EQ(fired, 5);
  // A period of zero is refused.
  EXPECT_EQ(fake.StartTimer(1, 0, [] {}), kErrorArgument);
}

TEST_F(FakeVoiceEngineTest, HandlersThatThrowUnsubscribeOrPollDoNotDisturbTheOthers) {
  ASSERT_EQ(fake.Init(kAppId, "role-7"), kOk);
  auto& entered = fake.notifications().roomEntered;
  std::vector<std::string> calls;
  // Kept in named variables, because -= has to be given the handler that += was given.
  Event<int, const std::string&>::Handler removed = [&](int, const std::string&) { calls.push_back("removed"); };
  Event<int, const std::string&>::Handler once;
  // Captures itself by reference so that it can leave the event while the event is being raised.
  once = [&](int, const std::string&) {
    calls.push_back("once");
    entered -= once;
  };
  // Subscribed first, so the calls after it show that an exception does not end the delivery.
  entered += [&](int, const std::string&) {
    calls.push_back("thrower");
    throw std::runtime_error("handler failed");
  };
  entered += once;
  entered += removed;
  entered += [&](int, const std::string&) {
    calls.push_back("poller");
    // A Poll from inside a handler returns kErrorState instead of starting a second delivery.
    EXPECT_EQ(fake.Poll(), kErrorState);
  };
  entered -= removed;

  // Taken before the polls, so only the warnings they cause are counted.
  int warnings = GetLogCounts().warnings;
  fake.EnterRoom("r", 1, fake.GenAuthBuffer(kAppIdNumber, std::string("r"), "role-7", kKey));
  fake.Poll();
  fake.Poll();
  // Handlers run in the order they were added. "removed" was taken out before the event was raised
  // and never appears.
  EXPECT_EQ(calls, (std::vector<std::string>{"thrower", "once", "poller"}));
  EXPECT_NE(logs.find("voice: a room entered handler threw: handler failed"), std::string::npos) << logs;
  EXPECT_EQ(GetLogCounts().warnings, warnings + 1) << "the nested poll is refused with a warning";

  calls.clear();
  fake.ExitRoom();
  fake.EnterRoom("r", 1, fake.GenAuthBuffer(kAppIdNumber, std::string("r"), "role-7", kKey));
  fake.Poll();
  fake.Poll();
  EXPECT_EQ(calls, (std::vector<std::string>{"thrower", "poller"})) << "the handler that left is not called again";
}

TEST_F(FakeVoiceEngineTest, TheAppIdAndKeyNeverReachTheLogOrTheCallLog) {
  // Failures that log, too: a path refused, a nested poll, a throwing handler.
  EXPECT_EQ(fake.Init(kAppId, "role-7"), kOk);
  Bytes buffer = fake.GenAuthBuffer(kAppIdNumber, std::string("r"), "role-7", kKey);
  Bytes messages = fake.GenAuthBuffer(kAppIdNumber, std::nullopt, "role-7", kKey);
  fake.ApplyMessageAuthBuffer(messages);
  // Lies outside the allowed folders, so it is refused, and the refusal is logged.
  fake.StartRecording("/etc/passwd");
  fake.notifications().roomEntered += [&](int, const std::string&) {
    fake.Poll();
    throw std::runtime_error("oops");
  };
  fake.EnterRoom("r", 1, buffer);
  Frame();
  Frame();
  // Turned into strings so that the raw bytes can be searched in the same way as the logs.
  const std::string buffers(buffer.begin(), buffer.end()), messageBuffer(messages.begin(), messages.end());
  std::string calls;
  for (const std::string& c : fake.calls()) calls += c + "\n";
  for (const std::string& secret : {kAppId, kKey}) {
    EXPECT_EQ(logs.find(secret), std::string::npos) << logs;
    EXPECT_EQ(calls.find(secret), std::string::npos) << calls;
    EXPECT_EQ(buffers.find(secret), std::string::npos);
    EXPECT_EQ(messageBuffer.find(secret), std::string::npos);
  }
  // Shows that the calls were recorded with a placeholder for the secret, so the searches above
  // did not pass merely because the list was empty.
  EXPECT_NE(calls.find("Init(<secret>, \"role-7\")"), std::string::npos) << calls;
  EXPECT_NE(calls.find("GenAuthBuffer(<secret>, none, \"role-7\", <secret>)"), std::string::npos) << calls;
}

TEST(FakeVoiceEngineTestVoiceSdk, TheEnginesSdkIsTheProfilesFakeAndPollingObjectsPollEachFrame) {
  EngineConfig cfg;
  cfg.profile.voice.latencyPolls = 2;
  Engine engine(cfg);
  Player player(engine);
  // Find does not create the engine's SDK; the call to Get below does, and Find returns it from
  // then on.
  EXPECT_EQ(VoiceSdk::Find(), nullptr);
  VoiceEngine& sdk = VoiceSdk::Get();
  ASSERT_NE(dynamic_cast<FakeVoiceEngine*>(&sdk), nullptr);
  EXPECT_FALSE(sdk.IsInitialised());
  ASSERT_EQ(sdk.Init(kAppId, "role-1"), kOk);
  EXPECT_TRUE(VoiceSdk::Find()->sdk().IsInitialised());

  GameObject* poller = VoiceSdk::CreatePollingObject();
  EXPECT_NE(poller->GetComponent<VoicePoller>(), nullptr);
  int entered = 0;
  // Adds 1 for a kOk result and 0 for any other, so a refused entry would leave the count at 0.
  sdk.notifications().roomEntered += [&](int code, const std::string&) { entered += code == kOk; };
  sdk.EnterRoom("r", 1, sdk.GenAuthBuffer(kAppIdNumber, std::string("r"), "role-1", kKey));
  // No Poll is called here: the polling object polls once in each step, so a latency of 2 puts the
  // notification in the second step.
  player.Step(0.02);
  EXPECT_EQ(entered, 0);
  player.Step(0.02);
  EXPECT_EQ(entered, 1);
}

}  // namespace
