/*
 * Runs scene loads and unloads through an Engine and a Player, one Step at a time, and checks when
 * they take effect, which objects survive and in what order callbacks run. A request made through
 * SceneManager is carried out in a later Step, so the tests look at the state on both sides of
 * that step. Scenes come from the package directory, from a bundle file in it or from a bundle
 * built in memory. SceneTracer writes its lifecycle calls to one shared log, which a test clears
 * before the part it measures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

// Lives as long as the process, so entries from an earlier test stay until a test calls clear().
std::vector<std::string> g_log;

class SceneTracer : public Behaviour {
  MM_OBJECT(SceneTracer, Behaviour)
 public:
  // Filled from scene data under the reflected name "level"; stays 0 when the data leaves it out,
  // as for B in the trace scene.
  int level = 0;
  // Logs level too, which proves that fields are filled in before Awake runs: A logs 3, not the
  // default 0.
  void Awake() override { g_log.push_back("Awake " + name() + " " + std::to_string(level)); }
  void OnEnable() override { g_log.push_back("OnEnable " + name()); }
  void Start() override { g_log.push_back("Start " + name()); }
  void OnDestroy() override { g_log.push_back("OnDestroy " + name()); }
};

// The static's initialiser runs on the first call only, so the field is registered once however
// many tests call this. Call it before loading a scene that sets level by name.
void Declare() {
  static bool once = [] {
    Reflect<SceneTracer>().Field("level", &SceneTracer::level);
    return true;
  }();
  (void)once;
}

std::string PackageDir() { return std::string(MM_BINARY_DIR) + "/package"; }

EngineConfig PackageConfig() {
  EngineConfig cfg;
  cfg.profile.dataPath = PackageDir();
  cfg.profile.streamingAssetsPath = PackageDir();
  return cfg;
}

// One sceneLoaded notification, copied into plain values because the Scene it came from may be
// gone by the time it is checked: "empty" is replaced by "field" before the test ends.
struct Loaded {
  std::string name;
  int buildIndex;
  LoadSceneMode mode;
};


}  // namespace

TEST(SceneManagerTest, SingleLoadReplacesEverythingButDontDestroyOnLoadObjects) {
  Engine e(PackageConfig());
  Declare();
  Player player(e);
  std::vector<Loaded> loaded;
  SceneManager::sceneLoaded() += [&](Scene* s, LoadSceneMode m) { loaded.push_back({s->name(), s->buildIndex(), m}); };
  std::vector<std::string> unloaded;
  SceneManager::sceneUnloaded() += [&](Scene* s) { unloaded.push_back(s->name()); };
  g_log.clear();
  GameObject* old = GameObject::Create("Old");
  old->AddComponent<SceneTracer>();
  GameObject* keep = GameObject::Create("Keep");
  keep->AddComponent<SceneTracer>();
  Object::DontDestroyOnLoad(keep);
  // A Ref compares equal to nullptr once its object is destroyed, so it can be tested after the
  // step, when the raw pointer to Old can no longer be used.
  Ref<GameObject> oldRef(old), keepRef(keep);

  SceneManager::LoadScene("empty");
  EXPECT_NE(oldRef, nullptr);  // takes effect at the start of the next frame
  EXPECT_TRUE(loaded.empty());
  player.Step(0.02);
  EXPECT_EQ(oldRef, nullptr);
  EXPECT_NE(keepRef, nullptr);
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "OnDestroy Old"), g_log.end());
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, "empty");
  EXPECT_EQ(loaded[0].buildIndex, 1);
  EXPECT_EQ(loaded[0].mode, LoadSceneMode::Single);
  EXPECT_EQ(unloaded, (std::vector<std::string>{"Main"}));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "empty");
  // Keep now lives in the engine's dontDestroyOnLoadScene, and that scene is neither counted here
  // nor reported as unloaded above.
  EXPECT_EQ(SceneManager::sceneCount(), 1);

  // A scene from a bundle reports the list's size or more.
  ASSERT_NE(Bundle::LoadFromFile(PackageDir() + "/maps/field.bytes"), nullptr);
  SceneManager::LoadScene("field");
  player.Step(0.02);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[1].name, "field");
  // The build list is main (0) and empty (1), so its size, 2, is the index this scene gets.
  EXPECT_EQ(loaded[1].buildIndex, 2);
  EXPECT_NE(GameObject::Find("Ground/Rock"), nullptr);
  // Ground, wall, pond, sky, flag, ground marker, main camera, main light, sky box, gate, lever,
  // signpost and the near effects.
  EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 13);
  EXPECT_NE(keepRef, nullptr);
  EXPECT_EQ(keep->scene(), e.dontDestroyOnLoadScene());
}

// A carries level 3, its child B has no field data and its child Off is inactive. Awake and
// OnEnable run as a pair per object, parent first; sceneLoaded follows once for the scene, and the
// Starts come last. Off logs nothing.
TEST(SceneManagerTest, SceneLoadedComesAfterAwakeAndBeforeStart) {
  Engine e(PackageConfig());
  Declare();
  Player player(e);
  BundleWriter w("maps/trace.bytes");
  w.AddScene("maps/trace.scene", R"({"name": "trace", "roots": [
      {"name": "A", "components": [{"type": "SceneTracer", "fields": {"level": 3}}],
       "children": [{"name": "B", "components": [{"type": "SceneTracer"}]},
                    {"name": "Off", "active": false, "components": [{"type": "SceneTracer"}]}]}]})");
  std::string error;
  ASSERT_NE(Bundle::LoadFromMemory(w.Build(error)), nullptr) << error;
  g_log.clear();
  int index = -1;
  SceneManager::sceneLoaded() += [&](Scene* s, LoadSceneMode) {
    g_log.push_back("sceneLoaded");
    index = s->buildIndex();
  };
  SceneManager::LoadScene("trace");
  player.Step(0.02);
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake A 3", "OnEnable A", "Awake B 0", "OnEnable B", "sceneLoaded",
                                             "Start A", "Start B"}));
  EXPECT_EQ(index, 2);
  // The load happened at the frame's start, before its clocks advanced.
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.02f, 1e-6f);
  player.Step(0.5);
  // The 0.5 s step counts as 0.3333 s only, so the total is about 0.3533 s and not 0.52 s.
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.02f + 0.3333f, 1e-4f);  // clamped frame time
}

TEST(SceneManagerTest, AdditiveLoadsKeepTheActiveSceneAndUnloadRemovesThem) {
  Engine e(PackageConfig());
  Player player(e);
  GameObject* here = GameObject::Create("Here");
  Ref<GameObject> hereRef(here);
  ASSERT_NE(Bundle::LoadFromFile(PackageDir() + "/maps/field.bytes"), nullptr);
  std::vector<std::string> unloaded;
  SceneManager::sceneUnloaded() += [&](Scene* s) { unloaded.push_back(s->name()); };
  Scene* main = SceneManager::GetActiveScene();
  SceneManager::LoadScene("field", LoadSceneMode::Additive);
  player.Step(0.02);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  // The pointer taken before the load still matches: an additive load adds a scene but does not
  // make it the active one.
  EXPECT_EQ(SceneManager::GetActiveScene(), main);
  EXPECT_NE(hereRef, nullptr);
  Scene* field = SceneManager::GetSceneByName("field");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(GameObject::Find("Sky")->scene(), field);

  // An unload waits for the next step as a load does, so the operation is not done yet and the
  // scene's objects go in the step below.
  auto op = SceneManager::UnloadSceneAsync("field");
  EXPECT_FALSE(op->isDone());
  player.Step(0.02);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(GameObject::Find("Sky"), nullptr);
  EXPECT_EQ(unloaded, (std::vector<std::string>{"field"}));
  EXPECT_NE(hereRef, nullptr);
}

TEST(SceneManagerTest, AsynchronousLoadReportsProgressAndWaitsForActivation) {
  Engine e(PackageConfig());
  Player player(e);
  AsyncOperation::set_latencyFrames(3);
  int loaded = 0;
  SceneManager::sceneLoaded() += [&](Scene*, LoadSceneMode) { ++loaded; };
  auto op = SceneManager::LoadSceneAsync("empty");
  ASSERT_NE(op, nullptr);
  // Holds the finished load back, so the frames below can show it waiting.
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    player.Step(0.02);
    progress.push_back(op->progress());
  }
  // With a latency of 3 frames each step adds a third of 0.9. Frames 4 and 5 stay at 0.9 because
  // activation is held; 1 is reached only when the scene is activated.
  const float expected[] = {0.3f, 0.6f, 0.9f, 0.9f, 0.9f};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(progress[i], expected[i], 1e-6f) << "frame " << i + 1;
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(loaded, 0);
  op->allowSceneActivation = true;
  player.Step(0.02);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(op->progress(), 1.f);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "empty");
}

TEST(SceneManagerTest, AnUnknownSceneLogsAnErrorAndLoadsNothing) {
  Engine e(PackageConfig());
  Player player(e);
  Scene* before = SceneManager::GetActiveScene();
  GameObject* stay = GameObject::Create("Stay");
  Ref<GameObject> ref(stay);
  // Starts the count afresh, so the two errors expected below are one for each failed request.
  ResetLogCounts();
  SceneManager::LoadScene("nowhere");
  auto op = SceneManager::LoadSceneAsync("../nowhere");
  player.Step(0.02);
  EXPECT_EQ(GetLogCounts().errors, 2);
  // A failed load still hands back an operation that completes, so code waiting on it does not
  // wait forever.
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene(), before);
  EXPECT_NE(ref, nullptr);
  EXPECT_EQ(SceneManager::BuildIndexOf("main"), 0);
  EXPECT_EQ(SceneManager::buildList(), (std::vector<std::string>{"main", "empty"}));
}

namespace {

// Leaves the scene-loaded event when destroyed, as a script host does.
class SceneListener : public Behaviour {
  MM_OBJECT(SceneListener, Behaviour)
 public:
  void Awake() override { SceneManager::sceneLoaded() += handler; }
  void OnDestroy() override {
    SceneManager::sceneLoaded() -= handler;
    // The result is not needed; the call touches the asset state during teardown, which is what
    // the test is about.
    AsyncOperation::latencyFrames();
    // Counted last, so a count of one shows that both accesses above returned.
    ++destroyed;
  }
  std::function<void(Scene*, LoadSceneMode)> handler = [](Scene*, LoadSceneMode) {};
  // Static, so it can still be read after the component and its thread are gone.
  static inline int destroyed = 0;
};

}  // namespace

// An engine held by a thread-local made before the scene and asset state is first used is
// destroyed after the thread's later thread-locals: its objects' OnDestroy still reaches that state.
TEST(SceneManagerTest, AnEngineDestroyedAfterTheThreadsOtherStateStillTearsDownCleanly) {
  SceneListener::destroyed = 0;
  std::thread([] {
    // Made empty first and filled on the next line: thread-locals are destroyed in reverse order,
    // so those first used from the Engine's constructor onwards go before this one.
    thread_local std::unique_ptr<Engine> late;
    late = std::make_unique<Engine>();
    GameObject::Create("Host")->AddComponent<SceneListener>();
    AsyncOperation::set_latencyFrames(2);
  }).join();
  // join() returns after the thread's thread-locals are destroyed, so the count is final here.
  EXPECT_EQ(SceneListener::destroyed, 1);
}
