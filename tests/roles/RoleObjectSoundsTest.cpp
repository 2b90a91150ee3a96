/*
 * Checks which sound a role plays, on which source and how often, and also how a rider's scale
 * carries over to its horse and how fishing drives the role and its rod. The fixture registers
 * fakes for sound, settings and water through RolesPorts and puts them back afterwards. Relax
 * voices arrive at the recording fake as paths, while stand, death and step sounds are checked as
 * clips on the role's looping and one-shot sources. The scene is reported missing, so no
 * visibility tick changes a role behind a test's back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoleTestWorld.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "roles/BaseObjectTab.h"

using engine::Vector3;
using namespace roletest;

namespace {

// Interface sounds as the sound manager would get them.
class RecordingSound : public IRoleSound {
 public:
  std::vector<std::string> played;
  void PlaySound(const std::string& path) override { played.push_back(path); }
};

class VoiceSettings : public IRoleSettings {
 public:
  bool voice = true;
  bool GetPlayerVoice() override { return voice; }
};

class WaterControl : public IMainPlayerRole {
 public:
  bool inWater = false;
  // The same answer for whichever component is asked about.
  bool IsRoleInWater(engine::Component&) override { return inWater; }
};

// The scene's display models: each rod is a monster role of "hero.txt".
class RodScene : public FakeScene {
 public:
  std::vector<std::string> made;
  RoleObject* Create3DShowUI(const std::string& path) override {
    made.push_back(path);
    // The path is recorded but does not choose the model.
    RoleObject* rod = RoleObject::CreateMonster("hero.txt", std::nullopt, 0, nullptr, ConstDefine::NpcType::Monster, 1, 1);
    return rod;
  }
};

// "sounder.txt": the hero with the sounds "stand", "die", "move_water" and "step".
std::string SounderLine() {
  // The last two columns are parallel lists: the first name goes with the first file, so "stand"
  // plays "stand.wav". The empty columns only keep the later ones in place.
  return Columns({"sounder", "hero_bone.prefab", "root", "normalstand", "ns.clip", "body.txt|head.txt", "chest",
                  "1|1|1", "", "", "", "", "", "0", "0", "", "1|1|1", "", "", "", "",
                  "stand|die|move_water|step", "stand.wav|die.wav|water.wav|step.wav"});
}

class RoleObjectSoundsTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    scene.exists = false;
    RolesPorts::SetSound(&sound);
    RolesPorts::SetSettings(&settings);
    RolesPorts::SetMainPlayer(&control);
    for (const char* wav : {"stand.wav", "die.wav", "water.wav", "step.wav"}) {
      auto* clip = engine::Object::New<engine::AudioClip>(engine::AudioHeader{1, 1000, 20000});
      // Plays compares clips by name, so each clip must carry its file name.
      clip->set_name(wav);
      res.assets[wav] = clip;
    }
    config.roles["sounder.txt"] = Description(SounderLine());
  }
  void TearDown() override {
    // The ports hold plain pointers to this fixture's members, so they are cleared before those go
    // away.
    RolesPorts::SetSound(nullptr);
    RolesPorts::SetSettings(nullptr);
    RolesPorts::SetMainPlayer(nullptr);
    // One test puts its own local scene in this port. Setting the fixture's scene again keeps the
    // base TearDown from reaching an object that is already gone.
    RolesPorts::SetSceneQueries(&scene);
    RoleWorld::TearDown();
  }
  RoleObject* Sounder() {
    RoleObject* ro = Monster(Vector3(0, 0, 0));
    ro->LoadSurface("sounder.txt");
    Step();
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(ro->IsLoading, BaseObject::LoadingType::Finish);
    return ro;
  }
  static bool Plays(const engine::AudioSource* source, const char* clip) {
    // A null source counts as not playing, so callers may pass one that has been destroyed.
    return source && source->isPlaying() && source->clip() && source->clip()->name() == clip;
  }
  // Steps past `seconds` of game time.
  void StepPast(float seconds) {
    while (engine::Time::time() <= seconds) Step();
  }

  RecordingSound sound;
  VoiceSettings settings;
  WaterControl control;
};

TEST_F(RoleObjectSoundsTest, OneRelaxVoiceRepeatsTwoAlternateAndNoneComesWithin7Seconds) {
  RoleObject* ro = Monster(Vector3(0, 0, 0));
  LoadNow(ro);
  ro->RoleTab->RelaxSoundNamePathString = std::vector<std::string>{"only.wav"};
  for (int i = 0; i < 3; ++i) {
    ro->PlayRelaxSound(true);
    // StepPast takes a point in game time, not a length, so the wait is added to the current time.
    // 7.05 s just clears the 7 s gap.
    StepPast(engine::Time::time() + 7.05f);
  }
  EXPECT_EQ(sound.played, (std::vector<std::string>{"only.wav", "only.wav", "only.wav"}));

  sound.played.clear();
  ro->RoleTab->RelaxSoundNamePathString = std::vector<std::string>{"a.wav", "b.wav"};
  for (int i = 0; i < 6; ++i) {
    ro->PlayRelaxSound(true);
    StepPast(engine::Time::time() + 7.05f);
  }
  ASSERT_EQ(sound.played.size(), 6u);
  // With two voices, a different neighbour each time means strict alternation over the six plays.
  for (std::size_t i = 1; i < sound.played.size(); ++i) EXPECT_NE(sound.played[i], sound.played[i - 1]) << i;

  // 6 s after the last: nothing, and the last time stays.
  ro->PlayRelaxSound(true);
  const float last = ro->lastRelaxTalkTime;
  // 6 s is inside the gap. The refused call must not move the stored time either, or repeated
  // calls would push the next voice off for ever.
  StepPast(last + 6);
  ro->PlayRelaxSound(true);
  EXPECT_EQ(sound.played.size(), 7u);
  EXPECT_FLOAT_EQ(ro->lastRelaxTalkTime, last);

  // The voice setting off: nothing either.
  settings.voice = false;
  // 8 s after the last voice the gap is over, so only the setting can keep it silent.
  StepPast(last + 8);
  ro->PlayRelaxSound(true);
  EXPECT_EQ(sound.played.size(), 7u);
  EXPECT_FLOAT_EQ(ro->lastRelaxTalkTime, last);
}

TEST_F(RoleObjectSoundsTest, ARidersStandPlaysOnTheHorseAndItsDeathOnTheRider) {
  RoleObject* rider = Sounder();
  RoleObject* horse = Sounder();
  rider->Horse = horse;
  rider->IsRideHorse = true;
  rider->AudioPlayerLoop->Stop();  // each stood alone when its model loaded
  horse->AudioPlayerLoop->Stop();
  rider->PlayStandLoopAudio();
  // Both roles own the same sounds and both loops were stopped, so the one now playing shows which
  // role the call chose.
  EXPECT_TRUE(Plays(horse->AudioPlayerLoop.get(), "stand.wav"));
  EXPECT_FALSE(Plays(rider->AudioPlayerLoop.get(), "stand.wav"));

  // Death takes the rider off (the horse goes) and its sound plays on the rider.
  engine::Ref<engine::AudioSource> horseOneShot = horse->AudioPlayerOneShot;
  // The horse's source was taken beforehand, since the rider no longer leads to it after this. The
  // Ref reads as null if the source is destroyed.
  rider->OnDead();
  EXPECT_TRUE(Plays(rider->AudioPlayerOneShot.get(), "die.wav"));
  EXPECT_FALSE(Plays(horseOneShot.get(), "die.wav"));
}

TEST_F(RoleObjectSoundsTest, AMainPlayerInWaterPlaysMoveWaterForEveryStep) {
  RoleObject* ro = Sounder();
  ro->IsMainPlayer = true;
  ro->MainPlayerController = ro->gameObject()->AddComponent<PendingRolePart>();
  ro->RoleTab->MoveSoundRandom.emplace();
  // The only entry in the step table, so the random choice outside water has one possible result.
  ro->RoleTab->MoveSoundRandom->push_back({"step", 100});
  control.inWater = true;
  for (int i = 0; i < 3; ++i) {
    // Stopped first, so that a sound left from the previous pass cannot satisfy the check.
    ro->AudioPlayerOneShot->Stop();
    ro->PlayMoveStepAudio(ro->RoleTab.get());
    EXPECT_TRUE(Plays(ro->AudioPlayerOneShot.get(), "water.wav")) << i;
  }
  control.inWater = false;
  ro->PlayMoveStepAudio(ro->RoleTab.get());
  EXPECT_TRUE(Plays(ro->AudioPlayerOneShot.get(), "step.wav"));
}

TEST_F(RoleObjectSoundsTest, RoleScaleMovesTheHorseToHorseScaleTimesTheRidersOverTheSameTime) {
  RoleObject* rider = Monster(Vector3(0, 0, 0));
  RoleObject* horse = Monster(Vector3(0, 0, 0));
  LoadNow(rider);
  LoadNow(horse);
  rider->Horse = horse;
  rider->HorseScale = 1.5f;
  const float start = engine::Time::time();
  // Over 1 s the rider goes from 1 to 2 and the horse from 1 to 1.5 × 2 = 3. The checks at half
  // time only ask that both are under way, neither still at the start nor already at the end.
  rider->SetRoleScale(2, 1);
  StepPast(start + 0.5f);
  EXPECT_GT(rider->RoleScale(), 1.05f);
  EXPECT_LT(rider->RoleScale(), 1.95f);
  EXPECT_GT(horse->RoleScale(), 1.1f);
  EXPECT_LT(horse->RoleScale(), 2.9f);
  StepPast(start + 1.1f);
  EXPECT_NEAR(rider->RoleScale(), 2, 1e-4f);
  EXPECT_NEAR(horse->RoleScale(), 3, 1e-4f);
}

TEST_F(RoleObjectSoundsTest, LastingThenCancelPlaysTheCancelOnRoleAndRodAndRemovesTheRod) {
  RodScene rods;
  rods.exists = false;  // no visibility ticks: the role and its rod stay as the test sets them
  RolesPorts::SetSceneQueries(&rods);
  // Action 313 is played while fishing lasts and 314 when it is cancelled. Both need a row to be
  // found.
  for (int32_t action : {313, 314}) RolesPorts::SkillActions().actionTabs[action] = std::make_shared<RoleActionRow>();
  RoleObject* ro = Monster(Vector3(0, 0, 0));
  LoadNow(ro);
  ro->IsPlayer = true;
  // No visibility tick runs to set these flags, so the test sets them itself.
  ro->IsInScreen = true;

  ro->ShowRole = false;
  ro->OnFishing(3);  // not shown: nothing, not even the state
  EXPECT_EQ(ro->ECurrentFishState(), RoleObject::EFishState::TypeNone);
  EXPECT_TRUE(rods.made.empty());

  ro->ShowRole = true;
  ro->OnFishing(3);
  ASSERT_EQ(rods.made, (std::vector<std::string>{"Surface/Config/RoleConfig/Role_Prop/yugan/yugan.txt"}));
  RoleObject* rod = ro->FishingRod.get();
  ASSERT_NE(rod, nullptr);
  ASSERT_TRUE(ro->ActionPlayer && rod->ActionPlayer);
  EXPECT_EQ(ro->ECurrentFishState(), RoleObject::EFishState::TypeStateLasting);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions, (std::vector<std::string>{"313@2"}));
  EXPECT_TRUE(rod->gameObject()->activeSelf());

  ro->OnFishing(0);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).StopAll, 2);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions, (std::vector<std::string>{"313@2", "314@2"}));
  EXPECT_EQ(RecordingActionPlayer::Of(rod->ActionPlayer).Actions, (std::vector<std::string>{"313@2", "314@2"}));
  // The rod is hidden within the call but destroyed only later, which leaves the cancel action
  // time to run.
  EXPECT_FALSE(rod->gameObject()->activeSelf());
  engine::Ref<engine::GameObject> rodObject = rod->gameObject();

  const float cancelled = engine::Time::time();
  // At 0.2 s the rod object still exists and the state is still cancelling. By 0.35 s both have
  // ended, so the removal falls between the two.
  StepPast(cancelled + 0.2f);
  EXPECT_TRUE(rodObject);
  EXPECT_EQ(ro->ECurrentFishState(), RoleObject::EFishState::TypeStateCancel);
  StepPast(cancelled + 0.35f);
  EXPECT_FALSE(rodObject);
  EXPECT_FALSE(ro->FishingRod);
  EXPECT_EQ(ro->ECurrentFishState(), RoleObject::EFishState::TypeNone);
  // The action rows belong to the shared port, so they are cleared for the tests that follow.
  RolesPorts::SkillActions().actionTabs.clear();
}

}  // namespace
