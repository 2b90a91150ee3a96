/*
 * Pins down the order in which a Player's frames call the callbacks of Behaviours, and how
 * destroying, disabling, pausing, quitting or throwing changes it. Tracer components append object
 * and callback names to one global log, which the tests compare after stepping the player.
 * AddComponent, SetActive and DestroyImmediate act at once, while Destroy and Quit take effect in
 * a Step, so the place where a test clears the log decides what it compares. The log outlives the
 * engines: the fixture clears it before each of its tests, and the last test, which has no
 * fixture, clears it itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

// Records each callback as "<object>.<callback>".
class Tracer : public Behaviour {
  MM_OBJECT(Tracer, Behaviour)
 public:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  // The name is logged before the hook runs, so objects the hook creates log after it, and a hook
  // that throws still leaves its Update in the log.
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnGUI() override { Note("OnGUI"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* what) { g_log.push_back(name() + "." + what); }
  std::function<void(Tracer&)> onUpdate;
};

// Only Update: the other callbacks must not be called on it.
class UpdateOnly : public Behaviour {
  MM_OBJECT(UpdateOnly, Behaviour)
 public:
  void Update() override { ++updates; }
  int updates = 0;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  Engine engine;
  Player player{engine};
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunInsideAddComponent) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Tracer>();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, ThreeFrameTraceKeepsTheEngineOrder) {
  GameObject* go = GameObject::Create("a");
  Tracer* t = go->AddComponent<Tracer>();
  t->onUpdate = [](Tracer& self) {
    // Added during Update: Start before this frame's LateUpdate, first Update next frame.
    if (Time::frameCount() == 1) {
      GameObject* b = GameObject::Create("b");
      b->AddComponent<Tracer>();
    }
    (void)self;
  };
  player.SetTrace([](std::string_view cb, Object*) {
    if (cb == "Invoke") g_log.push_back("invoke");
  });
  g_log.clear();
  // 0.02 s frames: exactly one fixed step each.
  player.RunFrames(3, 0.02);
  // b is created after frame 1's fixed step and takes no Update in that frame, but it does get
  // LateUpdate and OnGUI; from frame 2 it follows a in every phase.
  std::vector<std::string> expected = {
      // frame 1
      "a.Start", "a.FixedUpdate", "a.Update", "b.Awake", "b.OnEnable", "b.Start", "a.LateUpdate", "b.LateUpdate",
      "a.OnGUI", "b.OnGUI",
      // frame 2
      "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI",
      "b.OnGUI",
      // frame 3
      "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI",
      "b.OnGUI"};
  EXPECT_EQ(g_log, expected);
}

TEST_F(LifecycleTest, OnlyOverriddenCallbacksJoinTheLists) {
  EXPECT_EQ(detail::CallbackMaskOf<UpdateOnly>(), static_cast<uint32_t>(kUpdate));
  auto* u = GameObject::Create("u")->AddComponent<UpdateOnly>();
  player.RunFrames(2, 0.02);
  EXPECT_EQ(u->updates, 2);
}

TEST_F(LifecycleTest, DestroyInUpdateTakesEffectAtTheEndOfTheFrame) {
  GameObject* victim = GameObject::Create("victim");
  victim->AddComponent<Tracer>();
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(victim->transform());
  child->AddComponent<Tracer>();
  // The Refs read as null once their objects are destroyed, whereas the raw pointers victim and
  // child would dangle after the second Step.
  Ref<GameObject> victimRef(victim), childRef(child);
  Ref<Tracer> childTracer(child->GetComponent<Tracer>());

  GameObject* killer = GameObject::Create("killer");
  Tracer* k = killer->AddComponent<Tracer>();
  bool foundInLate = false;
  k->onUpdate = [&](Tracer&) {
    if (Time::frameCount() == 2) Object::Destroy(victim);
  };
  player.Step(0.02);
  g_log.clear();
  // The trace runs in the same frame as the Destroy call and still finds victim by name: the
  // object stays in the scene until the frame ends.
  player.SetTrace([&](std::string_view cb, Object*) {
    if (cb == "LateUpdate" && GameObject::Find("victim")) foundInLate = true;
  });
  player.Step(0.02);
  EXPECT_TRUE(foundInLate);
  // Still stepped in LateUpdate, then disabled and destroyed in pre-order.
  auto at = [&](const std::string& s) { return std::find(g_log.begin(), g_log.end(), s) - g_log.begin(); };
  // Both OnDisable calls come before the first OnDestroy: the whole subtree is switched off before
  // any part of it is destroyed.
  EXPECT_LT(at("victim.LateUpdate"), at("victim.OnDisable"));
  EXPECT_LT(at("victim.OnDisable"), at("child.OnDisable"));
  EXPECT_LT(at("child.OnDisable"), at("victim.OnDestroy"));
  EXPECT_LT(at("victim.OnDestroy"), at("child.OnDestroy"));
  EXPECT_EQ(victimRef.get(), nullptr);
  EXPECT_EQ(childRef.get(), nullptr);
  EXPECT_EQ(childTracer.get(), nullptr);
  EXPECT_EQ(GameObject::Find("victim"), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateDuringTheUpdateLoopSkipsTheDeadAndGoesOn) {
  std::vector<Ref<GameObject>> objs;
  for (const char* n : {"a", "b", "c"}) {
    GameObject* go = GameObject::Create(n);
    go->AddComponent<Tracer>();
    objs.emplace_back(go);
  }
  // a updates first, so b is gone before its own turn. The loop has to step over b's entry and
  // still reach c.
  objs[0]->GetComponent<Tracer>()->onUpdate = [&](Tracer&) { Object::DestroyImmediate(objs[1].get()); };
  player.Step(0.02);
  EXPECT_EQ(objs[1].get(), nullptr);
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "c.Update"), g_log.end());
  EXPECT_EQ(std::find(g_log.begin(), g_log.end(), "b.Update"), g_log.end());
}

// Once the lists have settled, a frame walks them without checking each entry; changes a
// callback makes must still hold from the next entry on.
TEST_F(LifecycleTest, ChangesDuringASettledUpdateLoopHoldFromTheNextEntry) {
  std::vector<Ref<GameObject>> objs;
  for (const char* n : {"a", "b", "c", "d"}) {
    GameObject* go = GameObject::Create(n);
    go->AddComponent<Tracer>();
    objs.emplace_back(go);
  }
  player.RunFrames(3, 0.02);
  Tracer* c = objs[2]->GetComponent<Tracer>();
  bool armed = true;
  objs[0]->GetComponent<Tracer>()->onUpdate = [&](Tracer& self) {
    if (!armed) return;
    armed = false;
    Object::DestroyImmediate(objs[1].get());
    c->set_enabled(false);  // and back at once: it joins again from the next frame
    c->set_enabled(true);
    GameObject::Create("e")->AddComponent<Tracer>();
    self.Note("done");
  };
  auto updates = [&] {
    std::vector<std::string> out;
    // The dot matters: "a.LateUpdate" and "a.FixedUpdate" end in "Update" but not in ".Update".
    // "a.done" is left out as well.
    for (const std::string& s : g_log)
      if (s.ends_with(".Update")) out.push_back(s);
    return out;
  };
  g_log.clear();
  player.Step(0.02);
  // b is dead, c left the lists and rejoined, and e is new, so just a and d run. Next frame c is
  // back in its old place before d rather than at the end, and e comes last.
  EXPECT_EQ(updates(), (std::vector<std::string>{"a.Update", "d.Update"}));
  g_log.clear();
  player.Step(0.02);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a.Update", "c.Update", "d.Update", "e.Update"}));
}

TEST_F(LifecycleTest, SetActiveOverASubtree) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  parent->AddComponent<Tracer>();
  Tracer* ct = child->AddComponent<Tracer>();
  int ticks = 0;
  // ticks is passed as a parameter, not captured. The lambda object is a temporary that is gone
  // after this statement, while the coroutine lives on; parameters are kept in the coroutine's own
  // frame, captures are not.
  ct->StartCoroutine([](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  }(ticks));
  player.Step(0.02);
  g_log.clear();

  parent->SetActive(false);
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  // The child's own flag stays true; activeInHierarchy is false because its parent is off. That is
  // why SetActive(true) on the parent alone brings the child back.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  // Deactivation ends the child's coroutine at once, before another frame, so ticks stands still
  // below.
  EXPECT_EQ(engine.routines.CountFor(ct), 0);
  int before = ticks;
  g_log.clear();
  player.RunFrames(2, 0.02);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(ticks, before);

  parent->SetActive(true);
  // Awake only the first time; OnEnable again.
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, AwakeWaitsForTheFirstActivation) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Tracer>();
  EXPECT_TRUE(g_log.empty());
  go->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdateAndStartsWhenEnabled) {
  GameObject* go = GameObject::Create("a");
  Tracer* t = go->AddComponent<Tracer>();
  // Disabled before the first frame, so Awake has run but Start has not. Enabling logs OnEnable at
  // once; Start waits for the next Step.
  t->set_enabled(false);
  g_log.clear();
  player.Step(0.02);
  EXPECT_TRUE(g_log.empty());
  t->set_enabled(true);
  player.Step(0.02);
  EXPECT_EQ(g_log.at(0), "a.OnEnable");
  EXPECT_EQ(g_log.at(1), "a.Start");
}

TEST_F(LifecycleTest, ExceptionsInCallbacksAreReportedAndTheFrameGoesOn) {
  int exceptions = 0;
  engine.logMessageReceived += [&](const std::string& msg, const std::string& stack, LogType type) {
    if (type == LogType::Exception && msg == "boom" && stack.empty()) ++exceptions;
  };
  GameObject::Create("a")->AddComponent<Tracer>()->onUpdate = [](Tracer&) { throw std::runtime_error("boom"); };
  GameObject::Create("b")->AddComponent<Tracer>();
  player.Step(0.02);
  EXPECT_EQ(exceptions, 1);
  // b comes after a, and LateUpdate after Update, so this entry shows the frame went on past the
  // throw.
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "b.LateUpdate"), g_log.end());
}

TEST_F(LifecycleTest, DestroyingAComponentDisablesThenDestroysIt) {
  GameObject* go = GameObject::Create("a");
  Tracer* t = go->AddComponent<Tracer>();
  g_log.clear();
  Object::Destroy(t);
  EXPECT_EQ(go->GetComponent<Tracer>(), nullptr);  // marked: no longer found
  player.Step(0.02);
  EXPECT_EQ(g_log.back(), "a.OnDestroy");
  EXPECT_EQ(g_log.at(g_log.size() - 2), "a.OnDisable");
  EXPECT_EQ(go->components().size(), 1u);
  Object::Destroy(go->transform());  // refused
  player.Step(0.02);
  EXPECT_NE(go->transform(), nullptr);
}

TEST_F(LifecycleTest, ComponentsByClassNameAndExecutionOrder) {
  Reflect<Tracer>().ExecutionOrder(-10);
  Reflect<UpdateOnly>();
  GameObject* go = GameObject::Create("a");
  EXPECT_NE(go->AddComponent("UpdateOnly"), nullptr);
  EXPECT_EQ(go->AddComponent("NoSuchClass"), nullptr);
  EXPECT_NE(go->GetComponent(UpdateOnly::StaticClass()), nullptr);
  EXPECT_EQ(go->GetComponent(Tracer::StaticClass()), nullptr);
  // The order belongs to the class, not to this object, so it is put back to 0 for later users of
  // Tracer.
  Reflect<Tracer>().ExecutionOrder(0);
}

TEST_F(LifecycleTest, QuitCallsOnApplicationQuitAndDestroysEverything) {
  class Quitter : public Behaviour {
   public:
    void OnApplicationQuit() override { g_log.push_back("quit"); }
    void OnDestroy() override { g_log.push_back("destroy"); }
  };
  GameObject::Create("q")->AddComponent<Quitter>();
  Application::Quit();
  // Quit only asks; this Step calls OnApplicationQuit first and then destroys the objects, after
  // which none is live.
  player.Step(0.02);
  EXPECT_FALSE(player.IsRunning());
  EXPECT_EQ(g_log, (std::vector<std::string>{"quit", "destroy"}));
  EXPECT_EQ(engine.LiveObjectCount(), 0u);
}

TEST_F(LifecycleTest, PauseCallsPauseThenFocusAndStopsFrames) {
  class Pauser : public Behaviour {
   public:
    void OnApplicationPause(bool p) override { g_log.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { g_log.push_back(f ? "focus" : "blur"); }
    void Update() override { g_log.push_back("update"); }
  };
  GameObject::Create("p")->AddComponent<Pauser>();
  player.Pause(true);
  player.Step(0.02);
  player.Pause(false);
  // Resuming mirrors pausing: pause then blur, focus then resume. The Step between them adds no
  // update.
  EXPECT_EQ(g_log, (std::vector<std::string>{"pause", "blur", "focus", "resume"}));
}

}  // namespace

// A model's parts are root objects of their own that its clean-up destroys: the engine's end
// must not touch them again once they are gone.
TEST(LifecycleEndTest, AnEngineEndsWhenDestroyingOneRootDestroysALaterOne) {
  class Owner : public Behaviour {
   public:
    // A Ref, so that get() gives null if the part is already gone and OnDestroy leaves it alone.
    Ref<GameObject> part;
    void OnDestroy() override {
      if (GameObject* p = part.get()) Object::DestroyImmediate(p);
    }
  };
  g_log.clear();
  {
    Engine engine;
    Player player{engine};
    Owner* owner = GameObject::Create("model")->AddComponent<Owner>();
    GameObject* part = GameObject::Create("part");
    part->AddComponent<Tracer>();
    owner->part = part;
    player.Step(0.02);
  }
  // The engine ended at the brace above, and destroying the model also destroys the part. One
  // entry means the part was destroyed, and not a second time by the engine's own clean-up.
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "part.OnDestroy"), 1);
}
