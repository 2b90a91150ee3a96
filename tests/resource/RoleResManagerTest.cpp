/*
 * Drives a RoleResManager against a resource manager and bundle files, stepping a game clock frame
 * by frame. Requests enter through LoadRoleRes, either at once or into a queue that a 0.2 s tick
 * sorts by distance and filters by player count and memory budget. Answers land in a call log,
 * where a context string tells the requests apart. Paths are reference counted: a path whose last
 * reference goes moves from ResCount to DeleteRes and leaves the cache once the cache time has
 * passed. Tests that use templates write them first, then call BuildIndex, then request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "resource/ResourcePorts.h"
#include "animation/AnimationClipEx.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "resource/ResourceTestSupport.h"
#include "resource/RoleResManager.h"

using restest::CallLog;

namespace {

// Answers with whatever its fields hold at the moment of the call, so a test can change the budget
// or the player count after installing it. The default of 20 players equals what the pending
// settings answer when no count is stored.
struct FakeRoleSettings : IRoleLoadSettings {
  RolePlatformBudget budget;
  int32_t players = 20;
  RolePlatformBudget GetCurPlatformSetting() override { return budget; }
  int32_t GetCurPlayerCount() override { return players; }
};

// A compressed clip of `bones` bones without curves: one preparation step per bone.
std::string ClipJson(int bones) {
  // The index and flag arrays get exactly one entry per name. With bones = 2 the names are "b0",
  // "b1", each index array is -1, -1 and the flags are false, false. The separator goes before
  // every element but the first, which keeps the JSON free of a trailing comma.
  std::string names, none, flags;
  for (int i = 0; i < bones; ++i) {
    names += (i ? ", \"b" : "\"b") + std::to_string(i) + "\"";
    none += i ? ", -1" : "-1";
    flags += i ? ", false" : "false";
  }
  return "{\"BoneNames\": [" + names + "], \"PositionBoneIndex\": [" + none + "], \"RotationBoneIndex\": [" + none +
         "], \"ScaleBoneIndex\": [" + none + "], \"IsCrossFade\": [" + flags + "], \"Length\": 1, \"FrameCount\": 2}";
}

// A scheduler next to a resource manager over real bundle files, on frames of 0.1 s: the
// scheduler ticks at 0.2, 0.4, ... s.
class RoleResManagerTest : public restest::ResourceTest {
 protected:
  static constexpr double kFrame = 0.1;

  // The base fixture goes first because `rm`, whose game object receives the scheduler, belongs to
  // it.
  void SetUp() override {
    ResourceTest::SetUp();
    rrm = rm->gameObject()->AddComponent<RoleResManager>();
  }

  // Hands over the address of the fixture's own member, so edits to `settings` made after this
  // call still take effect.
  void UseFakeSettings() { ResourcePorts::SetRoleSettings(&settings); }

  // A role template "prefab/role/<name>.prefab" in a bundle of its own, with an index row of
  // `memSize`; Index() then builds the index of every template written.
  std::string Template(const std::string& name, float memSize = 0) {
    const std::string path = "prefab/role/" + name + ".prefab";
    Single(path, "{\"name\": \"" + name + "\"}");
    // The columns follow the header in BuildIndex, with AssetBundlePath left empty. As the first
    // template, Template("big", 80) appends id 1, its path, an empty column and 80.000000.
    rows += std::to_string(++lastId) + "\t" + path + "\t\t" + std::to_string(memSize) + "\r\n";
    return path;
  }
  // Call it after the last Template, since only the rows gathered so far go into the index.
  void BuildIndex() { ResourceConfig::New()->LoadConfig("ID\tPath\tAssetBundlePath\tMemSize\r\n" + rows); }

  // The context is the role id as text, so Contexts() shows in which order queued roles were
  // answered.
  void Queue(int32_t id, const std::string& path, float distance, bool limited = true,
             LoadRequestType type = LoadRequestType::Res) {
    rrm->LoadRoleRes(id, path, false, limited, false, distance, false, type, engine::Variant(std::to_string(id)),
                     log.Callback());
  }
  // Goes past the queue: the load starts without waiting for a tick and is not count-limited. The
  // role id is 0 for all of these, so answers are told apart by `context`.
  void LoadNow(const std::string& path, bool main = false, const std::string& context = "now") {
    rrm->LoadRoleRes(0, path, true, false, main, 0, false, LoadRequestType::Res, engine::Variant(context),
                     log.Callback());
  }

  double Now() const { return engine::Time::timeAsDouble(); }
  // Frames of 0.1 s until the game clock reads `t`.
  void RunTo(double t) {
    while (Now() < t - 1e-9) player->Step(kFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) player->Step(kFrame);
  }
  // Reads the request map, not roleIdList. The two can differ: DestroyRole removes the map entry
  // at once, while the list entry stays until the next tick.
  bool Queued(int32_t id) const { return rrm->roleRequstList.contains(id); }
  std::vector<std::string> Contexts() const {
    std::vector<std::string> out;
    for (const auto& c : log.calls) out.push_back(c.context);
    return out;
  }
  // The condition asks only the resource manager, so tests that queue roles run to a tick before
  // calling this. The default of 40 frames is 4 s of game time.
  bool SettleLoads(int frames = 40) {
    return player->StepUntil([this] { return !rm->IsWorking(); }, frames, kFrame);
  }

  RoleResManager* rrm = nullptr;
  FakeRoleSettings settings;
  CallLog log;
  std::string rows;
  int lastId = 0;
};

}  // namespace

// ---- admission ----

TEST_F(RoleResManagerTest, ThePlayerCountAdmitsCountLimitedRolesOnlyWhileItHoldsAndFreesASlotOnDestroy) {
  // The pending settings answer the stored "PlayerCount", 20 when absent.
  EXPECT_EQ(ResourcePorts::RoleSettings().GetCurPlayerCount(), 20);
  const std::string path = Template("crowd");
  BuildIndex();
  LoadNow(path);  // held from now on: every role is served from the cache
  ASSERT_TRUE(SettleLoads());
  // Distance equals id, so role 21 is the farthest and the one left over when the count is full.
  // At most five ticks fit before 1.0 s, so 20 admitted roles mean at least four per tick when the
  // path is cached.
  for (int32_t id = 1; id <= 21; ++id) Queue(id, path, static_cast<float>(id));
  RunTo(1.0);
  EXPECT_EQ(rrm->CountedRoles(), 20u);
  EXPECT_TRUE(Queued(21));
  // Role 100 is farther away than the waiting role 21 and still gets through, so a role refused by
  // the count is skipped and does not block those behind it.
  Queue(100, path, 50, /*limited=*/false);
  RunTo(1.2);
  EXPECT_FALSE(Queued(100)) << "a role that is not count-limited loads regardless of the count";
  EXPECT_TRUE(Queued(21));

  rrm->LoadRoleFinish(3, true);  // loaded roles count as well
  // This takes the count from 20 to 19, and the next tick admits role 21 to make 20 again. Had
  // finishing role 3 given up its slot, the count would end at 19.
  rrm->DestroyRole(4, false);
  RunTo(1.4);
  EXPECT_FALSE(Queued(21));
  EXPECT_EQ(rrm->CountedRoles(), 20u);
  EXPECT_EQ(log.calls.back().context, "21");

  // A stored count takes over.
  engine::Prefs::SetInt("PlayerCount", 2);
  EXPECT_EQ(ResourcePorts::RoleSettings().GetCurPlayerCount(), 2);
}

// ---- load order ----

TEST_F(RoleResManagerTest, TheNearestTwoRolesStartInATickAndTheThirdInTheNext) {
  UseFakeSettings();
  const std::string far = Template("far"), near = Template("near"), mid = Template("mid");
  BuildIndex();
  // Queued as 5, 1, 3, so the answer order 1, 3, 5 below can come only from sorting by distance.
  Queue(5, far, 5);
  Queue(1, near, 1);
  Queue(3, mid, 3);
  RunTo(0.2);
  EXPECT_FALSE(Queued(1));
  EXPECT_FALSE(Queued(3));
  EXPECT_TRUE(Queued(5));
  EXPECT_TRUE(rm->IsResLoading(near));
  EXPECT_FALSE(rm->IsResLoading(far));
  RunTo(0.3);
  EXPECT_TRUE(Queued(5)) << "ticks are 0.2 s apart";
  RunTo(0.4);
  EXPECT_FALSE(Queued(5));
  ASSERT_TRUE(SettleLoads());
  EXPECT_EQ(Contexts(), (std::vector<std::string>{"1", "3", "5"}));
  for (const auto& c : log.calls) EXPECT_TRUE(c.hadAsset);
}

TEST_F(RoleResManagerTest, DuringASceneChangeEveryQueuedRoleStartsInOneTick) {
  UseFakeSettings();
  const std::string a = Template("a"), b = Template("b"), c = Template("c");
  BuildIndex();
  rm->StartChangeScenePreload();
  Queue(5, a, 5);
  Queue(1, b, 1);
  Queue(3, c, 3);
  // Three uncached templates are one more than an ordinary tick starts, so both the map and the
  // list being empty after this single tick shows that the limit is lifted.
  RunTo(0.2);
  EXPECT_TRUE(rrm->roleRequstList.empty());
  EXPECT_TRUE(rrm->roleIdList.empty());
}

TEST_F(RoleResManagerTest, TheOrderIsByDistanceStableForEqualOnesAndANewDistanceCountsTwiceForCountLimitedRoles) {
  UseFakeSettings();
  // No frame is stepped in this test, so no tick takes entries off the list before it is sorted by
  // hand.
  Queue(10, "prefab/role/x.prefab", 9);
  Queue(11, "prefab/role/x.prefab", 3, /*limited=*/false);
  Queue(12, "prefab/role/x.prefab", 5);
  Queue(13, "prefab/role/x.prefab", 3);
  Queue(14, "prefab/role/x.prefab", 3, /*limited=*/false);
  Queue(15, "prefab/role/x.prefab", 1);
  rrm->SetRoleLoadSortDistance(15, 4);  // count-limited: sorts at 8
  rrm->SetRoleLoadSortDistance(14, 6);  // not count-limited: at 6
  rrm->SetRoleLoadSortDistance(99, 0);  // no such role: nothing
  // The distances are now 3, 3, 5, 6, 8 and 9. Roles 11 and 13 tie at 3 and keep the order they
  // were queued in. Role 13 is count-limited and still sorts at 3, so the doubling applies to
  // SetRoleLoadSortDistance and not to the distance given when queuing.
  rrm->SortLoadList();
  std::vector<int32_t> order;
  for (const RoleLoadInfo& r : rrm->roleIdList) order.push_back(r.RoleId);
  EXPECT_EQ(order, (std::vector<int32_t>{11, 13, 12, 14, 15, 10}));
  EXPECT_FLOAT_EQ(rrm->roleIdList[4].RoleToMainDistance, 8);
}

// ---- memory ----

TEST_F(RoleResManagerTest, ARoleOverTheMemoryBudgetWaitsWhileALaterOneThatFitsStarts) {
  UseFakeSettings();
  settings.budget.RoleMemSize = 100;
  const std::string big = Template("big", 80), mid = Template("mid", 30), small = Template("small", 15);
  BuildIndex();
  Queue(1, big, 1);
  Queue(2, mid, 2);
  Queue(3, small, 3);
  // Taken by distance, 80 fits into 100, 80 + 30 = 110 does not, and 80 + 15 = 95 does. The budget
  // check therefore passes over role 2 and goes on to role 3.
  RunTo(0.2);
  EXPECT_FALSE(Queued(1));
  EXPECT_TRUE(Queued(2));
  EXPECT_FALSE(Queued(3));
  EXPECT_FLOAT_EQ(rrm->curMem, 95);
  EXPECT_EQ(rrm->curResMem.size(), 2u);

  // A path already loading is not summed again, nor one already held.
  Queue(4, big, 0.5f);
  RunTo(0.4);
  EXPECT_FALSE(Queued(4));
  EXPECT_FLOAT_EQ(rrm->curMem, 95);
  ASSERT_TRUE(SettleLoads());
  Queue(5, small, 0.5f);
  RunTo(0.6);
  EXPECT_FALSE(Queued(5));
  EXPECT_FLOAT_EQ(rrm->curMem, 95);
  // The sum does not fall when loads complete: 95 + 30 is still over 100, so role 2 keeps waiting.
  EXPECT_TRUE(Queued(2));
}

// ---- the cache time ----

TEST_F(RoleResManagerTest, AFreePathStaysCachedForTheCacheTimeAndComesBackWithoutAReload) {
  UseFakeSettings();
  settings.budget.ResourceCacheTime = 10;
  const std::string kept = Template("kept"), dropped = Template("dropped");
  BuildIndex();
  LoadNow(kept, false, "kept");
  LoadNow(dropped, false, "dropped");
  ASSERT_TRUE(SettleLoads());
  ASSERT_EQ(log.calls.size(), 2u);
  engine::Ref<engine::Object> keptAsset = log.calls[0].asset;

  // Releasing at 1.0 s makes the 10 s cache time end at 11.0 s, exactly on a tick. The first tick
  // beyond it is at 11.2 s, which is where the boundary is checked below.
  RunTo(1.0);
  rrm->ReleaseRes(kept);
  rrm->ReleaseRes(dropped);
  // The last release erases the count entry and parks the path in DeleteRes, while the asset
  // itself stays in the cache.
  EXPECT_TRUE(rrm->DeleteRes.contains(kept));
  EXPECT_FALSE(rrm->ResCount.contains(kept));

  RunTo(5.0);
  // Queuing alone cancels the release, before any tick has served the request. Otherwise the cache
  // time could run out while the request is still waiting.
  Queue(7, kept, 1);
  EXPECT_FALSE(rrm->DeleteRes.contains(kept)) << "asking again cancels the release";
  RunTo(5.2);
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_EQ(log.calls[2].asset, keptAsset) << "served from the cache";
  EXPECT_FALSE(rm->IsResLoading(kept));

  RunTo(11.0);
  EXPECT_TRUE(rm->IsResInCache(dropped)) << "free for exactly the cache time: still kept";
  RunTo(11.2);
  EXPECT_FALSE(rm->IsResInCache(dropped));
  EXPECT_FALSE(rrm->DeleteRes.contains(dropped));
  EXPECT_TRUE(rm->IsResInCache(kept));
  RunTo(20.0);
  EXPECT_TRUE(rm->IsResInCache(kept)) << "held again: never released";
}

// ---- scene change ----

TEST_F(RoleResManagerTest, ASceneChangeReleasesEveryPathOnceAndLateCompletionsCallNothing) {
  UseFakeSettings();
  // The paths meet the scene change in different states: `held` is counted, `freed` is waiting out
  // its cache time, `late` is still loading, and `queued` was requested through the queue.
  const std::string held = Template("held"), freed = Template("freed"), late = Template("late"),
                    queued = Template("queued");
  BuildIndex();
  LoadNow(held, false, "held");
  LoadNow(freed, false, "freed");
  ASSERT_TRUE(SettleLoads());
  rrm->ReleaseRes(freed);
  // Set only after the first two paths have loaded. Ten frames of latency keep `late` in flight
  // when the scene changes two frames later; a quicker load could be answered before the change.
  engine::AsyncOperation::set_latencyFrames(10);
  LoadNow(late, false, "late");
  Queue(4, queued, 1);
  Frames(2);
  ASSERT_TRUE(rm->IsResLoading(late));

  const int32_t level = rrm->LeveleId;
  rrm->ChangeScene();
  EXPECT_EQ(rrm->LeveleId, level + 1);
  EXPECT_FALSE(rm->IsResInCache(held));
  EXPECT_FALSE(rm->IsResInCache(freed));
  EXPECT_TRUE(rrm->ResCount.empty());
  EXPECT_TRUE(rrm->DeleteRes.empty());
  EXPECT_TRUE(rrm->LoadingResCount.empty());
  EXPECT_TRUE(rrm->roleIdList.empty());
  EXPECT_FLOAT_EQ(rrm->curMem, 0);

  ASSERT_TRUE(SettleLoads());
  // The extra second covers five more ticks, giving leftover requests and completions time to show
  // themselves. They must neither add to the two earlier contexts nor put an entry back into
  // LoadingResCount.
  RunTo(Now() + 1);
  EXPECT_EQ(Contexts(), (std::vector<std::string>{"held", "freed"}));
  EXPECT_TRUE(rrm->LoadingResCount.empty());
}

// ---- clips and effects ----

TEST_F(RoleResManagerTest, LoadedClipsArePreparedAHundredStepsAFrameAndAtOnceForTheMainPlayer) {
  UseFakeSettings();
  std::vector<std::string> clips;
  for (int i = 0; i < 50; ++i) {
    clips.push_back("anim/role/clip" + std::to_string(i) + ".clip");
    Single(clips.back(), ClipJson(3));
  }
  // Above the number of clips, so that all 50 can load side by side and wait for preparation
  // together. If they arrived over several frames, some would be prepared before the list reached
  // 50.
  rm->MaxLoadingCount = 100;
  // All clips share one role id. The list keeps one entry per role, so the limit of two roles per
  // tick does not spread these requests over many ticks.
  for (const std::string& c : clips) Queue(1, c, 1, false, LoadRequestType::NormalAnimAudio);
  ASSERT_TRUE(player->StepUntil([this] { return rrm->AnimationClipExList.size() == 50; }, 40, kFrame));
  EXPECT_TRUE(log.calls.empty()) << "no clip reaches its callback before its preparation";
  // 50 clips of 3 bones need 150 steps. The 100 steps of this frame complete 33 clips (99 steps)
  // but not a 34th; the other 17 need at most 51 and fit into the next frame.
  Frames(1);
  EXPECT_EQ(log.calls.size(), 33u);
  for (const auto& c : log.calls) {
    auto* clip = dynamic_cast<AnimationClipEx*>(c.asset.get());
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsInit);
  }
  Frames(1);
  EXPECT_EQ(log.calls.size(), 50u);
  // A settled path keeps its entry with a count of 0; at() would throw if the entry had been
  // erased.
  EXPECT_EQ(rrm->LoadingResCount.at(clips[0]), 0);

  // A main-player clip is prepared at once.
  Single("anim/role/main.clip", ClipJson(3));
  LoadNow("anim/role/main.clip", /*main=*/true, "main");
  ASSERT_TRUE(player->StepUntil([this] { return log.calls.size() == 51; }, 40, kFrame));
  EXPECT_TRUE(rrm->AnimationClipExList.empty());
  EXPECT_TRUE(dynamic_cast<AnimationClipEx*>(log.calls.back().asset.get())->IsInit);
}

TEST_F(RoleResManagerTest, WhileACutscenePreloadsEveryWaitingClipIsPreparedInOneFrame) {
  UseFakeSettings();
  rm->MaxLoadingCount = 100;
  for (int i = 0; i < 50; ++i) {
    const std::string c = "anim/cut/clip" + std::to_string(i) + ".clip";
    Single(c, ClipJson(3));
    Queue(1, c, 1, false, LoadRequestType::NormalAnimAudio);
  }
  ASSERT_TRUE(player->StepUntil([this] { return rrm->AnimationClipExList.size() == 50; }, 40, kFrame));
  // Set only once all 50 clips are waiting, so the 150 steps that take two frames in ordinary play
  // have to be done in the single frame that follows.
  rm->CutScenePreLoad = true;
  Frames(1);
  EXPECT_EQ(log.calls.size(), 50u);
}

TEST_F(RoleResManagerTest, EffectCopiesAreMadeOnePerFrameAndADestroyedEffectIsSkipped) {
  std::vector<std::string> copies;
  EffectInitCallBack keep([&copies](engine::GameObject* go) { copies.push_back(go ? go->name() : "none"); });
  engine::GameObject* a = engine::GameObject::Create("fxA");
  engine::GameObject* b = engine::GameObject::Create("fxB");
  engine::GameObject* c = engine::GameObject::Create("fxC");
  rrm->AddEffectInitRequest(a, keep);
  rrm->AddEffectInitRequest(b, keep);
  rrm->AddEffectInitRequest(nullptr, keep);  // ignored
  rrm->AddEffectInitRequest(c, nullptr);     // ignored
  rrm->AddEffectInitRequest(c, keep);
  EXPECT_EQ(rrm->EffectInitList.size(), 3u);
  // Destroyed after it was queued, so its entry is still in the list and uses up a frame: fxA is
  // copied in the first, nothing in the second, fxC in the third.
  engine::Object::DestroyImmediate(b);
  Frames(1);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(copies[0].find("fxA"), std::string::npos);
  Frames(1);
  EXPECT_EQ(copies.size(), 1u) << "the destroyed effect's frame copies nothing";
  Frames(1);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_NE(copies[1].find("fxC"), std::string::npos);
}

// ---- counts, releases and failing callbacks ----

TEST_F(RoleResManagerTest, AnOverReleaseIsClampedAndLoggedAndThePathIsStillReleased) {
  UseFakeSettings();
  settings.budget.ResourceCacheTime = 1;
  const std::string path = Template("over");
  BuildIndex();
  LoadNow(path);
  ASSERT_TRUE(SettleLoads());
  // The count is 1, so releasing 2 would take it to -1 without the clamp.
  rrm->ReleaseRes(path, 2);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find(path), std::string::npos);
  EXPECT_FALSE(rrm->ResCount.contains(path));
  EXPECT_TRUE(rrm->DeleteRes.contains(path)) << "the release check still runs";

  // A later request counts from 0 and holds the path again; its release frees it once.
  LoadNow(path);
  // A leftover -1 would make this request count 0, and the path could be released while it is in
  // use.
  EXPECT_EQ(rrm->ResCount.at(path), 1);
  // Three seconds is well past the 1 s cache time, so a release left over from before the new
  // request would have taken effect by now.
  RunTo(Now() + 3);
  EXPECT_TRUE(rm->IsResInCache(path)) << "held: not released";
  rrm->ReleaseRes(path);
  // Covers the 1 s cache time plus the wait for the next tick.
  RunTo(Now() + 1.5);
  EXPECT_FALSE(rm->IsResInCache(path));

  // A path never requested here is not counted, and not given to the resource manager.
  const std::size_t before = warnings.size();
  rrm->ReleaseRes("prefab/role/other.prefab");
  EXPECT_EQ(warnings.size(), before + 1);
  EXPECT_FALSE(rrm->ResCount.contains("prefab/role/other.prefab"));
  EXPECT_FALSE(rrm->DeleteRes.contains("prefab/role/other.prefab"));
}

TEST_F(RoleResManagerTest, AFailingCallbackIsLoggedAndTheRequestsAfterItAreStillSettledAndAnswered) {
  UseFakeSettings();
  const std::string a = Template("a"), b = Template("b");
  BuildIndex();
  // Both paths are loaded beforehand so that the two requests below are served from the cache in
  // the same tick, the throwing one first. An exception that escaped there would keep `b` from
  // being answered.
  LoadNow(a);
  LoadNow(b);
  ASSERT_TRUE(SettleLoads());
  std::vector<std::string> answered;
  rrm->LoadRoleRes(1, a, false, false, false, 1, false, LoadRequestType::Res, engine::Variant("a"),
                   AsyncLoadCallBack([](engine::Variant, engine::Object*) { throw std::runtime_error("boom"); }));
  rrm->LoadRoleRes(1, b, false, false, false, 1, false, LoadRequestType::Res, engine::Variant("b"),
                   AsyncLoadCallBack([&](engine::Variant ctx, engine::Object*) { answered.push_back(ctx.ToString()); }));
  Frames(2);  // one tick
  EXPECT_EQ(answered, (std::vector<std::string>{"b"}));
  EXPECT_TRUE(HasError("boom"));
  EXPECT_TRUE(HasError(a));
  // The in-flight count also goes down for the request whose callback threw.
  EXPECT_EQ(rrm->LoadingResCount.at(a), 0);
  EXPECT_EQ(rrm->LoadingResCount.at(b), 0);
  EXPECT_FALSE(Queued(1));
}

TEST_F(RoleResManagerTest, DestroyingARoleGivesBackItsQueuedClipsUnlessItIsForced) {
  UseFakeSettings();
  settings.players = 0;  // count-limited roles stay queued
  Queue(1, "prefab/role/model.prefab", 1, true, LoadRequestType::Res);
  Queue(1, "anim/role/run.clip", 1, true, LoadRequestType::NormalAnimAudio);
  Queue(2, "anim/role/walk.clip", 1, true, LoadRequestType::ExAnim);
  rrm->DestroyRole(2, /*force=*/true);
  EXPECT_TRUE(Queued(2)) << "a forced destroy leaves the queue to be served";
  rrm->DestroyRole(1, false);
  EXPECT_FALSE(Queued(1));
  // The clip is free; the model path stays counted until the role releases it itself.
  EXPECT_TRUE(rrm->DeleteRes.contains("anim/role/run.clip"));
  // The two counts part here: nothing is in flight for the model any more, but its reference
  // remains until ReleaseRes is called for it.
  EXPECT_EQ(rrm->ResCount.at("prefab/role/model.prefab"), 1);
  EXPECT_EQ(rrm->LoadingResCount.at("prefab/role/model.prefab"), 0);
  rrm->ReleaseRes("prefab/role/model.prefab");
  EXPECT_TRUE(rrm->DeleteRes.contains("prefab/role/model.prefab"));
  // The list holds roles 1 and 2 until this tick. Role 2 stays because a player count of 0 admits
  // no count-limited role.
  RunTo(0.2);
  EXPECT_EQ(rrm->roleIdList.size(), 1u) << "the destroyed role's entry goes at the next tick";
}

TEST_F(RoleResManagerTest, PathsThatCannotLoadAreAnsweredWithNothingAndSettled) {
  UseFakeSettings();
  rrm->LoadRoleRes(1, "", false, false, false, 1, false, LoadRequestType::Res, engine::Variant("empty"),
                   log.Callback());
  // No frame has been stepped, so the empty path was answered within LoadRoleRes itself.
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_FALSE(log.calls[0].hadAsset);
  EXPECT_TRUE(rrm->ResCount.empty()) << "an empty path is not counted";
  // Unlike the empty path, a name without an extension is counted and goes through the queue. It
  // still has to be answered, without an asset, and its in-flight count has to return to 0.
  Queue(2, "nodot", 1, false);
  RunTo(0.2);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_FALSE(log.calls[1].hadAsset);
  EXPECT_EQ(rrm->LoadingResCount.at("nodot"), 0);
  rrm->ReleaseRes("nodot");
  EXPECT_TRUE(rrm->DeleteRes.contains("nodot")) << "its reference goes like any other";
}
