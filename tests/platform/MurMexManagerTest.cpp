/*
 * Exercises team voice chat and voice messages against a scripted voice engine. A test calls the
 * manager, steps frames so that the engine's notifications are polled, and then compares the
 * recorded Lua calls, the engine's state and the files on disk. A message goes through recording,
 * upload and speech conversion before Lua receives one line; a received one is downloaded, queued
 * and played. InitMurMex must precede the message and real-time parts, and Ready() performs that
 * order. Master volume and user settings are shared through ports and UserConfig, so SetUp
 * installs them before a manager exists.
 */
#include "platform/MurMexManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PlatformTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/sdk/FakeVoiceEngine.h"
#include "engine/sdk/VoiceSdk.h"
#include "platform/PlatformPorts.h"
#include "platform/UserConfig.h"

namespace fs = std::filesystem;
using engine::voice::FakeVoiceEngine;
using engine::voice::VoiceSdk;

namespace {

// The id is held as text and as the same number, because the auth buffer is made from the number.
// The provider test searches the log for both strings, so they should not occur there by chance.
const VoiceSettings kSettings{"4000000001", 4000000001u, "abcdEFGH12345678"};

// The sound manager's master volume as the presentation serves it.
struct MasterVolume : IMasterVolume {
  float volume = 1;
  float AllVolume() override { return volume; }
  void SetAllVolume(float v) override { volume = v; }
};

// The manager on the start-up object of a phone whose writable folder is the test's own, against
// the profile's scripted voice service; its notifications arrive only in the polling object's
// per-frame poll.
class MurMexManagerTest : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    // Process id and test name keep the folder apart from those of other tests, even when they run
    // in parallel. The paths go into the profile before the base SetUp starts the host.
    dir = fs::temp_directory_path() / ("murmex_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "cache");
    engine.profile.persistentDataPath = dir.string();
    engine.profile.temporaryCachePath = (dir / "cache").string();
    PlatformTest::SetUp();
    RecordLua({"TeamVoiceData.micState", "TeamVoiceData.speakerState", "TeamVoiceData.JoinRoomState",
               "TeamVoiceData.QuitRoomState", "TeamVoiceData.playAllFinish", "ChatData.StopAllUuid",
               "ChatData.StopUuid", "ChatData.shortSendVoiceData", "ChatData.shorSendPrivateVoice",
               "UIVoiceMicPanel.FailRecord", "VerticalMsgPanel.ShowMsg"});
    UserConfig::SetSettings(kSettings);
    PlatformPorts::SetMasterVolume(&masterVolume);
  }
  void TearDown() override {
    PlatformTest::TearDown();
    fs::remove_all(dir);
  }
  MurMexManager& Manager() {
    // Created on first use, so a test can fill the folders beforehand and see what creation does
    // to them.
    if (!manager) manager = engine::GameObject::Create("GameEnter")->AddComponent<MurMexManager>();
    return *manager;
  }
  // Initialised for role "r1" with messages and real-time voice on.
  MurMexManager& Ready() {
    MurMexManager& m = Manager();
    m.InitMurMex("r1");
    m.InitMessageVoice();
    m.InitRealVoice();
    return m;
  }
  FakeVoiceEngine& Fake() { return static_cast<FakeVoiceEngine&>(VoiceSdk::Get()); }
  void Frames(int n, double dt = 1.0 / 30) {
    for (int i = 0; i < n; ++i) player.Step(dt);
  }
  void ClearLua() { Eval("lua_calls = {}"); }
  std::string Downloads(const std::string& name) { return (dir / "downloads" / name).string(); }
  // Writes the small text form the fake engine plays as a clip, where `ms` sets how long it lasts.
  // A clip already on disk needs no download.
  void WriteClip(const std::string& path, int ms) {
    std::ofstream(path, std::ios::binary) << "mmoclient voice clip\nduration_ms " << ms << "\n";
  }
  // Records for `seconds` under `uuid` on `channel` and stops.
  void Record(const std::string& uuid, int channel, double seconds) {
    Manager().StartRecord(uuid, channel);
    // One single step covers the whole recording, so its length is `seconds` whatever the frame
    // rate. The upload and conversion still need Frames() afterwards.
    player.Step(seconds);
    Manager().StopRecord();
  }

  fs::path dir;
  MurMexManager* manager = nullptr;
  MasterVolume masterVolume;
};

TEST_F(MurMexManagerTest, CreationPreparesBothFoldersAndStartsTheJavaSide) {
  fs::create_directories(dir / "records");
  std::ofstream(dir / "records" / "old.silk") << "x";
  std::ofstream(dir / "records" / "keep.txt") << "x";
  MurMexManager& m = Manager();
  EXPECT_EQ(MurMexManager::Instance.get(), &m);
  EXPECT_EQ(m.recordFilePath, (dir / "records").string());
  EXPECT_TRUE(fs::is_directory(dir / "downloads")) << "a missing folder is made";
  EXPECT_FALSE(fs::exists(dir / "records" / "old.silk")) << "clips are purged";
  EXPECT_TRUE(fs::exists(dir / "records" / "keep.txt"));
  EXPECT_EQ(JavaCallsTo("InitMurmex"), std::vector<std::string>{"InitMurmex(act)"});
}

TEST_F(MurMexManagerTest, AnEnteredRoomReportsJoinMicOffAndSpeakerOnInThatOrder) {
  MurMexManager& m = Ready();
  EXPECT_EQ(Fake().state().micVolume, 200);
  EXPECT_EQ(Fake().state().speakerVolume, 200);
  ClearLua();
  m.JoinRoomByTeam("team-9");
  EXPECT_TRUE(Fake().state().audioSend) << "sending is switched right after the request";
  EXPECT_TRUE(LuaCalls().empty()) << "nothing before the SDK's poll";
  Frames(3);
  const std::vector<std::string> calls = LuaCalls();
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  // Only the start is compared, since the value after the room name is not the point here. The
  // order of the three reports is.
  EXPECT_EQ(calls[0].rfind("TeamVoiceData.JoinRoomState(true,team-9,", 0), 0u) << calls[0];
  EXPECT_EQ(calls[1], "TeamVoiceData.micState(false)");
  EXPECT_EQ(calls[2], "TeamVoiceData.speakerState(true)");
  EXPECT_EQ(m.teamRoom, std::optional<std::string>("team-9"));

  // Joining while in a room leaves it first; the SDK's order of notifications reaches the scripts.
  ClearLua();
  m.JoinNationalRoomByAudience("nation-1");
  EXPECT_FALSE(Fake().state().audioSend) << "the audience only listens";
  Frames(3);
  const std::vector<std::string> again = LuaCalls();
  ASSERT_GE(again.size(), 2u) << ::testing::PrintToString(again);
  EXPECT_EQ(again[0], "TeamVoiceData.QuitRoomState(true)");
  EXPECT_EQ(again[1].rfind("TeamVoiceData.JoinRoomState(true,nation-1,", 0), 0u) << again[1];
  EXPECT_EQ(UserConfig::GetRoomID(), "nation-1");
}

TEST_F(MurMexManagerTest, AFailedEnterTellsTheScriptsAndLeavesNoRoom) {
  MurMexManager& m = Ready();
  // The request itself is accepted and the code arrives with the notification, so the failure
  // shows only after Frames(). No mic or speaker report may follow it.
  Fake().script().codes.enterRoom = 7001;
  ClearLua();
  m.JoinRoomByTeam("team-9");
  Frames(3);
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"TeamVoiceData.JoinRoomState(false)"});
  EXPECT_FALSE(m.teamRoom.has_value());
}

TEST_F(MurMexManagerTest, QuitWithoutARoomDoesNothingAndVolumesAreTwoHundredTimesTheFraction) {
  MurMexManager& m = Ready();
  m.setDefaultVolume(0.5f);
  EXPECT_EQ(Fake().state().micVolume, 100);
  EXPECT_EQ(Fake().state().speakerVolume, 100);
  EXPECT_FLOAT_EQ(m.defalutAllVolume, 0.5f);
  m.setDefaultVolume(1.5f);
  EXPECT_EQ(Fake().state().micVolume, 300) << "no clamping";

  // A value different from the stored default makes an unwanted restore visible: QuitRoom would
  // otherwise overwrite 0.9.
  PlatformPorts::MasterVolume().SetAllVolume(0.9f);
  const std::size_t calls = Fake().calls().size();
  ClearLua();
  m.QuitRoom();
  EXPECT_FLOAT_EQ(PlatformPorts::MasterVolume().AllVolume(), 0.9f) << "not even the volume restore";
  EXPECT_EQ(Fake().calls().size(), calls);
  EXPECT_TRUE(LuaCalls().empty());

  // In a team room the game's sound goes down to a fifth; leaving gives it back.
  m.JoinRoomByTeam("team-9");
  Frames(3);
  m.setDefaultVolume(1.0f);
  m.SetTeamModel();
  // A fifth of the default: 1.0 * 0.2 = 0.2. QuitRoom puts back the default of 1.0 at once,
  // without waiting for a frame.
  EXPECT_FLOAT_EQ(PlatformPorts::MasterVolume().AllVolume(), 0.2f);
  m.QuitRoom();
  EXPECT_FLOAT_EQ(PlatformPorts::MasterVolume().AllVolume(), 1.0f);
}

TEST_F(MurMexManagerTest, ASecondInitSwitchesOnlyTheUserWithOnePollerAndOneSubscription) {
  MurMexManager& m = Ready();
  // The engine is already initialised, so this changes the user id only. A second poller or
  // subscription would show below as two join reports for one room.
  m.InitMurMex("r2");
  m.AVChatViewControllerInit();
  EXPECT_EQ(m.pollingObjects(), 1);
  EXPECT_EQ(Fake().state().userId, "r2");
  EXPECT_EQ(UserConfig::GetUserID(), "r2");
  ClearLua();
  m.JoinRoomByTeam("team-9");
  Frames(3);
  int joins = 0;
  for (const std::string& c : LuaCalls()) joins += c.rfind("TeamVoiceData.JoinRoomState", 0) == 0;
  EXPECT_EQ(joins, 1) << "one room-entered notification, one report";
}

TEST_F(MurMexManagerTest, TheMicrophoneNeedsTheEngineRealVoiceMessagesAndThePermission) {
  // The conditions are added one at a time, and OpenMic is tried after each. The permission
  // question comes last: it must not be asked while something else still prevents the switch.
  MurMexManager& m = Manager();
  m.OpenMic();
  EXPECT_TRUE(JavaCallsTo("requestPermission").empty()) << "before InitMurMex";
  m.InitMurMex("r1");
  m.OpenMic();
  EXPECT_FALSE(Fake().state().mic) << "before InitRealVoice";
  m.InitRealVoice();
  ClearLua();
  m.OpenMic();
  EXPECT_FALSE(Fake().state().mic) << "messages not enabled: no switch";
  EXPECT_TRUE(JavaCallsTo("requestPermission").empty()) << "and no question";
  EXPECT_TRUE(JavaCallsTo("hasPermission").empty());

  m.InitMessageVoice();
  m.OpenMic();
  EXPECT_FALSE(Fake().state().mic);
  EXPECT_EQ(JavaCallsTo("requestPermission"),
            std::vector<std::string>{"requestPermission(act,\"android.permission.RECORD_AUDIO\")"})
      << "asked once";
  EXPECT_TRUE(LuaCalls().empty());
  // The earlier call only asked and returned; it did not switch the microphone on once the answer
  // came. The caller has to try again, and this time no second question is sent.
  m.OpenMic();  // granted now
  EXPECT_TRUE(Fake().state().mic);
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"TeamVoiceData.micState(true)"});
  EXPECT_EQ(JavaCallsTo("requestPermission").size(), 1u);
}

TEST_F(MurMexManagerTest, ResumeWithoutInitCallsNothingAndAPauseKeepsTheHiddenSoundPlaying) {
  MurMexManager& m = Manager();
  // There is no sound object yet and the scripts have nothing to stop, so both calls must pass
  // without effect. The single StopAllUuid expected at the end belongs to the second pair.
  m.OnApplicationPause(true);
  m.OnApplicationPause(false);
  EXPECT_TRUE(LuaCalls().empty());
  m.InitMurMex("r1");
  ASSERT_NE(m.audio.get(), nullptr);
  EXPECT_TRUE(m.audio->loop);
  EXPECT_FALSE(m.audio->isPlaying()) << "not started at InitMurMex";
  m.OnApplicationPause(true);
  EXPECT_FALSE(m.audio->paused()) << "asked to play";
  m.OnApplicationPause(false);
  EXPECT_TRUE(m.audio->paused());
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"ChatData.StopAllUuid()"});
}

TEST_F(MurMexManagerTest, ARecordedMessageIsUploadedTimedConvertedAndHandedOverAsOneLine) {
  MurMexManager& m = Ready();
  Fake().script().fileIds = {"F", "G", "H"};
  // A failed conversion must not lose the message: the line is sent with a single space where the
  // text would be.
  Fake().script().codes.speechToText = 5001;  // the conversion fails
  Frames(1);
  m.OpenMic();  // the permission
  ClearLua();
  PlatformPorts::MasterVolume().SetAllVolume(0.8f);
  m.setDefaultVolume(0.8f);
  m.StartRecord("u1", 3);
  EXPECT_FLOAT_EQ(PlatformPorts::MasterVolume().AllVolume(), 0.0f) << "silent while recording";
  // The target path moves to u2.silk while the engine keeps its one running recording. The entry
  // for u1 stays, even after u2 is cancelled.
  m.StartRecord("u2", 4);
  EXPECT_EQ(m.m_recordpath, (dir / "records" / "u2.silk").string()) << "a second start only re-aims";
  int starts = 0;
  for (const std::string& c : Fake().calls()) starts += c.rfind("StartRecording(", 0) == 0;
  EXPECT_EQ(starts, 1) << "the running recording goes on";
  m.CancelRecord("u2");
  EXPECT_TRUE(m.args.count("u1"));

  ClearLua();
  // The line is file id, whole seconds and text joined by '&'. Seconds are cut off, not rounded:
  // 2.999 s gives 2, hence F&2& and a space.
  Record("u1", 3, 2.999);
  EXPECT_FLOAT_EQ(PlatformPorts::MasterVolume().AllVolume(), 0.8f);
  Frames(8);
  EXPECT_EQ(LuaCalls().front(), "ChatData.shortSendVoiceData(3,F&2& )") << ::testing::PrintToString(LuaCalls());
  EXPECT_TRUE(m.args.empty());
  EXPECT_TRUE(m.timeArgs.empty());
  EXPECT_TRUE(fs::exists(Downloads("F.silk"))) << "the sender's own copy";
  EXPECT_EQ(m.GetCurrentPlayUUid(), "F") << "and the sender hears it at once";
  Frames(100);  // the sender's copy has played

  // Channel 7 is the private chat; an empty recognised text is no input.
  Fake().script().codes.speechToText = 0;
  Fake().script().recognisedTexts = {"hi there", ""};
  ClearLua();
  // The private call carries no channel number, only the line; 1.5 s is again cut to 1.
  Record("u3", 7, 1.5);
  Frames(8);
  EXPECT_EQ(LuaCalls().front(), "ChatData.shorSendPrivateVoice(G&1&hi there)");
  Frames(60);
  ClearLua();
  Record("u4", 2, 1.2);
  Frames(8);
  EXPECT_EQ(LuaCalls().front(), "VerticalMsgPanel.ShowMsg(novoiceinput)");

  ClearLua();
  // No upload is waiting under this file id, so there is no channel to send to and the panel is
  // told of a failure.
  m.shortSendResult("nobody-uploaded-this", "text");
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"UIVoiceMicPanel.FailRecord()"});
}

TEST_F(MurMexManagerTest, WithoutPermissionARecordingFailsAndAsks) {
  MurMexManager& m = Ready();
  ClearLua();
  m.StartRecord("u1", 3);
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"UIVoiceMicPanel.FailRecord()"});
  EXPECT_EQ(JavaCallsTo("requestPermission").size(), 1u);
  EXPECT_TRUE(m.args.empty());
}

// Breaks the sending path at three points: when the recording completes, when it is started, and
// when it is uploaded. Each must give exactly one FailRecord and remove the entry from args. An
// entry left behind would stay there with no completion to clear it.
TEST_F(MurMexManagerTest, AFailedRecordingOrUploadTellsThePanelAndDropsTheEntry) {
  MurMexManager& m = Ready();
  m.OpenMic();
  // The recording fails.
  Fake().script().codes.record = 4103;
  ClearLua();
  Record("u1", 3, 1);
  Frames(4);
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"UIVoiceMicPanel.FailRecord()"});
  EXPECT_TRUE(m.args.empty());
  EXPECT_FALSE(m.mIsRecording);
  // The SDK refuses the start at once.
  Fake().script().codes.record = 0;
  Fake().script().codes.startRecording = 4;
  ClearLua();
  m.StartRecord("u2", 3);
  // Checked without a frame in between, because a refused start is reported from inside
  // StartRecord.
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"UIVoiceMicPanel.FailRecord()"});
  EXPECT_TRUE(m.args.empty());
  EXPECT_FALSE(m.mIsRecording);
  // The upload fails: the queue moves on as well.
  Fake().script().codes.startRecording = 0;
  Fake().script().codes.upload = 9;
  ClearLua();
  Record("u3", 3, 1);
  Frames(6);
  // Unlike the two recording failures, a failed upload also advances the play queue; with nothing
  // in it, that ends in playAllFinish.
  EXPECT_EQ(LuaCalls(), (std::vector<std::string>{"UIVoiceMicPanel.FailRecord()", "TeamVoiceData.playAllFinish()"}));
  EXPECT_TRUE(m.args.empty());
}

// The name is the part after the last slash, cut at its last dot, with .silk added. For
// x/y/abc.def.ghi that is abc.def.ghi, then abc.def, then abc.def.silk; for \"..\" the cut leaves
// one dot, giving ..silk. Ids with a backslash or a control character get no path at all. The
// embedded null needs an explicit length of 3, or the string would end at it.
TEST_F(MurMexManagerTest, DownloadNamesStayInTheDownloadsFolder) {
  MurMexManager& m = Manager();
  const struct {
    std::string id;
    std::optional<std::string> name;
  } cases[] = {
      {"abc", "abc.silk"},
      {"x/y/abc.def.ghi", "abc.def.silk"},
      {"p/q/abc.def", "abc.def.silk"},
      {"../../etc", "etc.silk"},
      {"..", "..silk"},
      {"a\\..\\..\\b", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"a\nb", std::nullopt},
      {"a\x7f", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::optional<std::string> path = m.GetDownloadPath(c.id);
    ASSERT_EQ(path.has_value(), c.name.has_value());
    if (!path) continue;
    EXPECT_EQ(*path, Downloads(*c.name));
    EXPECT_EQ(fs::path(*path).parent_path(), dir / "downloads");
  }
}

TEST_F(MurMexManagerTest, AMissingMessageIsDownloadedOnceQueuedAndPlayedInOrder) {
  MurMexManager& m = Ready();
  ClearLua();
  // The same id twice, then another, all before a frame runs. The second request must not start a
  // download or take a place in the queue, which later holds only B.
  m.AddVoicePlay("x/A.1.2");
  m.AddVoicePlay("x/A.1.2");
  m.AddVoicePlay("B");
  int downloads = 0;
  for (const std::string& c : Fake().calls()) downloads += c.rfind("DownloadRecordedFile(", 0) == 0;
  EXPECT_EQ(downloads, 2) << "one download per id while it runs";
  Frames(3);
  EXPECT_TRUE(fs::exists(Downloads("A.1.silk")));
  EXPECT_TRUE(fs::exists(Downloads("B.silk")));
  EXPECT_EQ(m.GetCurrentPlayUUid(), "x/A.1.2") << "each completion reached its own request";
  EXPECT_EQ(m.playSortUuid, std::deque<std::string>{"B"});
  // Downloaded clips last the profile's 3 s.
  Frames(100);
  // 100 frames at 1/30 s are about 3.3 s, enough for one 3 s clip to end and the next to begin.
  // The queue and the reports use the full id, not the shortened file name.
  EXPECT_EQ(m.GetCurrentPlayUUid(), "B");
  Frames(100);
  EXPECT_EQ(LuaCalls(), (std::vector<std::string>{"ChatData.StopUuid(x/A.1.2)", "ChatData.StopUuid(B)",
                                                  "TeamVoiceData.playAllFinish()"}));

  // A failed download moves the queue on; a refused id never reaches the SDK.
  Fake().script().codes.download = 3;
  ClearLua();
  m.AddVoicePlay("C");
  Frames(3);
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"TeamVoiceData.playAllFinish()"});
  ClearLua();
  const std::size_t calls = Fake().calls().size();
  // GetDownloadPath refuses the backslash, so the engine's call count must not change. The queue
  // still has to advance, or one bad id would block the messages behind it.
  m.AddVoicePlay("bad\\id");
  EXPECT_EQ(Fake().calls().size(), calls);
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"TeamVoiceData.playAllFinish()"});
}

TEST_F(MurMexManagerTest, PlayingNowStopsTheCurrentMessageAndEmptiesTheQueue) {
  MurMexManager& m = Ready();
  // With the clips on disk, AddVoicePlay(\"A\") starts playing at once, before a frame runs, and B
  // waits behind it.
  for (const char* id : {"A", "B", "C"}) WriteClip(Downloads(std::string(id) + ".silk"), 1000);
  m.AddVoicePlay("A");
  m.AddVoicePlay("B");
  ClearLua();
  m.shortPlayVoice("C");
  EXPECT_EQ(LuaCalls(), std::vector<std::string>{"ChatData.StopUuid(A)"});
  EXPECT_EQ(m.GetCurrentPlayUUid(), "C");
  EXPECT_TRUE(m.playSortUuid.empty());
  // 40 frames are about 1.3 s, longer than the 1 s clip. B was dropped before it started, so no
  // StopUuid names it.
  Frames(40);
  EXPECT_EQ(LuaCalls(), (std::vector<std::string>{"ChatData.StopUuid(A)", "ChatData.StopUuid(C)",
                                                  "TeamVoiceData.playAllFinish()"}));
  m.StopPlayRecord();
  EXPECT_EQ(m.GetCurrentPlayUUid(), "");
}

TEST_F(MurMexManagerTest, TwoUploadsInFlightEachGetTheirOwnCompletion) {
  MurMexManager& m = Ready();
  Fake().script().fileIds = {"F1", "F2"};
  m.OpenMic();
  ClearLua();
  Record("u1", 1, 1.0);
  Frames(2);  // recorded: its upload is under way
  // Starts while the first upload is still running, so two completions are outstanding at once.
  Record("u2", 2, 2.0);
  Frames(10);
  std::vector<std::string> sent;
  for (const std::string& c : LuaCalls())
    if (c.rfind("ChatData.shortSendVoiceData", 0) == 0) sent.push_back(c);
  // Channel, file id and seconds must all come from the same recording. A single shared \"current
  // upload\" slot would mix them, for instance by sending F1 to channel 2.
  EXPECT_EQ(sent, (std::vector<std::string>{"ChatData.shortSendVoiceData(1,F1&1&hello from the sample world)",
                                            "ChatData.shortSendVoiceData(2,F2&2&hello from the sample world)"}));
}

// The limit is 2^32 - 1: 4294967295 is accepted and 4294967296 refused. The id must be a JSON
// string of digits, so a bare number fails too, as does a key that is absent or contains a space.
// Error texts may name the problem but not repeat the key or the id.
TEST(VoiceSettingsTest, TheAppIdMustFitThirtyTwoUnsignedBitsAndNothingLeaksIntoTheReasons) {
  const struct {
    const char* json;
    bool ok;
  } cases[] = {
      {R"({"appId": "1400123456", "serviceKey": "abcdEFGH12345678"})", true},
      {R"({"appId": "4294967295", "serviceKey": "abcdEFGH12345678"})", true},
      {R"({"appId": "4294967296", "serviceKey": "abcdEFGH12345678"})", false},
      {R"({"appId": "99999999999999999999", "serviceKey": "abcdEFGH12345678"})", false},
      {R"({"appId": "-1", "serviceKey": "abcdEFGH12345678"})", false},
      {R"({"appId": 1400123456, "serviceKey": "abcdEFGH12345678"})", false},
      {R"({"appId": "1400123456", "serviceKey": "abcd EFGH"})", false},
      {R"({"appId": "1400123456"})", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    VoiceSettingsLoad load = ParseVoiceSettings(c.json);
    EXPECT_EQ(load.settings.has_value(), c.ok) << load.error;
    EXPECT_EQ(load.error.find("abcd"), std::string::npos);
    EXPECT_EQ(load.error.find("4294967296"), std::string::npos);
  }
  // Uses the second entry by its index, so the order of the table matters.
  EXPECT_EQ(ParseVoiceSettings(cases[1].json).settings->appIdNumber, 4294967295u);
}

// An auth provider of the game's own (server-issued buffers) replaces the local key.
TEST_F(MurMexManagerTest, BuffersComeFromTheInstalledProviderAndTheSettingsNeverReachTheLog) {
  struct Issued : IVoiceAuthProvider {
    std::vector<std::string> asked;
    engine::voice::Bytes AuthBuffer(const std::string& user, const std::optional<std::string>& room) override {
      // A request without a room is the one for voice messages, noted as \"messages\"; a room
      // request carries the room's name.
      asked.push_back(user + "@" + room.value_or("messages"));
      return VoiceSdk::Get().GenAuthBuffer(kSettings.appIdNumber, room, user, kSettings.serviceKey);
    }
  } issued;
  std::string logged;
  // Subscribed before Ready(), so the lines written during initialisation are searched as well.
  engine.logMessageReceived += [&](const std::string& line, const std::string&, engine::LogType) { logged += line; };
  UserConfig::SetAuthProvider(&issued);
  MurMexManager& m = Ready();
  m.JoinRoomByTeam("team-9");
  Frames(3);
  EXPECT_EQ(issued.asked, (std::vector<std::string>{"r1@messages", "r1@team-9"}));
  EXPECT_TRUE(m.teamRoom.has_value());
  // The provider is a local of this test and must be uninstalled before it goes out of scope.
  UserConfig::SetAuthProvider(nullptr);
  for (const std::string& c : Fake().calls()) logged += c;
  EXPECT_EQ(logged.find(kSettings.appId), std::string::npos);
  EXPECT_EQ(logged.find(kSettings.serviceKey), std::string::npos);
}

TEST_F(MurMexManagerTest, WithoutSettingsTheSdkIsNotInitialised) {
  UserConfig::SetSettings(std::nullopt);
  MurMexManager& m = Manager();
  m.InitMurMex("r1");
  EXPECT_FALSE(m.bInitEngine);
  EXPECT_FALSE(Fake().IsInitialised());
}

}  // namespace
