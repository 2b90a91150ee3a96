// Movie scripts: the line format, the timed commands, the end of a movie and its commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraTestSupport.h"
#include "core/LogManager.h"
#include "engine/core/Time.h"
#include "presentation/MovieClip.h"
#include "presentation/MovieConfig.h"
#include "presentation/MovieScript.h"
#include "presentation/SoundManager.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

namespace {

using engine::Vector3;

TEST(MovieScriptTest, LinesAreTimedOrEndCommandsAndTheRestIsSkipped) {
  // One input line and its expected reading. When kept is false, ParseLine returns nothing and the
  // fields after it are not compared.
  struct Case {
    std::string line;
    bool kept;
    bool atEnd;
    float time;
    std::string command;
  };
  const std::vector<Case> cases{
      {"0:camera c.anim", true, false, 0, "camera c.anim"},
      {"1.25:stop", true, false, 1.25f, "stop"},
      {"\n5:stop", true, false, 5, "stop"},  // the line feed of a CR LF text
      {"end:playmusic m", true, true, 0, "playmusic m"},
      {"3:playpop 7 hi:there", true, false, 3, "playpop 7 hi"},  // pieces after a second colon go
      {"2:", true, false, 2, ""},
      {"", false, false, 0, ""},
      {"\n", false, false, 0, ""},
      {"camera c.anim", false, false, 0, ""},
      {"soon:stop", false, false, 0, ""},
      {":stop", false, false, 0, ""},
      {"NaN:stop", false, false, 0, ""},
      {"End:stop", false, false, 0, ""},
  };
  for (const Case& c : cases) {
    const std::optional<MovieScript::Line> line = MovieScript::ParseLine(c.line);
    ASSERT_EQ(line.has_value(), c.kept) << c.line;
    if (!line) continue;
    EXPECT_EQ(line->atEnd, c.atEnd) << c.line;
    EXPECT_FLOAT_EQ(line->command.fTime, c.time) << c.line;
    EXPECT_EQ(line->command.Cmd, c.command) << c.line;
  }
  std::vector<std::string> cut;
  // The text is cut at each CR, so a CR LF pair leaves its line feed at the front of the next
  // piece, where the parser drops it. The lone CR before "end" cuts just as well, and the empty
  // and "bad" pieces never reach the callback.
  MovieScript::ForEachLine("0:a\r\n\r\nbad\r\n1:b\rend:c", [&](MovieScript::Line l) { cut.push_back(l.command.Cmd); });
  EXPECT_EQ(cut, (std::vector<std::string>{"a", "b", "c"}));

  // Two spaces in a row give an empty word, so the arguments after them keep their positions.
  EXPECT_EQ(MovieScript::Words("playpop 5  hi"), (std::vector<std::string_view>{"playpop", "5", "", "hi"}));
  EXPECT_EQ(MovieScript::Words("stop"), (std::vector<std::string_view>{"stop"}));
}

// The server's move orders as the monsters' controllers would get them.
struct MoveRecorder : IRoleReplay {
  // Only the send times are kept; the role and the target point are ignored.
  std::vector<double> times;
  void AddMonsterMove(engine::Component&, engine::Vector2, double time) override { times.push_back(time); }
};

// Runs movie clips on the camera fixture's scene, with a Lua end callback that records its calls
// and with script and clip files written by the test.
class MovieClipTest : public camtest::CameraTest {
 protected:
  // OnMovieEnd has to exist before a movie ends. It notes the music playing at that moment, which
  // shows whether the end commands ran before the call.
  void SetUp() override {
    camtest::CameraTest::SetUp();
    host->luaState->DoString(R"(
      movie_calls = {}
      function OnMovieEnd(id)
        movie_calls[#movie_calls + 1] = 'end ' .. id .. ' music ' .. SoundManager.Instance.curMusicName
      end
    )");
  }
  void Asset(const std::string& path, const std::string& text) {
    Single(path, text);
    // Rows pile up and the index is written again in full each time, so assets added earlier in a
    // test can still be found.
    rows.push_back(std::to_string(rows.size() + 1) + "\t" + path + "\t" +
                   resource_path::WithBytesExtension(engine::ToLowerInvariant(path)));
    Index(rows);
  }
  // A camera clip of `length` seconds.
  void Clip(const std::string& path, float length) {
    // The curve's keys cover just the first second, so how long the clip plays comes from its
    // length field.
    Asset(path, R"({"name": "c", "length": )" + std::to_string(length) + R"(, "frameRate": 30,
      "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 30, 0, 0], [1, 31, 0, 0]]}]})");
  }
  // The replay port holds a plain pointer to the moves member, so it is cleared before the fixture
  // goes away.
  void TearDown() override {
    RolesPorts::SetReplay(nullptr);
    camtest::CameraTest::TearDown();
  }
  // Gives null when the scene manager made no MovieClip, which the tests that check it turn into a
  // failure.
  MovieClip* Movie(int32_t id) { return dynamic_cast<MovieClip*>(sm->CreateMovie(id)); }
  std::string MovieCalls() { return Lua("table.concat(movie_calls, '; ')"); }
  std::vector<std::string> rows;
  MoveRecorder moves;
};

TEST_F(MovieClipTest, TheScriptPlaysItsClipStopsAtItsTimeAndEndsOnceTheCameraIsBack) {
  Clip("Camera/long.anim", 6);
  // The stop at 5 s falls inside the 6 s clip on purpose: the script ends first, and the end
  // command and the end call have to wait for the camera.
  Asset("Movie/intro.txt", "0:camera Camera/long.anim\r5:stop\rend:playmusic m");
  CameraManager* cam = Init();
  MovieClip* movie = Movie(7);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(MovieClip::Instance.get(), movie);
  movie->LoadAndPlay("Movie/intro.txt");
  EXPECT_TRUE(movie->IsLoading);
  // The step limit makes a load that never finishes fail the test instead of hanging it.
  ASSERT_TRUE(player->StepUntil([&] { return cam->IsPlayAnim; }, 30));
  EXPECT_FALSE(movie->IsLoading);
  EXPECT_TRUE(movie->IsPlay);
  const float start = engine::Time::time();

  ASSERT_TRUE(player->StepUntil([&] { return !movie->IsPlay; }, 400));
  EXPECT_NEAR(engine::Time::time() - start, 5, 0.1f);
  EXPECT_TRUE(cam->IsPlayAni()) << "the 6 s clip still plays";
  EXPECT_EQ(MovieCalls(), "");
  ASSERT_TRUE(player->StepUntil([&] { return MovieCalls() != ""; }, 600));
  EXPECT_FALSE(cam->IsPlayAni());
  EXPECT_GT(engine::Time::time() - start, 6);
  EXPECT_EQ(MovieCalls(), "end 7 music m") << "the end command ran before the scripts heard of the end";
  Frame();
  EXPECT_EQ(sceneObject->GetComponent<MovieClip>(), nullptr);
  EXPECT_EQ(MovieClip::Instance.get(), nullptr);
  // A further frame would expose a second end call from a clip that was slow to go.
  Frame();
  EXPECT_EQ(MovieCalls(), "end 7 music m") << "once";
}

TEST_F(MovieClipTest, DueCommandsRunInFileOrderAndALongFrameRunsAllThatFellDue) {
  Init();
  MovieClip* movie = Movie(1);
  // Added first but due last, so the order of adding alone does not decide what runs.
  movie->AddCommand("2:SetDir 90");
  movie->AddCommand("1:camerafov 50");
  movie->AddCommand("1:camerafov 40");
  movie->AddCommand("9:stop");
  movie->Play();
  // The engine cuts long frames to this limit; without raising it the 3 s frame would be shortened
  // and the command at 2 s might not fall due.
  engine->time.maximumDeltaTime = 3;
  Frame(3);
  // Both commands due at 1 s ran in the order they were added, 50 and then 40. The reverse order
  // would leave 50.
  EXPECT_FLOAT_EQ(engine::Camera::main()->fieldOfView(), 40);
  EXPECT_NEAR(main->TargetRotation().eulerAngles().y, 90, 1e-3f);
  ASSERT_EQ(movie->PendingCommands().size(), 1u);
  EXPECT_EQ(movie->PendingCommands()[0].Cmd, "stop");
  movie->ClearCommand();
  EXPECT_TRUE(movie->PendingCommands().empty());
}

TEST_F(MovieClipTest, AMoveGoesOutOnTheServerClockAndBadArgumentsAreReportedOncePerScript) {
  RolesPorts::SetReplay(&moves);
  RoleObject* boar = AddMonster(30, 5, 2, 2);
  ASSERT_NE(boar, nullptr);
  boar->MonsterController = boar->gameObject()->AddComponent<PendingRolePart>();
  // The setter takes milliseconds and the getter gives seconds plus some offset. Setting 0 first
  // makes that offset readable, so subtracting it brings the second call to 1234.567.
  net->set_SeverTime(0);
  net->set_SeverTime((1234.567 - net->SeverTime()) * 1000);
  ASSERT_NEAR(net->SeverTime(), 1234.567, 1e-6);
  Init();
  MovieClip* movie = Movie(1);
  movie->DoCommand("moveto 30 4 5");
  ASSERT_EQ(moves.times.size(), 1u);
  // The time is cut down to whole hundredths of a second, not rounded: 1234.567 becomes 1234.56,
  // where rounding would give 1234.57.
  EXPECT_NEAR(moves.times[0], 1234.56, 1e-9) << "123456 hundredths";
  movie->DoCommand("moveto 31 4 5");  // not in the scene
  EXPECT_EQ(moves.times.size(), 1u);

  // Cleared here so that the count below covers the five bad commands and nothing logged earlier.
  LogManager::ResetForTests();
  errors.clear();
  movie->DoCommand("moveto 30 east 5");
  movie->DoCommand("camerafov");
  movie->DoCommand("playanim 30 run  2");  // the double space gives an empty wrap mode
  movie->DoCommand("addmonster 1 2 3");
  movie->DoCommand("nosuchcommand");
  EXPECT_EQ(moves.times.size(), 1u);
  int reported = 0;
  // Adds 1 for each message that names this movie; five bad commands must give a single report.
  for (const std::string& e : errors) reported += e.find("MovieClip 1") != std::string::npos;
  EXPECT_EQ(reported, 1);
}

TEST_F(MovieClipTest, AScriptThatIsNotThereEndsTheMovieAtOnceWithTheEndCall) {
  Init();
  MovieClip* movie = Movie(4);
  movie->AddCommand("end:playsound click");
  movie->AddCommand("0:playsound skill");
  movie->LoadAndPlay("Movie/missing.txt");
  ASSERT_TRUE(player->StepUntil([&] { return !movie->IsLoading; }, 30));
  EXPECT_FALSE(movie->IsPlay);
  // Commands added by hand survive a failed load, and the one due at 0 has already run here. The
  // end command's click is not in the list at this point.
  EXPECT_EQ(movie->soundlist, std::vector<std::string>{"skill"});
  // A Ref turns false when its object is destroyed, while the raw pointer would dangle after the
  // next frame.
  const engine::Ref<MovieClip> clip(movie);
  Frame();
  // No music was started, so the name after "music" is empty.
  EXPECT_EQ(MovieCalls(), "end 4 music ");
  EXPECT_FALSE(clip) << "removed at the end of the frame";
}

TEST_F(MovieClipTest, ANewMovieReplacesTheRunningOneWithoutItsEndCall) {
  Init();
  // Held by Ref because the second movie removes this clip while the test still wants to ask about
  // it.
  const engine::Ref<MovieClip> first(Movie(1));
  first->Play();
  MovieClip* second = Movie(2);
  second->Play();
  EXPECT_EQ(MovieClip::Instance.get(), second);
  Frame();
  EXPECT_FALSE(first);
  EXPECT_EQ(MovieClip::Instance.get(), second) << "the old clip's end leaves the new one current";
  EXPECT_EQ(MovieCalls(), "");
}

TEST_F(MovieClipTest, TheMovieTableGivesTheSceneManagerItsRows) {
  auto table = NewConfigInstance<MovieConfig>();
  // The flag columns accept both a number and a word: 1 reads as true and false as false.
  table->LoadConfig("ID\tPath\tForceShowNpc\tSkipEnable\r\n3\tMovie/intro.txt\t1\tfalse\r\n");
  Asset("Movie/intro.txt", "0:stop");
  Init();
  // Only the id is passed; the scene manager finds the path and both flags in the table loaded
  // above.
  sm->PlayMovie(3);
  auto* movie = sceneObject->GetComponent<MovieClip>();
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->mID, 3);
  EXPECT_FALSE(movie->bSkipEnable);
  EXPECT_TRUE(movie->IsLoading);
  EXPECT_TRUE(RoleObject::MovieForceShowNpc());
  ASSERT_TRUE(player->StepUntil([&] { return MovieCalls() != ""; }, 30));
  EXPECT_EQ(MovieCalls(), "end 3 music ");
  // The flag that forces NPCs to show lasts as long as the movie and drops back when it ends.
  EXPECT_FALSE(RoleObject::MovieForceShowNpc());
}

}  // namespace
