/*
 * Checks three kinds of timer against a clock that the tests step by hand. ScheduleMgr runs host
 * callbacks and named Lua functions on real time and moves only when its Update is called.
 * DelayTimeMgr and Delay are components that advance with player.Step on game time, so a time
 * scale of 0 halts them. DelayTimeMgr reports a finished key to the Lua function DelayTimeFinish,
 * and Delay hides its object until its wait is over. Scripts are stored in `res` before StartHost,
 * so their functions exist when timers fire.
 */
#include "HostTestSupport.h"

#include <cmath>

#include "core/Delay.h"
#include "core/DelayTimeMgr.h"
#include "core/ScheduleMgr.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Time.h"

using coretest::HostTest;

namespace {

using TimersTestHost = coretest::HostTest;  // this file's tests, named after it

class TimersTestSchedule : public HostTest {
 protected:
  // One frame of `dt` real seconds, then the timer step the main loop makes.
  void Frame(double dt = 0.5) {
    // The clock moves before Update, so a timer due at this frame's time is called in this frame.
    player.Step(dt);
    mgr->Update();
  }
  // Makes a callback that notes its name, its parameter and the real time of the call. Host timers
  // pass an empty parameter, so `calls` ends up as the names in call order.
  ScheduleEvent Recorder(std::string name) {
    return ScheduleEvent([this, name](std::string param) {
      calls += name + param;
      times.push_back(engine::Time::realtimeSinceStartup());
    });
  }
  // Lets the scripts reach this test's table as `mgr`.
  void ShareWithScripts() {
    host->luaState->DoString("function SetMgr(m) mgr = m end");
    host->CallFunction("SetMgr", engine::ToVariantResult<std::shared_ptr<ScheduleMgr>>(mgr));
  }

  std::shared_ptr<ScheduleMgr> mgr = std::make_shared<ScheduleMgr>();
  std::string calls;
  std::vector<float> times;
};

}  // namespace

TEST_F(TimersTestSchedule, RepeatsCountFromEachCallAndTheEntryGoesAfterTheLast) {
  Frame();  // real time 0.5
  // The numbers are delay, count and interval. Registered at 0.5, it is due at 1.5 and then every
  // 2 s. The 14 frames reach 7.5, where a fourth call would fall if the entry were still there.
  mgr->RegisterSchedule(Recorder("a"), 1, 3, 2);
  for (int i = 0; i < 14; ++i) Frame();
  EXPECT_EQ(times, (std::vector<float>{1.5f, 3.5f, 5.5f}));
  EXPECT_EQ(mgr->actionList.Count(), 0u);
}

TEST_F(TimersTestSchedule, ZeroAndNegativeCountsCallOnceAndMinusOneForEver) {
  const int counts[] = {0, -5, 1};
  // Six frames at an interval of 0.5 s leave room for six calls, so a count of 1 shows that the
  // entry stopped after its first.
  for (int repeat : counts) {
    ScheduleMgr m;
    int n = 0;
    m.RegisterSchedule(ScheduleEvent([&](std::string) { ++n; }), 0, repeat, 0.5f);
    for (int i = 0; i < 6; ++i) {
      player.Step(0.5);
      m.Update();
    }
    EXPECT_EQ(n, 1) << repeat;
    EXPECT_EQ(m.actionList.Count(), 0u) << repeat;
  }
  int forever = 0;
  // An interval of 0 means one call per Update, not a loop inside one step: five frames give five
  // calls.
  mgr->RegisterSchedule(ScheduleEvent([&](std::string) { ++forever; }), 0, -1, 0);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(forever, 5);
  EXPECT_EQ(mgr->actionList.Count(), 1u);
}

TEST_F(TimersTestSchedule, RealTimeRunsOnWhileTheGameIsPaused) {
  // Three frames are 1.5 s of real time, past the delay of 1 s, while game time stands still.
  engine::Time::set_timeScale(0);
  mgr->RegisterSchedule(Recorder("a"), 1, 1, 0);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(calls, "a");
}

TEST_F(TimersTestSchedule, FreedPlacesAreTakenAgainLastInFirstOut) {
  auto a = Recorder("A"), b = Recorder("B"), c = Recorder("C"), d = Recorder("D"), e = Recorder("E");
  mgr->RegisterSchedule(a, 0, -1, 0);
  mgr->RegisterSchedule(b, 0, -1, 0);
  mgr->RegisterSchedule(c, 0, -1, 0);
  // B frees place 1 and then A frees place 0. D takes the place freed last, 0, and E takes 1, so
  // the walk in place order gives D, E, C.
  mgr->UnregisterSchedule(b);
  mgr->UnregisterSchedule(a);
  mgr->RegisterSchedule(d, 0, -1, 0);
  mgr->RegisterSchedule(e, 0, -1, 0);
  mgr->RegisterSchedule(d, 0, -1, 0);  // already there: ignored
  Frame();
  EXPECT_EQ(calls, "DEC");
}

TEST_F(TimersTestSchedule, CallsOfAStepAreCollectedBeforeAnyRuns) {
  auto second = Recorder("second");
  // `second` is already collected when this runs, so unregistering it comes too late to stop its
  // call in this step. The exception is logged as one error and does not hold up `second` either.
  auto first = ScheduleEvent([&](std::string) {
    calls += "first";
    mgr->UnregisterSchedule(second);
    throw std::runtime_error("first failed");
  });
  mgr->RegisterSchedule(first, 0, 1, 0);
  mgr->RegisterSchedule(second, 0, 1, 0);
  Frame();
  EXPECT_EQ(calls, "firstsecond");
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  EXPECT_EQ(mgr->actionList.Count(), 0u);

  // Registering itself again from its last call is ignored; the entry then goes.
  ScheduleEvent self;
  self = ScheduleEvent([&](std::string) {
    calls += "self";
    mgr->RegisterSchedule(self, 0, 1, 0);
  });
  mgr->RegisterSchedule(self, 0, 1, 0);
  Frame();
  // If the registration made inside the callback had counted, this frame would add a second
  // "self".
  Frame();
  EXPECT_EQ(calls, "firstsecondself");
  EXPECT_EQ(mgr->actionList.Count(), 0u);
}

TEST_F(TimersTestSchedule, ScriptTimersCallLuaFunctionsByNameWithTheirParameter) {
  res.texts["ulua/lua/Main.bytes"] = R"(
    log = {}
    Timers = {}
    function Main() end
    function Tick(p) log[#log + 1] = 'tick' .. p end
    function Timers.Dotted(p) log[#log + 1] = 'dotted' .. p end
    function Broken() error('timer broke') end)";
  StartHost();
  mgr->RegisterScriptSchedule("Tick", 0, 1, 5);
  // The dotted name is looked up as a field of the Lua table Timers, and "P" is passed on both
  // calls.
  mgr->RegisterScriptScheduleParam("Timers.Dotted", 0, 2, 0.5f, "P");
  mgr->RegisterScriptSchedule("Broken", 0, 1, 0);
  // A name with no Lua function behind it is dropped quietly when due: the single error counted
  // below comes from Broken.
  mgr->RegisterScriptSchedule("NoSuchFunction", 0, 1, 0);
  mgr->RegisterScriptSchedule("Tick", 0, 5, 5);  // already there: ignored
  Frame();
  EXPECT_EQ(Eval("return table.concat(log, ',')").ToString(), "tick,dottedP");
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  Frame();
  EXPECT_EQ(Eval("return table.concat(log, ',')").ToString(), "tick,dottedP,dottedP");
  // Had the second registration of Tick replaced the first, its five repeats would still be in the
  // list.
  EXPECT_EQ(mgr->scriptList.Count(), 0u);
}

TEST_F(TimersTestSchedule, RemoveAtCallBackLeavesExactlyOneMoreCall) {
  res.texts["ulua/lua/Main.bytes"] = "n = 0 function Main() end function Beat() n = n + 1 end";
  StartHost();
  // Due at 0.5, 1.5, 2.5 and so on; the three frames below end at 1.5.
  mgr->RegisterScriptSchedule("Beat", 0, -1, 1);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(Eval("return n").ToInt32(), 2);  // at 0.5 and 1.5
  // Turns the endless timer into one with a single call left, which comes at 2.5. The six frames
  // run on to 4.5, far enough for two more calls if the entry had stayed. A name that isn't
  // registered changes nothing.
  mgr->RemoveAtCallBack("Beat");
  mgr->RemoveAtCallBack("NotRegistered");
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(Eval("return n").ToInt32(), 3);
  EXPECT_EQ(mgr->scriptList.Count(), 0u);
}

TEST_F(TimersTestSchedule, HostAndScriptTimersRegisteredDuringAStep) {
  res.texts["ulua/lua/Main.bytes"] = R"(
    log = {}
    function Main() end
    function Later(p) log[#log + 1] = 'script' end
    function AddHost(p)
      mgr:RegisterSchedule(function(q) log[#log + 1] = 'host' end, 0, 1, 0)
    end)";
  StartHost();
  ShareWithScripts();
  // A host callback's script timer with delay 0 runs later in the same step.
  mgr->RegisterSchedule(ScheduleEvent([&](std::string) { mgr->RegisterScriptSchedule("Later", 0, 1, 0); }), 0, 1, 0);
  Frame();
  EXPECT_EQ(Eval("return table.concat(log, ',')").ToString(), "script");
  // A script's host timer with delay 0 runs in the next step.
  mgr->RegisterScriptSchedule("AddHost", 0, 1, 0);
  Frame();
  EXPECT_EQ(Eval("return table.concat(log, ',')").ToString(), "script");
  Frame();
  EXPECT_EQ(Eval("return table.concat(log, ',')").ToString(), "script,host");
  EXPECT_EQ(mgr->actionList.Count(), 0u);
}

// A frame before every entry's due time skips the walk; what changes the due times must still
// be heard at the next frame.
TEST_F(TimersTestSchedule, AnEarlierTimerAfterALaterOneIsNotHeldBack) {
  Frame();  // real time 0.5
  mgr->RegisterSchedule(Recorder("late"), 10, 1, 0);
  Frame();
  // Registered at 1.0 and due at 1.5, while the entry before it is due at 10.5. A remembered
  // earliest time must drop from 10.5 to 1.5 here.
  mgr->RegisterSchedule(Recorder("soon"), 0.5f, 1, 0);
  mgr->RegisterScriptSchedule("NoSuchFunction", 0.5f, 1, 0);
  Frame();
  EXPECT_EQ(calls, "soon");
  EXPECT_EQ(times, (std::vector<float>{1.5f}));
  EXPECT_EQ(mgr->scriptList.Count(), 0u);
  // A delay that is not a number is due at once, as it always was.
  mgr->RegisterSchedule(Recorder("nan"), std::nanf(""), 1, 0);
  Frame();
  EXPECT_EQ(calls, "soonnan");
  // Runs from 2.0 to 11.0, past the 10.5 at which "late" is due.
  for (int i = 0; i < 18; ++i) Frame();
  EXPECT_EQ(calls, "soonnanlate");
  EXPECT_EQ(mgr->actionList.Count(), 0u);
}

namespace {

class TimersTestDelayTime : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Each finished key is logged with its game time before anything else happens, so 'bad'
    // appears in the log even though it then raises an error. The key 'chain' starts another timer
    // from inside the callback.
    res.texts["ulua/lua/Main.bytes"] = R"(
      done = {}
      function Main() end
      function DelayTimeFinish(key)
        done[#done + 1] = key .. '@' .. string.format('%.2f', Time.time)
        if key == 'bad' then error('finish failed') end
        if key == 'chain' then DelayTimeMgr.Instance:AddDelayEvent(0.5, 'chained') end
      end)";
    StartHost();
    timers = hostObject->AddComponent<DelayTimeMgr>();
    // Every timer added right after set-up therefore ends at 0.25 plus its length.
    player.Step(0.25);  // game time 0.25
  }
  std::string Done() { return Eval("return table.concat(done, ',')").ToString(); }
  // Quarter-second frames stay below the engine's largest frame step, so game time is exact.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) player.Step(0.25);
  }

  DelayTimeMgr* timers = nullptr;
};

}  // namespace

TEST_F(TimersTestDelayTime, ATimerReportsItsKeyOnceWhenDue) {
  EXPECT_EQ(DelayTimeMgr::Instance.get(), timers);
  // Ends at 2.25. The second request, made at 0.5, would have moved the end to 2.5 if it had
  // replaced the first.
  timers->AddDelayEvent(2, "k");
  Frames(1);
  timers->AddDelayEvent(2, "k");  // pending: ignored, the first end time stays
  EXPECT_EQ(timers->delayList.size(), 1u);
  Frames(8);
  EXPECT_EQ(Done(), "k@2.25");
  EXPECT_TRUE(timers->delayList.empty());
  // The key can be used again once it has fired.
  timers->AddDelayEvent(1, "k");
  Frames(4);
  EXPECT_EQ(Done(), "k@2.25,k@3.50");
}

TEST_F(TimersTestDelayTime, TimersDueTogetherFireInOrderAndAFailureStallsNothing) {
  // Three timers end at 1.25 in one pass, in the order they were added. The error raised for "bad"
  // is logged once, and "after" still fires in the same frame. "later" stays in the list until
  // 3.25.
  timers->AddDelayEvent(1, "first");
  timers->AddDelayEvent(1, "bad");
  timers->AddDelayEvent(1, "after");
  timers->AddDelayEvent(3, "later");
  Frames(4);
  EXPECT_EQ(Done(), "first@1.25,bad@1.25,after@1.25");
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  ASSERT_EQ(timers->delayList.size(), 1u);
  Frames(8);
  EXPECT_EQ(Done(), "first@1.25,bad@1.25,after@1.25,later@3.25");
}

TEST_F(TimersTestDelayTime, BadRequestsAreRefusedAndTimersAddedByTheScriptWait) {
  // A length must be above zero and a key must not be empty; otherwise nothing is added.
  timers->AddDelayEvent(0, "zero");
  timers->AddDelayEvent(-1, "negative");
  timers->AddDelayEvent(1, "");
  EXPECT_TRUE(timers->delayList.empty());
  // Fires at 1.25 and adds "chained" for 0.5 s, which ends at 1.75.
  timers->AddDelayEvent(1, "chain");
  Frames(4);
  EXPECT_EQ(Done(), "chain@1.25");
  Frames(2);
  EXPECT_EQ(Done(), "chain@1.25,chained@1.75");
}

TEST_F(TimersTestDelayTime, ShorterTimersAndScriptEditsOfEndTimesAreHeardAtTheNextFrame) {
  timers->AddDelayEvent(10, "late");
  Frames(1);
  // Added at 0.5 and due at 1.0, well before the 10.25 of "late".
  timers->AddDelayEvent(0.5f, "soon");
  Frames(2);
  EXPECT_EQ(Done(), "soon@1.00");
  // A script brings the end forward, or takes back the finished mark it set.
  Eval("DelayTimeMgr.Instance.delayList[1].endTime = Time.time");
  Frames(1);
  EXPECT_EQ(Done(), "soon@1.00,late@1.25");
  timers->AddDelayEvent(10, "held");
  Frames(1);
  // The end time of 0 is long past, so only the finished mark holds the entry back. Clearing the
  // mark lets it fire at the next frame, 2.25.
  Eval("local e = DelayTimeMgr.Instance.delayList[1] e.isFinish = true e.endTime = 0");
  Frames(2);
  EXPECT_EQ(Done(), "soon@1.00,late@1.25");
  Eval("DelayTimeMgr.Instance.delayList[1].isFinish = false");
  Frames(1);
  EXPECT_EQ(Done(), "soon@1.00,late@1.25,held@2.25");
}

TEST_F(TimersTestDelayTime, AScriptThatDestroysTheTimersEndsThePass) {
  // The earlier function is kept and called first, so "last" is logged before the manager is
  // destroyed.
  Eval(R"(
    local finish = DelayTimeFinish
    function DelayTimeFinish(key)
      finish(key)
      if key == 'last' then Object.DestroyImmediate(DelayTimeMgr.Instance) end
    end)");
  // A Ref turns false once its object is destroyed, whereas the plain pointer `timers` must not be
  // used after that.
  const engine::Ref<DelayTimeMgr> alive(timers);
  timers->AddDelayEvent(1, "last");
  // Due in the same pass as "last", but the pass ends with the manager, so this key is not
  // reported.
  timers->AddDelayEvent(1, "never");
  Frames(4);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(DelayTimeMgr::Instance);
  EXPECT_EQ(Done(), "last@1.25");
}

TEST_F(TimersTestDelayTime, GameTimeStopsWithTheTimeScaleWhileRealTimeTimersRunOn) {
  ScheduleMgr schedule;
  int realCalls = 0;
  schedule.RegisterSchedule(ScheduleEvent([&](std::string) { ++realCalls; }), 0, -1, 0);
  timers->AddDelayEvent(1, "paused");
  engine::GameObject* effect = engine::GameObject::Create("effect");
  effect->AddComponent<Delay>()->delayTime = 1;
  // Brings game time to 0.5. The Delay starts in this frame, so its object is due back at 1.5.
  Frames(1);
  EXPECT_FALSE(effect->activeSelf());
  engine::Time::set_timeScale(0);
  // Real time gains 1.5 s and the schedule is called in each of the six frames, while game time
  // stays at 0.5.
  for (int i = 0; i < 6; ++i) {
    player.Step(0.25);
    schedule.Update();
  }
  EXPECT_EQ(Done(), "");
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_EQ(realCalls, 6);
  engine::Time::set_timeScale(1);
  // Game time goes from 0.5 to 1.5, which covers the timer's end at 1.25 and the Delay's at 1.5.
  Frames(4);
  EXPECT_EQ(Done(), "paused@1.25");
  EXPECT_TRUE(effect->activeSelf());
}

TEST_F(TimersTestDelayTime, WithoutAHostDueTimersAreDropped) {
  timers->AddDelayEvent(1, "lost");
  // After the host quits there is nobody to report to. A due timer still leaves the list, so
  // entries don't pile up.
  host->OnApplicationQuit();
  Frames(6);
  EXPECT_TRUE(timers->delayList.empty());
}

TEST_F(TimersTestHost, DelayHidesItsObjectAndShowsItAgainOnGameTime) {
  engine::GameObject* go = engine::GameObject::Create("fx");
  Delay* delay = go->AddComponent<Delay>();
  delay->delayTime = 1;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) player.Step(0.25);
  };
  frames(1);  // started at 0.25: shown again at 1.25
  EXPECT_FALSE(go->activeSelf());
  frames(2);
  delay->Init();  // handed out again at 0.75: the wait starts over
  // Reaches 1.5, past the first end of 1.25. The object is still hidden because Init moved the end
  // to 1.75.
  frames(3);
  EXPECT_FALSE(go->activeSelf());
  frames(1);
  EXPECT_TRUE(go->activeSelf());
}
