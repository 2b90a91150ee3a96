/*
 * Takes the model base through whole loads against fake resource and configuration services, and
 * checks the stage it reports, what it shows and plays, and how often each path is requested and
 * released. SetUp installs the fakes, fills them with a skeleton, clips, sounds and parts, and
 * creates the role; a test then starts a load, and a player step finishes it. Holding answers back
 * lets a test act in the middle of a load and deliver the answer later. After DestroyRes a role
 * needs ReInit before it can load again.
 */
#include <gtest/gtest.h>

#include "roles/RolesPorts.h"
#include "RoleTestSupport.h"
#include "animation/AnimationEx.h"
#include "animation/ClipFixtures.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "roles/BaseObject.h"

using engine::Vector3;
using engine::WrapMode;
using L = BaseObject::LoadingType;
using namespace roletest;

namespace {

constexpr int32_t kAnim = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);

std::string Columns(std::vector<std::string> cols) {
  std::string out;
  for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? "\t" : "") + cols[i];
  return out;
}

// hero: a skeleton, two parts, body clips "normalstand" and "relax", the on-demand clip "skill",
// and three sounds.
std::string HeroLine(const std::string& parts = "body.txt|head.txt") {
  // The policies in column 13, 0|0|2, go with the clip names in order: normalstand and relax load
  // with the body, while the 2 leaves skill until a play asks for it.
  return Columns({"hero", "hero_bone.prefab", "root", "normalstand|relax|skill", "ns.clip|relax.clip|skill.clip", parts,
                  "chest", "1|1|1", "", "", "", "", "", "0|0|2", "0", "", "1|1|1", "", "", "", "",
                  "awake|always|loopy", "awake.wav|always.wav|loopy.wav"});
}

class BaseObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The role reaches its resources and configuration through these global ports, so the fakes
    // have to be in place before a test starts a load.
    RolesPorts::SetRoleRes(&res);
    RoleModelConfig::Install(&config);
    RolesPorts::Settings().setting = RolePlatformSetting{30, 10};
    engine::GameObject* bone = engine::GameObject::Create("hero_bone");
    engine::GameObject* hips = engine::GameObject::Create("hips");
    hips->transform()->SetParent(bone->transform(), false);
    engine::GameObject::Create("chest")->transform()->SetParent(hips->transform(), false);
    // Placed away from the origin, so that a local position of zero later proves that the load
    // moved the skeleton and did not merely keep the asset's position.
    bone->transform()->set_position(Vector3(500, 0, 0));
    res.assets["hero_bone.prefab"] = bone;
    for (const char* clip : {"ns.clip", "relax.clip", "skill.clip", "run.clip"})
      res.assets[clip] = animtest::Ready(animtest::PoseClip({"hips", "chest"}, {0.5f, 0, 0}), clip);
    for (const char* sound : {"awake.wav", "always.wav", "loopy.wav"})
      res.assets[sound] = engine::Object::New<engine::AudioClip>(engine::AudioHeader{1, 1000, 2000});
    config.roles["hero.txt"] = Description(HeroLine());
    config.models["body.txt"] = Part("body", 1, 1);
    config.models["head.txt"] = Part("head", 2, 1, false);
    role = engine::GameObject::Create("hero")->AddComponent<BaseObject>();
  }

  void Step(int frames = 1) {
    // A frame is 0.02 seconds, so 50 steps make one second of game time.
    for (int i = 0; i < frames; ++i) player.Step(0.02);
  }
  // Loads hero and runs the frame that finishes it.
  void LoadHero() {
    role->LoadSurface("hero.txt");
    Step();
    ASSERT_EQ(role->IsLoading, L::Finish);
  }
  // Lists the parts that survived the conflict rules, in load order.
  std::vector<std::string> PartNames() const {
    std::vector<std::string> names;
    for (const auto& t : role->AllModelsTab) names.push_back(t->Name);
    return names;
  }

  // Members are destroyed in reverse order, so the player and the engine go first, while the fakes
  // that their objects may still call are alive.
  FakeRoleRes res;
  FakeModelConfig config;
  engine::Engine engine;
  engine::Player player{engine};
  BaseObject* role = nullptr;
};

TEST_F(BaseObjectTest, LoadBuildsTheModelInStagesAndFinishes) {
  int finished = 0;
  engine::GameObject* seen = nullptr;
  role->LoadSurface("hero.txt", BaseObject::OnObjectLoadFinish([&](engine::GameObject* go) {
                      ++finished;
                      seen = go;
                    }));
  // The fakes answer within the request unless told to hold, so the load runs through description
  // and skeleton before LoadSurface returns. Only the finish waits for a frame.
  EXPECT_EQ(role->IsLoading, L::Models);
  EXPECT_EQ(finished, 0);
  Step();
  ASSERT_EQ(role->IsLoading, L::Finish);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(seen, role->gameObject());
  // The skinned body and the rigid head go to different lists, so only the sum gives the two
  // parts.
  EXPECT_EQ(role->AllSkinMeshRender.size() + role->AllMeshRender.size(), 2u);
  for (const auto& part : role->AllModel) EXPECT_TRUE(part->go->activeSelf());
  // The skinned body sits under the skeleton root, the rigid head on its bone.
  EXPECT_EQ(role->BoneRootTransform.get(), role->AllModel[0]->go->transform()->parent());
  EXPECT_EQ(role->FindBone("chest"), role->AllModel[1]->go->transform()->parent());
  // Body clips came with the body; the on-demand one did not.
  EXPECT_EQ(role->normalAnimations.size(), 2u);
  EXPECT_EQ(res.requested["skill.clip"], 0);
  EXPECT_TRUE(role->IsPlaying("normalstand"));
  EXPECT_TRUE(role->AudioPlayerOneShot->isPlaying());
  ASSERT_TRUE(role->AlwaysAudioPlayer);
  EXPECT_TRUE(role->AlwaysAudioPlayer->isPlaying());

  // The first finish shows the new model one frame late; a later finish does not.
  EXPECT_FLOAT_EQ(role->BoneRootTransform->position().y, -10000);
  Step();
  EXPECT_EQ(role->BoneRootTransform->localPosition(), Vector3(0, 0, 0));
  role->LoadLastSurface();
  Step();
  ASSERT_EQ(role->IsLoading, L::Finish);
  EXPECT_EQ(finished, 2);  // registered callbacks run at every finish
  EXPECT_EQ(role->BoneRootTransform->localPosition(), Vector3(0, 0, 0));

  // ReInit parks the next first finish again.
  role->DestroyRes();
  role->ReInit();
  role->LoadSurface("hero.txt");
  Step();
  EXPECT_FLOAT_EQ(role->BoneRootTransform->position().y, -10000);
  // The callback registered with the first load did not outlive the release and ReInit, so this
  // finish leaves the count at 2.
  EXPECT_EQ(finished, 2);
}

TEST_F(BaseObjectTest, PartConflictsKeepTheHeavierOrTheLaterPart) {
  // A part here is a name, a bit mask and a weight. Two parts conflict when their masks share a
  // bit: 3 and 2 share bit 1, while 1 and 2 share none. The lighter part goes, and at equal weight
  // the earlier one.
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<ModelObjectTab>> parts;  // the description's own
    std::vector<std::shared_ptr<ModelObjectTab>> extras;
    std::vector<std::string> kept;
  };
  // Built unsigned and then converted, as the top bit is the sign bit of the signed mask. Two
  // masks that share only this bit count as free of conflict.
  const int64_t bit63 = static_cast<int64_t>(1ull << 63);
  // In the second case a (mask 1, weight 3) removes b (mask 3, weight 2) through bit 0, and b
  // still removes c (mask 2, weight 1) through bit 1. Only a is left, although a and c share no
  // bit.
  const std::vector<Case> cases = {
      {"equal weights drop the earlier", {Part("a", 3, 5), Part("b", 2, 5), Part("c", 4, 1)}, {}, {"b", "c"}},
      {"a removed part still removes others", {Part("a", 1, 3), Part("b", 3, 2), Part("c", 2, 1)}, {}, {"a"}},
      {"bit 63 alone is no conflict", {Part("a", bit63, 1), Part("b", bit63 | 0, 1)}, {}, {"a", "b"}},
      {"an extra part loses to a later equal one", {Part("body", 1, 2)}, {Part("armour", 1, 2)}, {"body"}},
      {"a heavier extra part wins", {Part("body", 1, 2)}, {Part("armour", 1, 3)}, {"armour"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string paths;
    for (const auto& p : c.parts) {
      config.models[p->Name + ".txt"] = p;
      paths += (paths.empty() ? "" : "|") + p->Name + ".txt";
    }
    std::vector<std::string> extras;
    for (const auto& p : c.extras) {
      config.models[p->Name + ".txt"] = p;
      extras.push_back(p->Name + ".txt");
    }
    config.roles["conflict.txt"] = Description(HeroLine(paths));
    // Extra parts count as earlier than the description's own, which is why armour loses to body
    // at equal weight 2 and needs 3 to win.
    role->LoadSurface("conflict.txt", extras);
    // Read before the step: conflicts are settled from the part descriptions, ahead of the finish.
    EXPECT_EQ(PartNames(), c.kept);
    Step();
    EXPECT_EQ(role->IsLoading, L::Finish);
  }
}

TEST_F(BaseObjectTest, OnlyTheLatestOfTwoLoadsCompletes) {
  // Both loads still wait for their description: nothing reached the skeleton.
  config.holdRoles = true;
  role->LoadSurface("hero.txt");
  role->LoadSurface("hero.txt");
  config.holdRoles = false;
  ASSERT_EQ(config.heldRoles.size(), 2u);
  // This answer belongs to the first load, which the second has replaced. It must neither store
  // its description nor move the stage on.
  config.heldRoles[0]();
  EXPECT_EQ(role->IsLoading, L::Tab);
  EXPECT_FALSE(role->RoleTab);
  config.heldRoles[1]();
  Step();
  EXPECT_EQ(role->IsLoading, L::Finish);
  // The replaced load did not get as far as asking for a skeleton, so there is one request and
  // nothing to give back.
  EXPECT_EQ(res.requested["hero_bone.prefab"], 1);
  EXPECT_EQ(res.released["hero_bone.prefab"], 0);
}

TEST_F(BaseObjectTest, ASecondLoadReleasesTheFirstSkeletonOnceWhenItWasRequested) {
  res.held.insert("hero_bone.prefab");
  role->LoadSurface("hero.txt");
  ASSERT_EQ(role->IsLoading, L::Body);
  role->LoadSurface("hero.txt");
  // The replaced request is given back as soon as the second load starts, without waiting for its
  // answer. Releasing again when the answer comes would take the count below what was requested.
  EXPECT_EQ(res.released["hero_bone.prefab"], 1);
  res.Answer("hero_bone.prefab");  // the first answer is stale and needs no release
  EXPECT_EQ(res.released["hero_bone.prefab"], 1);
  Step();
  EXPECT_EQ(role->IsLoading, L::Finish);
  EXPECT_EQ(role->gameObject()->transform()->childCount(), 1 + 1);  // one skeleton and the always-sound holder
  role->DestroyRes();
  // Net is what is still held of a path, requests less releases; zero for each path means nothing
  // leaked and nothing was released twice.
  for (const auto& [path, n] : res.requested) EXPECT_EQ(res.Net(path), 0) << path;
}

TEST_F(BaseObjectTest, AReloadKeepsThePreviousModelPlayingUntilTheNewFinish) {
  LoadHero();
  role->PlayAnim("relax", 1, kAnim, WrapMode::Loop);
  Step(10);
  // Ten frames of 0.02 seconds bring the loop to about 0.2, far enough from the start to show a
  // restart.
  const float t = role->GetAnimTime("relax");
  ASSERT_GT(t, 0.1f);
  AnimationEx* oldPlayer = role->CurAnimationPlayer.get();

  // Holding the skeleton back splits the reload in two: the wait before it arrives, and the time
  // between its arrival and the finish.
  res.held.insert("hero_bone.prefab");
  role->LoadLastSurface();
  EXPECT_EQ(role->AnimationPlayer(), oldPlayer);  // the old skeleton stays until the new one arrives
  res.Answer("hero_bone.prefab");
  ASSERT_TRUE(role->GetCloneBoneTransform());
  // From the arrival on, two players exist. AnimationPlayer() still answers with the old one,
  // which is on screen, while CurAnimationPlayer already belongs to the new skeleton.
  EXPECT_NE(role->AnimationPlayer(), role->CurAnimationPlayer.get());
  EXPECT_TRUE(role->IsPlaying("relax"));
  EXPECT_FLOAT_EQ(role->GetAnimTime("relax"), t);
  EXPECT_EQ(role->FindBoneWithLoading("chest")->root(), role->transform()->root());
  // During the reload a bone search that allows for loading finds the old skeleton's bone, so
  // things attached to it stay with the visible model.
  EXPECT_TRUE(role->FindBoneWithLoading("chest")->IsChildOf(role->GetCloneBoneTransform()));
  // The old model is still playing this clip, so the first load's hold on it must last until the
  // finish.
  EXPECT_EQ(res.released["relax.clip"], 0);

  Step();
  ASSERT_EQ(role->IsLoading, L::Finish);
  EXPECT_FALSE(role->GetCloneBoneTransform());
  EXPECT_EQ(role->AnimationPlayer(), role->CurAnimationPlayer.get());
  // The first load's clips and sounds go with the hand-over, once each.
  EXPECT_EQ(res.released["relax.clip"], 1);
  EXPECT_EQ(res.released["awake.wav"], 1);
  // One skeleton and the holder of the always-playing sound; a third child would be an old
  // skeleton left behind.
  EXPECT_EQ(role->gameObject()->transform()->childCount(), 2);
}

TEST_F(BaseObjectTest, EffectPartsShareOneBudgetAcrossRoles) {
  config.models["fx1.txt"] = Part("fx1", 4, 1, false, true);
  config.models["fx2.txt"] = Part("fx2", 8, 1, false, true);
  config.models["fx3.txt"] = Part("fx3", 8, 1, false, true, true);
  config.roles["fx.txt"] = Description(HeroLine("fx1.txt|fx2.txt"));
  config.roles["fxforced.txt"] = Description(HeroLine("fx1.txt|fx3.txt"));
  struct Case {
    const char* what;
    const char* path;
    bool forceFlag;
    int32_t globalBefore;
    bool shown;
    int32_t globalAfter;
  };
  // Each role here has two effect parts and the limit is 10. From 9 they would make 11, so both
  // are hidden and the count stays; from 8 they make exactly 10, which is allowed. Forced effects
  // are shown without being counted, and one forcing part is enough for its whole role.
  const std::vector<Case> cases = {
      {"over the limit: hidden, not counted", "fx.txt", false, 9, false, 9},
      {"within the limit: shown and counted", "fx.txt", false, 8, true, 10},
      {"a part that forces its effects", "fxforced.txt", false, 9, true, 9},
      {"a role that forces its effects", "fx.txt", true, 9, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is shared by all roles, so it is set afresh to stand for effects that others
    // already show.
    res.ModelEffectCount() = c.globalBefore;
    role->IsForceShowModelEffect = c.forceFlag;
    role->LoadSurface(c.path);
    Step();
    ASSERT_EQ(role->IsLoading, L::Finish);
    for (const auto& part : role->AllMeshRender) EXPECT_EQ(part->go->activeSelf(), c.shown) << part->Tab->Name;
    EXPECT_EQ(res.ModelEffectCount(), c.globalAfter);
    role->DestroyRes();
    // The role gives back only what it counted: 10 returns to 8, while hidden or forced effects
    // leave 9 as it was.
    EXPECT_EQ(res.ModelEffectCount(), c.globalBefore);
    role->ReInit();
  }
}

TEST_F(BaseObjectTest, ADisplayModelLoadsOnlyItsTwoClipsAndNoSounds) {
  // The clip run comes first in the list, so its being skipped shows that the clips are chosen by
  // name and not by position.
  config.roles["show.txt"] = Description(Columns({"show", "hero_bone.prefab", "root", "run|normalstand|relax",
                                                   "run.clip|ns.clip|relax.clip", "body.txt", "", "1|1|1", "", "", "",
                                                   "", "", "", "", "", "1|1|1", "", "", "", "", "awake", "awake.wav"}));
  // Must be set before the load starts, as it decides which clips and sounds are requested.
  role->IsShowModel = true;
  role->LoadSurface("show.txt");
  Step();
  ASSERT_EQ(role->IsLoading, L::Finish);
  EXPECT_EQ(res.requested["run.clip"], 0);
  EXPECT_EQ(res.requested["ns.clip"], 1);
  EXPECT_EQ(res.requested["relax.clip"], 1);
  EXPECT_EQ(res.requested["awake.wav"], 0);
  EXPECT_FALSE(role->AudioPlayerOneShot->isPlaying());
}

TEST_F(BaseObjectTest, OnDemandClipsAreFetchedOnceAndHonourAStopOnTheWay) {
  LoadHero();
  res.held.insert("skill.clip");
  role->PlayAnim("skill", 1, kAnim, WrapMode::Once);
  role->PlayAnim("skill", 2, kAnim, WrapMode::Once);  // on its way: dropped
  EXPECT_EQ(res.requested["skill.clip"], 1);
  res.Answer("skill.clip");
  EXPECT_TRUE(role->IsPlaying("skill"));
  // The second call was dropped whole, its speed of 2 included; the clip plays with the values of
  // the call that started the fetch.
  EXPECT_FLOAT_EQ(role->GetAnimSpeed("skill"), 1);
  // Minus one means that no expiry is set while the clip plays; a sweep puts a real time here once
  // it finds the clip stopped.
  EXPECT_FLOAT_EQ(role->unLoadAnimationEndTime["skill"], -1);

  // Stopped while on its way: added, not played; the next play plays.
  role->DestroyRes();
  role->ReInit();
  LoadHero();
  res.held.insert("skill.clip");
  role->PlayAnim("skill", 1, kAnim, WrapMode::Once);
  // A stop cannot recall the request, so it cancels only the play that was to follow. The clip is
  // still added on arrival, and a later play needs no new fetch.
  role->StopAnim("skill");
  res.Answer("skill.clip");
  EXPECT_TRUE(role->HasAnim("skill"));
  EXPECT_FALSE(role->IsPlaying("skill"));
  role->PlayAnim("skill", 1, kAnim, WrapMode::Once);
  EXPECT_TRUE(role->IsPlaying("skill"));
}

TEST_F(BaseObjectTest, TheClipCacheReleasesAnOnDemandClipAfterItsCacheTime) {
  RolesPorts::Settings().setting.AnimationCacheTime = 1;
  LoadHero();
  role->PlayAnim("skill", 1, kAnim, WrapMode::Once);
  ASSERT_TRUE(role->IsPlaying("skill"));
  // Sweeps run every 2 s: the one at 2 s finds the clip (1 s long) stopped and gives it 1 s more;
  // the one at 4 s drops it.
  Step(150);
  // About 3 seconds have passed: one sweep has run and given the stopped clip its extra time, and
  // the next is still to come.
  EXPECT_TRUE(role->HasAnim("skill"));
  EXPECT_GE(role->unLoadAnimationEndTime["skill"], 0);
  // With the loading frame, 150 and 60 steps make 211 * 0.02 = 4.22 seconds, just past the sweep
  // at 4.
  Step(60);
  EXPECT_FALSE(role->HasAnim("skill"));
  EXPECT_EQ(res.released["skill.clip"], 1);
  EXPECT_TRUE(role->unLoadAnimations.empty());
}

TEST_F(BaseObjectTest, AClipNamedWhileLoadingPlaysAfterTheFinishOrIsSkippedWhenMissing) {
  res.held.insert("hero_bone.prefab");
  role->LoadSurface("hero.txt");
  // There is no player to use yet, so only the name is remembered until the finish.
  role->PlayAnim("skill", 1, kAnim, WrapMode::Once);
  EXPECT_EQ(role->LoadingRoleAnim, "skill");
  res.Answer("hero_bone.prefab");
  Step();
  ASSERT_EQ(role->IsLoading, L::Finish);
  EXPECT_TRUE(role->IsPlaying("skill"));
  EXPECT_TRUE(role->LoadingRoleAnim.empty());

  // The clip's resource is missing: the model still finishes.
  role->DestroyRes();
  role->ReInit();
  // Without the asset the fetch fails. The finish must not wait for a clip that will not come, and
  // the remembered name must be cleared, or the role would hang on it.
  res.assets.erase("skill.clip");
  res.held.insert("hero_bone.prefab");
  role->LoadSurface("hero.txt");
  role->PlayAnim("skill", 1, kAnim, WrapMode::Once);
  res.Answer("hero_bone.prefab");
  Step();
  EXPECT_EQ(role->IsLoading, L::Finish);
  EXPECT_TRUE(role->LoadingRoleAnim.empty());
  // A failed request has to be balanced as well, so nothing stays held for this path.
  EXPECT_EQ(res.Net("skill.clip"), 0);
}

TEST_F(BaseObjectTest, PauseNestsAndDePauseClears) {
  LoadHero();
  AnimationEx* player = role->AnimationPlayer();
  role->Pause(true);
  role->Pause(true);
  role->Pause(false);
  // Two pauses and one resume leave a count of 1, and the body runs only at 0.
  EXPECT_EQ(role->PauseCount, 1);
  EXPECT_FALSE(player->enabled());
  role->Pause(false);
  EXPECT_TRUE(player->enabled());
  role->Pause(false);  // unpaused: the count goes below zero and the body stops
  EXPECT_EQ(role->PauseCount, -1);
  EXPECT_FALSE(player->enabled());
  // Sets the count to 0 whatever it was, above or below, so it also mends an unmatched resume.
  role->DePause();
  EXPECT_EQ(role->PauseCount, 0);
  EXPECT_TRUE(player->enabled());
}

TEST_F(BaseObjectTest, ALoopingSoundStartsOnceAndAOneShotRestarts) {
  LoadHero();
  role->PlayAudio("loopy", true);
  Step(10);
  const float t = role->AudioPlayerLoop->time();
  ASSERT_GT(t, 0.1f);
  role->PlayAudio("loopy", true);
  // A looping sound that is already playing is left alone, so a caller may ask for it in each
  // frame without making it stutter.
  EXPECT_FLOAT_EQ(role->AudioPlayerLoop->time(), t);
  role->StopAudio("loopy");
  EXPECT_FALSE(role->AudioPlayerLoop->isPlaying());

  Step(10);
  ASSERT_GT(role->AudioPlayerOneShot->time(), 0.1f);
  role->PlayAudio("awake", false);
  // A one-shot goes back to its beginning even while it is playing, the opposite of the looping
  // case.
  EXPECT_LT(role->AudioPlayerOneShot->time(), 0.01f);
  role->PlayAudio("nothing", false);  // no such sound
  // An unknown name must not cut off the sound that is playing.
  EXPECT_TRUE(role->AudioPlayerOneShot->isPlaying());
}

TEST_F(BaseObjectTest, ActionResourcesAreCountedPerPathAndReleasedWithTheRole) {
  EXPECT_EQ(res.requested.size(), 0u);
  LoadHero();
  int answers = 0;
  auto cb = engine::Delegate<void(engine::Variant, engine::Object*)>([&](engine::Variant, engine::Object*) { ++answers; });
  // The return value is the number of the present load, by which a caller can tell later whether
  // the role has since loaded anew.
  EXPECT_EQ(role->LoadActionRes("FX/Hit.prefab", {}, cb), role->LoadCount);
  role->LoadActionRes("fx/hit.prefab", {}, cb);
  role->ReleaseActionRes("FX/HIT.prefab");
  EXPECT_EQ(answers, 2);
  // The paths are counted in lower case, so the three spellings share one entry: two loads less
  // one release leave 1.
  EXPECT_EQ(role->LoadedActionRes["fx/hit.prefab"], 1);
  EXPECT_EQ(res.Net("fx/hit.prefab"), 1);
  role->DestroyRes();
  EXPECT_EQ(res.Net("fx/hit.prefab"), 0);
  // After the release no load is current, so the request is refused with -1 and nothing new is
  // held.
  EXPECT_EQ(role->LoadActionRes("fx/hit.prefab", {}, cb), -1);
}

TEST_F(BaseObjectTest, ReleaseGivesBackEveryPathOnceAndASecondReleaseNothing) {
  LoadHero();
  // The on-demand clip and the reload that follows add holds of different kinds, so the release
  // below has to cover more than a plain first load.
  role->PlayAnim("skill", 1, kAnim, WrapMode::Once);
  role->LoadLastSurface();
  Step();
  role->DestroyRes();
  EXPECT_EQ(role->IsLoading, L::None);
  for (const auto& [path, n] : res.requested) EXPECT_EQ(res.Net(path), 0) << path;
  // A copy of all release counts; the second DestroyRes must leave every one of them unchanged.
  const auto released = res.released;
  role->DestroyRes();
  EXPECT_EQ(res.released, released);
  // Answers after the release are stale, and a load from a description starts nothing.
  role->LoadSurface(role->RoleTab);
  EXPECT_EQ(role->IsLoading, L::None);
}

TEST_F(BaseObjectTest, BrokenDescriptionsNeverComplete) {
  // Fewer than six columns: the record has no lists, so no part is ever asked for.
  config.roles["short.txt"] = Description("a\tb\tc");
  config.models["x.txt"] = Part("x", 1, 1);
  role->LoadSurface("short.txt", std::vector<std::string>{"x.txt"});
  Step(3);
  // Reading a short line succeeds but leaves the lists unset, so the load stops at its first stage
  // and further frames do not move it.
  EXPECT_EQ(role->IsLoading, L::Tab);

  // A hand-made record whose clip paths run short: the names without a path are skipped.
  auto tab = Description(HeroLine());
  tab->AnimResPathList = std::vector<std::string>{"ns.clip"};
  role->LoadSurface(tab);
  Step();
  EXPECT_EQ(role->IsLoading, L::Finish);
  EXPECT_EQ(res.requested["relax.clip"], 0);
  // Only normalstand has a path. The finish waits for this many clips, so counting relax and skill
  // as well would keep the model from completing.
  EXPECT_EQ(role->needLoadAnimCount, 1);
}

}  // namespace
