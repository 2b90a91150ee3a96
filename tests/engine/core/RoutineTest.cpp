/*
 * Drives coroutines, delayed calls by name and messages through a real engine, one simulated frame
 * at a time. The fixture registers Ticker's two methods for lookup by name and puts one Ticker on
 * an object, then the tests start work on it and advance time through the player. Frame counts and
 * frame lengths are chosen so that a deadline falls between two checks. Results come back through
 * Ticker's counters, through locals passed by reference, or through the engine's log event, so
 * those locals must outlive the frames that are run.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"

using namespace engine;

namespace {

class Ticker : public Behaviour {
  MM_OBJECT(Ticker, Behaviour)
 public:
  void Tick() { ++ticks; }
  void Fire(int n) { fired += n; }
  int ticks = 0;
  int fired = 0;
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Invoke and SendMessage take method names as strings, so the names must be registered before
    // a test uses them. SetUp runs after the engine member is built, which GameObject::Create
    // relies on.
    Reflect<Ticker>().Method("Tick", &Ticker::Tick).Method("Fire", &Ticker::Fire);
    ticker = GameObject::Create("t")->AddComponent<Ticker>();
  }
  // Declared before player, which is constructed from it: members are built in this order and
  // destroyed in reverse, so the player never outlives its engine.
  Engine engine;
  Player player{engine};
  Ticker* ticker = nullptr;
};

TEST_F(RoutineTest, WaitForSecondsFollowsGameTime) {
  Time::set_timeScale(0.5f);
  bool resumed = false;
  double resumedAt = 0;
  // The locals go in as parameters, not captures. The lambda object is a temporary that dies at
  // the end of this statement, while the reference parameters are kept in the coroutine frame and
  // still work after the wait.
  ticker->StartCoroutine([](bool& flag, double& at) -> Routine {
    co_await WaitForSeconds{1};
    flag = true;
    at = Time::realtimeAsDouble();
  }(resumed, resumedAt));
  player.RunFrames(39, 0.05);  // 1.95 s real, 0.975 s game
  EXPECT_FALSE(resumed);
  // The 40th frame brings real time to 2.0 s and, at half scale, game time to 1.0 s, which ends
  // the wait. The recorded time is the unscaled clock, hence 2.0 and not 1.0.
  player.RunFrames(1, 0.05);
  EXPECT_TRUE(resumed);
  EXPECT_NEAR(resumedAt, 2.0, 1e-9);
}

TEST_F(RoutineTest, RoutinesRunAtOnceUntilTheirFirstWaitAndNest) {
  std::vector<int> steps;
  auto child = [](std::vector<int>& s) -> Routine {
    s.push_back(2);
    co_await NextFrame{};
    s.push_back(3);
  };
  auto parent = [&](std::vector<int>& s) -> Routine {
    s.push_back(1);
    co_await child(s);
    s.push_back(4);
  };
  ticker->StartCoroutine(parent(steps));
  // No frame has run yet: the parent pushed 1 and entered the child, which pushed 2 and stopped at
  // its wait. The 4 has to wait until the child finishes.
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  player.RunFrames(3, 0.02);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(engine.routines.Count(), 0);
}

TEST_F(RoutineTest, StoppingAndOwnerDeathEndRoutines) {
  int n = 0;
  auto loop = [](int& k) -> Routine {
    for (;;) {
      ++k;
      co_await NextFrame{};
    }
  };
  RoutineHandle h = ticker->StartCoroutine(loop(n));
  player.RunFrames(2, 0.02);
  // The start itself counts once, before any frame, and the two frames add one each: 1 + 2 = 3.
  EXPECT_EQ(n, 3);
  ticker->StopCoroutine(h);
  player.RunFrames(2, 0.02);
  EXPECT_EQ(n, 3);

  ticker->StartCoroutine(loop(n));
  // Disabling only the behaviour keeps it running.
  ticker->set_enabled(false);
  player.Step(0.02);
  // Starting the second loop made n 4 and the step made it 5, though the behaviour is disabled.
  EXPECT_EQ(n, 5);
  // Destroy is deferred, so the owner still lives through the next frame and the loop counts once
  // more. The second frame adds nothing.
  Object::Destroy(ticker->gameObject());
  player.RunFrames(2, 0.02);
  EXPECT_EQ(n, 6);  // ran in the frame of the destroy, never after
  EXPECT_EQ(engine.routines.Count(), 0);
}

TEST_F(RoutineTest, ExceptionInsideARoutineIsReportedAndEndsIt) {
  int reported = 0;
  engine.logMessageReceived += [&](const std::string&, const std::string&, LogType t) {
    if (t == LogType::Exception) ++reported;
  };
  ticker->StartCoroutine([]() -> Routine {
    // The wait moves the throw out of StartCoroutine and into a frame run by the player, so the
    // engine has to catch it there.
    co_await NextFrame{};
    throw std::runtime_error("bad");
  }());
  player.RunFrames(3, 0.02);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(engine.routines.Count(), 0);
}

TEST_F(RoutineTest, EndOfFrameAndFixedUpdateWaits) {
  std::vector<std::string> order;
  class Late : public Behaviour {
   public:
    std::vector<std::string>* out;
    void LateUpdate() override { out->push_back("late"); }
  };
  auto* late = ticker->gameObject()->AddComponent<Late>();
  // Must be set before the first frame, since LateUpdate dereferences it without a check.
  late->out = &order;
  ticker->StartCoroutine([](std::vector<std::string>& o) -> Routine {
    co_await WaitForEndOfFrame{};
    o.push_back("eof");
    co_await WaitForFixedUpdate{};
    o.push_back("fixed");
  }(order));
  player.RunFrames(2, 0.02);
  // The first frame gives "late" and then "eof". The fixed update wait ends in the second frame,
  // ahead of that frame's LateUpdate, so "fixed" comes before the last "late".
  EXPECT_EQ(order, (std::vector<std::string>{"late", "eof", "fixed", "late"}));
}

TEST_F(RoutineTest, InvokeFiresOnceAndRepeatingStopsOnCancel) {
  ticker->Invoke("Tick", 0.5f);
  EXPECT_TRUE(ticker->IsInvoking("Tick"));
  player.RunFrames(24, 0.02);  // 0.48 s
  EXPECT_EQ(ticker->ticks, 0);
  // Time goes from 0.48 s to 0.52 s. Two frames step clear of 0.5, so rounding in the summed frame
  // times cannot decide the result.
  player.RunFrames(2, 0.02);
  EXPECT_EQ(ticker->ticks, 1);
  player.RunFrames(50, 0.02);
  EXPECT_EQ(ticker->ticks, 1);
  EXPECT_FALSE(ticker->IsInvoking("Tick"));

  ticker->InvokeRepeating("Tick", 0, 0.1f);
  player.RunFrames(25, 0.02);  // fires at 0, 0.1, ..., 0.4 of its start
  int afterHalf = ticker->ticks;
  // A lower bound, because a call due at the 0.5 s edge may or may not fall into these 25 frames.
  // The exact count is saved and compared after the cancel.
  EXPECT_GE(afterHalf, 5);
  ticker->CancelInvoke();
  player.RunFrames(25, 0.02);
  EXPECT_EQ(ticker->ticks, afterHalf);
}

TEST_F(RoutineTest, InvokeStillFiresWhileDisabledAndDropsWhenDestroyed) {
  ticker->Invoke("Tick", 0.1f);
  ticker->set_enabled(false);
  player.RunFrames(10, 0.02);
  EXPECT_EQ(ticker->ticks, 1);
  ticker->Invoke("Tick", 0.1f);
  // After this call ticker dangles and must not be read, so reaching the end of the test is the
  // check.
  Object::DestroyImmediate(ticker);
  player.RunFrames(10, 0.02);  // nothing to call, no crash
}

TEST_F(RoutineTest, InvokeOfAnUnknownMethodIsReported) {
  int errors = 0;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Error && m.find("couldn't be called") != std::string::npos) ++errors;
  };
  ticker->Invoke("Nope", 0);
  player.Step(0.02);
  EXPECT_EQ(errors, 1);
}

TEST_F(RoutineTest, DestroyWithADelayTakesEffectInTheFirstFramePastIt) {
  GameObject* go = GameObject::Create("later");
  // The Ref turns null when the object dies, whereas the raw pointer go could not be tested after
  // that.
  Ref<GameObject> ref(go);
  Object::Destroy(go, 0.1f);
  player.RunFrames(3, 0.03);  // 0.09 s
  EXPECT_NE(ref.get(), nullptr);
  player.Step(0.03);  // 0.12 s: due in this frame, gone at its end
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(RoutineTest, SendMessageCallsRegisteredMethodsWithAnArgument) {
  int errors = 0;
  engine.logMessageReceived += [&](const std::string&, const std::string&, LogType t) {
    if (t == LogType::Error) ++errors;
  };
  GameObject* go = ticker->gameObject();
  go->SendMessage("Fire", Variant(3));
  go->SendMessage("Tick");
  EXPECT_EQ(ticker->fired, 3);
  EXPECT_EQ(ticker->ticks, 1);
  go->SendMessage("Missing", {}, /*requireReceiver=*/false);
  EXPECT_EQ(errors, 0);
  go->SendMessage("Missing");
  EXPECT_EQ(errors, 1);

  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(go->transform());
  Ticker* t2 = child->AddComponent<Ticker>();
  go->BroadcastMessage("Tick");
  // The broadcast starts at the parent and reaches the child, whose own counter was still 0.
  EXPECT_EQ(t2->ticks, 1);
  child->SendMessageUpwards("Fire", Variant(2));
  EXPECT_EQ(t2->fired, 2);
  // The upward message starts at the child itself and climbs to the parent: the child gets 2, and
  // the parent goes from 3 to 5.
  EXPECT_EQ(ticker->fired, 5);
}

}  // namespace
