/*
 * Follows ResourceManager's loads from request to callback, using bundle files that the tests
 * write themselves. A Load is either answered at once, as for a cached path, or waits in
 * requestList; Step runs frames, Settle runs them until the work is done, and CallLog records the
 * callbacks in order. Opens are asynchronous unless IsLoadingLevel or CutScenePreLoad is set. The
 * tests also look into the manager's lists and at Bundle::OpenCount, because what stays cached or
 * open afterwards is part of the behaviour.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/files/File.h"
#include "resource/ResourceTestSupport.h"
#include "resource/ResourceTextSource.h"
#include "core/CorePorts.h"
#include "resource/ResourcePorts.h"

using engine::Bundle;
using engine::Object;
using engine::TextAsset;
using restest::CallLog;
using restest::ResourceTest;

namespace {
// Gives <null> for a null object and for one that is not a text, so a mismatch is printed instead
// of dereferenced.
std::string TextOf(Object* o) {
  auto* t = o ? dynamic_cast<TextAsset*>(o) : nullptr;
  return t ? t->text() : std::string("<null>");
}
}  // namespace

using ResourceLoadTest = ResourceTest;

TEST_F(ResourceLoadTest, DuplicateLoadsShareOneRequestAndCallBackInOrder) {
  Single("Config/A.txt", "alpha");
  CallLog log;
  for (const char* ctx : {"1", "2", "3"}) rm->Load("Config/A.txt", LoadCachType::None, ctx, log.Callback());
  // The second and third load join the waiting request of the same path; each keeps its own
  // context, which the loop below uses to prove the order.
  EXPECT_EQ(rm->requestList.size(), 1u);
  EXPECT_TRUE(rm->IsResLoading("CONFIG/a.txt"));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log.calls[i].context, std::to_string(i + 1));
    EXPECT_EQ(log.calls[i].asset, log.calls[0].asset);
  }
  // The asset outlives its bundle: no bundle is open any more when the text is read here.
  EXPECT_EQ(TextOf(log.calls[0].asset.get()), "alpha");
  EXPECT_FALSE(rm->IsResLoading("Config/A.txt"));
  EXPECT_EQ(rm->LoadingCount, 0);
  EXPECT_EQ(Bundle::OpenCount(), 0u);  // a single-asset bundle closes after a type None load
}

TEST_F(ResourceLoadTest, ACachedPathCallsBackBeforeLoadReturns) {
  Single("Config/A.txt", "alpha");
  CallLog log;
  rm->Load("Config/A.txt", LoadCachType::Obj, "first", log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(rm->IsResInCache("config/A.TXT"));
  // The hit is answered inside Load although this load asks for type None, so a caller must be
  // ready for its callback before Load returns.
  rm->Load("Config/A.txt", LoadCachType::None, "again", log.Callback());
  ASSERT_EQ(log.calls.size(), 2u);  // no frame stepped
  EXPECT_EQ(log.calls[1].asset, log.calls[0].asset);
  EXPECT_TRUE(rm->requestList.empty());
  // Type Obj closes its single-asset bundle; type AssetBundle keeps it in the bundle cache.
  EXPECT_TRUE(rm->cacheBundleList.empty());
  Single("Config/B.txt", "beta");
  rm->Load("Config/B.txt", LoadCachType::AssetBundle, "b", log.Callback());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(rm->cacheBundleList.count("config/b.txt"), 1u);
  EXPECT_EQ(Bundle::OpenCount(), 1u);
}

TEST_F(ResourceLoadTest, TenLoadsStartInOneFrameAndTheRestWait) {
  CallLog log;
  for (int i = 0; i < 12; ++i) {
    std::string path = "cfg/f" + std::to_string(i) + ".txt";
    Single(path, "x");
    rm->Load(path, LoadCachType::None, i, log.Callback());
  }
  // One step moves 10 of the 12 requests out of requestList. Their opens are asynchronous, so
  // LoadingCount still shows all 10 after the step.
  Step();
  EXPECT_EQ(rm->LoadingCount, 10);
  EXPECT_EQ(rm->requestList.size(), 2u);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.calls.size(), 12u);
}

TEST_F(ResourceLoadTest, ALevelLoadDrainsTenRequestsPerFrameSynchronously) {
  CallLog log;
  for (int i = 0; i < 25; ++i) {
    std::string path = "cfg/f" + std::to_string(i) + ".txt";
    Single(path, "x");
    rm->Load(path, LoadCachType::None, i, log.Callback());
  }
  // Makes each step start and finish its requests itself: 10 callbacks after the first step, 20
  // after the second, and the last 5 in the third.
  rm->IsLoadingLevel = true;
  std::vector<std::size_t> done;
  for (int f = 0; f < 3; ++f) {
    Step();
    done.push_back(log.calls.size());
  }
  EXPECT_EQ(done, (std::vector<std::size_t>{10, 20, 25}));
  for (const auto& c : log.calls) EXPECT_TRUE(c.hadAsset);
  EXPECT_EQ(rm->LoadingCount, 0);
}

TEST_F(ResourceLoadTest, UiRequestsJumpTheQueueNewestFirst) {
  CallLog log;
  auto load = [&](const std::string& name, LoadModelType model, bool mainPlayer = false) {
    Single("q/" + name + ".txt", name);
    rm->Load("q/" + name + ".txt", LoadCachType::None, model, false, mainPlayer, name, log.Callback());
  };
  for (const char* n : {"n1", "n2", "n3", "n4", "n5"}) load(n, LoadModelType::Other);
  // UI requests are put at the front, so of two the later one runs first. hero then goes in front
  // of both: the queue becomes hero, ui2, ui1, then n1 to n5 in their original order.
  load("ui1", LoadModelType::UI);
  load("ui2", LoadModelType::UI);
  load("hero", LoadModelType::RoleForce, true);
  EXPECT_TRUE(rm->IsLoadingUIRes());
  rm->CutScenePreLoad = true;  // synchronous: callbacks come in start order
  // Eight requests fit into the ten of one step, so a single step shows the whole order.
  Step();
  std::vector<std::string> order;
  for (const auto& c : log.calls) order.push_back(c.context);
  EXPECT_EQ(order, (std::vector<std::string>{"hero", "ui2", "ui1", "n1", "n2", "n3", "n4", "n5"}));
  EXPECT_FALSE(rm->IsLoadingUIRes());
}

TEST_F(ResourceLoadTest, ALevelReleaseEndsTheCallbacksOfEarlierLoads) {
  Single("Config/A.txt", "alpha");
  Single("Config/B.txt", "beta");
  Single("Config/C.txt", "gamma");
  // A limit of 1 keeps the two requests apart: A is started and B stays queued, so the release
  // meets one load in each state. a2 shares A's request and must fall silent with it.
  rm->MaxLoadingCount = 1;
  CallLog log;
  rm->Load("Config/A.txt", LoadCachType::Obj, "a", log.Callback());
  rm->Load("Config/A.txt", LoadCachType::Obj, "a2", log.Callback());
  rm->Load("Config/B.txt", LoadCachType::Obj, "b", log.Callback());
  Step();  // A in flight, B queued
  ASSERT_EQ(rm->LoadingCount, 1);
  rm->ReleaseAll();
  EXPECT_TRUE(rm->requestList.empty());
  EXPECT_TRUE(rm->loadedRequestList.empty());
  rm->Load("Config/C.txt", LoadCachType::None, "c", log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].context, "c");
  EXPECT_FALSE(rm->IsResInCache("Config/A.txt"));  // the old scene's asset is not kept
  // The dropped load has given its slot back; with a limit of 1, a slot still held by A would have
  // kept C from starting.
  EXPECT_EQ(rm->LoadingCount, 0);
}

TEST_F(ResourceLoadTest, TheEnglishVariantIsLoadedAndCachedUnderItsOwnPath) {
  struct English : ICurrentLanguage {
    std::string CurLanguage() override { return "English"; }
  } english;
  ResourcePorts::SetLanguage(&english);
  Index({"1\tui/a.png\t", "2\tui/a_english.png\t", "3\tui/a_en.png\t"});
  for (const char* p : {"ui/a.png", "ui/a_english.png", "ui/a_en.png"}) Single(p, restest::TinyPng());
  CallLog log;
  rm->Load("UI/a.png", LoadCachType::Obj, "x", log.Callback());
  // IsResLoading takes the path as given, while the request runs under the variant's name.
  // IsResInCache and LoadFromCache below answer for ui/a.png with the variant, so the two kinds of
  // question differ for the same path.
  EXPECT_FALSE(rm->IsResLoading("ui/a.png"));
  EXPECT_TRUE(rm->IsResLoading("ui/a_english.png"));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 1u);
  ASSERT_TRUE(log.calls[0].hadAsset);
  EXPECT_EQ(log.calls[0].asset->name(), "a_english");
  EXPECT_EQ(rm->cacheObjList.count("ui/a_english.png"), 1u);
  EXPECT_TRUE(rm->IsResInCache("ui/a.png"));
  EXPECT_EQ(rm->LoadFromCache("ui/a.png"), log.calls[0].asset.get());
}

TEST_F(ResourceLoadTest, ASoundKeepsItsSingleAssetBundleOpen) {
  // The sound's bundle holds a text here: what decides is the path's ".ogg".
  engine::BundleWriter w("sound/b.bytes");
  w.AddAsset("sound/b.txt", "b");
  Write(w, "sound/b.bytes");
  CallLog log;
  // Type Obj would close a single-asset bundle after the load; the .ogg path keeps this one cached
  // all the same, marked IsAudio.
  rm->Load("sound/b.ogg", LoadCachType::Obj, "b", log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_TRUE(log.calls[0].hadAsset);
  EXPECT_EQ(rm->cacheBundleList.count("sound/b.ogg"), 1u);
  EXPECT_TRUE(rm->cacheBundleList.at("sound/b.ogg").IsAudio);
  rm->ReleaseRes("sound/b.ogg");
  EXPECT_EQ(Bundle::OpenCount(), 1u);  // released, yet the sound's bundle stays open
}

TEST_F(ResourceLoadTest, AWaitingRequestEndsWhenTheOpenItWaitsForFails) {
  // Two paths of one shared bundle whose file is missing, then damaged.
  Index({"1\tui/a.txt\tui/shared.bytes", "2\tui/b.txt\tui/shared.bytes"});
  for (int round = 0; round < 2; ++round) {
    // The first round has no file at all; the second finds one that is no bundle, so the open
    // fails on its content.
    if (round == 1) engine::File::WriteAllText(PackagePath("ui/shared.bytes"), "not a zip");
    CallLog log;
    errors.clear();
    rm->Load("ui/a.txt", LoadCachType::Obj, "a", log.Callback());
    // b names the same bundle, so it waits for a's open instead of starting one. When that open
    // fails, b has to be called back too, or it would wait for ever and Settle could not finish.
    rm->Load("ui/b.txt", LoadCachType::Obj, "b", log.Callback());
    ASSERT_TRUE(Settle()) << round;
    ASSERT_EQ(log.calls.size(), 2u) << round;
    EXPECT_FALSE(log.calls[0].hadAsset);
    EXPECT_FALSE(log.calls[1].hadAsset);
    EXPECT_TRUE(HasError("ui/shared.bytes")) << round;
    EXPECT_FALSE(rm->IsWorking());
    EXPECT_TRUE(rm->cacheObjList.empty());  // a failed open caches nothing: the next load tries again
  }
}

TEST_F(ResourceLoadTest, AWaitingRequestTakesASingleAssetBundleThatIsNotCached) {
  // Without an index "ui/x.png" and "ui/x.txt" are the one single-asset bundle ui/x.bytes.
  Single("ui/x.txt", "x");
  CallLog log;
  rm->Load("ui/x.txt", LoadCachType::Obj, "txt", log.Callback());
  // Both paths map to ui/x.bytes, so png waits for txt's open. Type Obj caches no bundle, so the
  // waiter cannot look the handle up in cacheBundleList afterwards; it still receives the bundle's
  // single asset, despite the other extension.
  rm->Load("ui/x.png", LoadCachType::Obj, "png", log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(TextOf(log.calls[0].asset.get()), "x");
  EXPECT_EQ(log.calls[1].asset, log.calls[0].asset);
  // errors.front() is evaluated only if the check fails, so an empty list is never read.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(Bundle::OpenCount(), 0u);  // closed once its last user was done
}

TEST_F(ResourceLoadTest, ABundleFileIsOpenedOnceBySynchronousAndImmediateLoads) {
  Index({"1\tui/a.txt\tui/shared.bytes", "2\tui/b.txt\tui/shared.bytes", "3\tcfg/s.txt\t"});
  engine::BundleWriter w("ui/shared.bytes");
  w.AddAsset("ui/a.txt", "a").AddAsset("ui/b.txt", "b");
  Write(w, "ui/shared.bytes");
  Single("cfg/s.txt", "s");
  CallLog log;
  rm->Load("ui/a.txt", LoadCachType::Obj, "a", log.Callback());
  Step();  // the asynchronous open of ui/shared.bytes is in flight
  ASSERT_TRUE(rm->loadingBundleList.count("ui/shared.bytes"));
  rm->Load("ui/b.txt", LoadCachType::Obj, "b", log.Callback());
  rm->IsLoadingLevel = true;  // b loads synchronously while a's open is still in flight
  // b needs the file that a's open is still working on. Opening it a second time would log the
  // "already loaded" error that the last check of this test looks for; one open bundle must serve
  // both.
  Step();
  rm->IsLoadingLevel = false;
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(TextOf(rm->LoadFromCache("ui/a.txt")), "a");
  EXPECT_EQ(TextOf(rm->LoadFromCache("ui/b.txt")), "b");
  EXPECT_EQ(Bundle::OpenCount(), 1u);

  // LoadNow of a single-asset bundle that the cache holds open takes that handle.
  rm->Load("cfg/s.txt", LoadCachType::AssetBundle, "s", log.Callback());
  ASSERT_TRUE(Settle());
  Object* cached = rm->LoadFromCache("cfg/s.txt");
  EXPECT_EQ(rm->LoadNow("CFG/S.txt"), cached);
  EXPECT_EQ(rm->LoadFromCache("cfg/s.txt"), cached);
  EXPECT_EQ(Bundle::OpenCount(), 2u);
  EXPECT_EQ(TextOf(rm->LoadNow("ui/b.txt")), "b");
  EXPECT_FALSE(HasError("already loaded")) << (errors.empty() ? "" : errors.front());
}

TEST_F(ResourceLoadTest, ALoadSharingABundleOpenKeepsTheEntryOfTheLoadThatCachedIt) {
  // Two paths of one shared bundle start in one frame, so the second shares the first's open;
  // whichever of them asks for the change-scene bundle, a level release keeps the bundle and the
  // change-scene asset loaded from it.
  Index({"1\tui/a.txt\tui/shared.bytes", "2\tui/b.txt\tui/shared.bytes"});
  engine::BundleWriter w("ui/shared.bytes");
  w.AddAsset("ui/a.txt", "a").AddAsset("ui/b.txt", "b");
  Write(w, "ui/shared.bytes");
  for (bool firstKeeps : {true, false}) {
    const std::string keep = firstKeeps ? "ui/a.txt" : "ui/b.txt";
    const std::string drop = firstKeeps ? "ui/b.txt" : "ui/a.txt";
    CallLog log;
    // The flag after the model type asks to keep the entry across a scene change; exactly one of
    // the two loads sets it in each round.
    rm->Load("ui/a.txt", LoadCachType::Obj, LoadModelType::None, firstKeeps, "a", log.Callback());
    rm->Load("ui/b.txt", LoadCachType::Obj, LoadModelType::None, !firstKeeps, "b", log.Callback());
    ASSERT_TRUE(Settle());
    ASSERT_EQ(log.calls.size(), 2u);
    ASSERT_EQ(rm->cacheBundleList.count("ui/shared.bytes"), 1u);
    // The flags are merged: the entry is kept if either load asked for it, whether that load
    // opened the bundle or only waited.
    EXPECT_TRUE(rm->cacheBundleList.at("ui/shared.bytes").ChangeScene) << keep;
    rm->ReleaseAll();
    EXPECT_EQ(rm->cacheBundleList.count("ui/shared.bytes"), 1u) << keep;
    EXPECT_EQ(TextOf(rm->LoadFromCache(keep)), keep.substr(3, 1));
    EXPECT_FALSE(rm->IsResInCache(drop));
    rm->OnFixReleaseAll();  // the next round opens the bundle anew
    ASSERT_EQ(Bundle::OpenCount(), 0u);
  }
}

TEST_F(ResourceLoadTest, MissingCorruptAndEscapingBundlesAreFailedLoads) {
  Single("cfg/good.txt", "good");
  engine::File::WriteAllText(PackagePath("cfg/bad.bytes"), "garbage");
  std::filesystem::create_directories(root / "outside");
  // A complete bundle is written at this place, so the load has to fail because of its path and
  // not because the file is missing.
  engine::BundleWriter w("../outside/secret.bytes");
  w.AddAsset("secret.txt", "secret");
  std::string error;
  ASSERT_TRUE(w.WriteFile((root / "outside" / "secret.bytes").string(), error));
  struct Case {
    const char* path;
    const char* error;
  } cases[] = {{"cfg/missing.txt", "cfg/missing.bytes"}, {"cfg/bad.txt", "cfg/bad.bytes"},
               {"../outside/secret.txt", "outside the package"}};
  for (const Case& c : cases) {
    CallLog log;
    errors.clear();
    rm->Load(c.path, LoadCachType::Obj, "x", log.Callback());
    ASSERT_TRUE(Settle()) << c.path;
    ASSERT_EQ(log.calls.size(), 1u) << c.path;
    EXPECT_FALSE(log.calls[0].hadAsset) << c.path;
    EXPECT_TRUE(HasError(c.error)) << c.path;
    EXPECT_EQ(rm->LoadNow(c.path), nullptr) << c.path;
  }
  EXPECT_EQ(TextOf(rm->LoadNow("cfg/good.txt")), "good");
  CallLog none;
  // A path without an extension is answered with no asset inside Load, before any frame is
  // stepped.
  rm->Load("no-extension", LoadCachType::Obj, "x", none.Callback());
  ASSERT_EQ(none.calls.size(), 1u);
  EXPECT_FALSE(none.calls[0].hadAsset);
}

TEST_F(ResourceLoadTest, CallbackFailuresAreLoggedAndTheOtherCallbacksStillRun) {
  Single("cfg/a.txt", "a");
  CallLog log;
  // Three callbacks wait on one request: the first throws, the second records, the third loads its
  // own path again. Each failure is logged by itself, so the throw neither stops the later
  // callbacks nor leaves an entry in loadedRequestList.
  rm->Load("cfg/a.txt", LoadCachType::None, "boom",
           AsyncLoadCallBack([](engine::Variant, Object*) { throw std::runtime_error("callback broke"); }));
  rm->Load("cfg/a.txt", LoadCachType::None, "2", log.Callback());
  rm->Load("cfg/a.txt", LoadCachType::None, "3",
           AsyncLoadCallBack([&](engine::Variant, Object*) {
             // A waiting request may not load its own path again: dropped and reported.
             rm->Load("cfg/a.txt", LoadCachType::None, "again", log.Callback());
           }));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].context, "2");
  EXPECT_TRUE(HasError("callback broke"));
  EXPECT_TRUE(HasError("禁止在loadfinish回调中加载同一资源：cfg/a.txt"));
  EXPECT_TRUE(rm->loadedRequestList.empty());
}

TEST_F(ResourceLoadTest, LoadNowServesListedPathsOnlyAndLeavesTheCacheAlone) {
  Single("Config/Resource.txt", "ID\tPath\r\n1\tconfig/a.txt\r\n");
  // Before any index every path is a single-asset bundle.
  EXPECT_EQ(TextOf(rm->LoadNow("Config/Resource.txt")), "ID\tPath\r\n1\tconfig/a.txt\r\n");
  Index({"1\tconfig/a.txt\t"});
  Single("Config/A.txt", "a");
  Single("Config/Unlisted.txt", "u");
  // The bundle file exists, but once an index is loaded, a path it does not list gives null.
  EXPECT_EQ(rm->LoadNow("Config/Unlisted.txt"), nullptr);
  EXPECT_EQ(TextOf(rm->LoadNow("config/a.txt")), "a");
  EXPECT_TRUE(rm->cacheObjList.empty());
  EXPECT_EQ(Bundle::OpenCount(), 0u);
}

TEST_F(ResourceLoadTest, TheChangeScenePreloadEndsOnceIdleForASecond) {
  struct Loading : ISceneLoading {
    int closes = 0;
    void CloseLoading() override { ++closes; }
  } loading;
  ResourcePorts::SetSceneLoading(&loading);
  rm->StartChangeScenePreload();
  Step(20);
  EXPECT_TRUE(rm->ChangeScene);
  // The idle second runs out between frame 20 and frame 40, and CloseLoading is called once at its
  // end, not on every idle frame.
  Step(20);
  EXPECT_FALSE(rm->ChangeScene);
  EXPECT_EQ(loading.closes, 1);
}

TEST_F(ResourceLoadTest, ConfigurationTablesReadTheirTextThroughTheManager) {
  Single("Config/map.txt", "ID\tName\r\n1\tfield\r\n");
  auto text = CorePorts::TextSource().LoadNow("Config/map.txt");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "ID\tName\r\n1\tfield\r\n");
  EXPECT_FALSE(CorePorts::TextSource().LoadNow("Config/none.txt").has_value());
  // A second manager keeps the first as Instance.
  auto* second = engine::GameObject::Create("Other")->AddComponent<ResourceManager>();
  EXPECT_EQ(ResourceManager::Instance.get(), rm);
  EXPECT_NE(second, rm);
  EXPECT_FALSE(warnings.empty());
}
