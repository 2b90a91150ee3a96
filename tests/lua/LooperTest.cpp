/*
 * Drives Lua beats and routines through the engine's player loop. The fixture puts a Looper on a
 * host object and ties it to the Lua state, so that each player.Step can raise the beats and move
 * routines on. Callbacks write into Lua globals, which the tests read back after a chosen number
 * of steps. Some tests destroy the looper or its host and step on, to see that nothing more runs.
 */
#include "LuaTestUtil.h"

#include "engine/core/GameObject.h"
#include "lua/Looper.h"

using luatest::LuaTest;

namespace {

class LooperTest : public LuaTest {
 protected:
  // The base SetUp comes first because it creates the state. The link goes both ways: the looper
  // is given the state, and the state is given the looper as host for its routines.
  void SetUp() override {
    LuaTest::SetUp();
    host = engine::GameObject::Create("LuaHost");
    looper = host->AddComponent<lua::Looper>();
    looper->SetState(*state);
    state->SetRoutineHost(looper);
  }
  engine::GameObject* host = nullptr;
  lua::Looper* looper = nullptr;
};

}  // namespace

TEST_F(LooperTest, RaisesTheThreeBeats) {
  state->DoString(R"(
    log = {}
    UpdateBeat:Add(function(dt, unscaled) log[#log + 1] = string.format("U%.2f/%.2f", dt, unscaled) end)
    LateUpdateBeat:Add(function() log[#log + 1] = "L" end)
    FixedUpdateBeat:Add(function(fdt) log[#log + 1] = string.format("F%.2f", fdt) end)
    Time.timeScale = 0.5
  )");
  // Half speed: the first fixed step falls into the second frame.
  player.Step(0.02);
  player.Step(0.02);
  // Each step of 0.02 s becomes 0.01 s of game time, while the unscaled value stays 0.02. In the
  // frame where the fixed step is due, F comes before U and L.
  EXPECT_EQ(Eval("return table.concat(log, ' ')").ToString(), "U0.01/0.02 L F0.02 U0.01/0.02 L");
  EXPECT_TRUE(True("Time.deltaTime > 0.0099 and Time.deltaTime < 0.0101 and Time.frameCount >= 1"));
}

TEST_F(LooperTest, ListenersRunInOrderAndOneFailureDoesNotStopTheOthers) {
  engine::ResetLogCounts();
  state->DoString(R"(
    order = {}
    obj = { name = "obj" }
    function obj.tick(self) order[#order + 1] = self.name end
    local function a() order[#order + 1] = "a" end
    UpdateBeat:Add(a)
    UpdateBeat:Add(function() error("listener broke") end)
    UpdateBeat:Add(obj.tick, obj)
    removeMe = function() order[#order + 1] = "removed" end
    UpdateBeat:Add(removeMe)
    UpdateBeat:Remove(removeMe)
  )");
  player.Step(0.02);
  EXPECT_EQ(Eval("return table.concat(order, ',')").ToString(), "a,obj");
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  state->DoString("UpdateBeat:Remove(obj.tick, obj)");
  player.Step(0.02);
  // The second step adds only a: obj.tick was removed by the same function and self it was added
  // with.
  EXPECT_EQ(Eval("return table.concat(order, ',')").ToString(), "a,obj,a");
}

TEST_F(LooperTest, DestroyingTheLooperStopsTheCalls) {
  state->DoString("ticks = 0 UpdateBeat:Add(function() ticks = ticks + 1 end)");
  player.Step(0.02);
  engine::Object::DestroyImmediate(looper);
  player.Step(0.02);
  EXPECT_EQ(Eval("return ticks").ToInt32(), 1);
}

TEST_F(LooperTest, RoutineWaitFollowsGameTime) {
  state->DoString(R"(
    marks = {}
    co = Routine.Start(function(tag)
      marks[#marks + 1] = tag .. "@" .. string.format("%.2f", Time.time)
      Routine.Wait(1)
      marks[#marks + 1] = "waited@" .. string.format("%.2f", Time.time)
      Routine.Step(2)
      marks[#marks + 1] = "stepped"
      Routine.EndOfFrame()
      marks[#marks + 1] = "end"
    end, "start")
  )");
  // Start runs the body at once up to its first wait, so one mark exists before any step.
  EXPECT_EQ(Eval("return #marks").ToInt32(), 1);
  for (int i = 0; i < 9; ++i) player.Step(0.1);
  EXPECT_EQ(Eval("return #marks").ToInt32(), 1);  // 0.9 s of game time
  player.Step(0.1);
  player.Step(0.1);
  // Ten steps of 0.1 may fall just short of 1 in floating point, so an eleventh is taken and the
  // time after the @ is not compared.
  EXPECT_EQ(Eval("return marks[2]:sub(1, 7)").ToString(), "waited@");
  EXPECT_EQ(Eval("return #marks").ToInt32(), 2);
  for (int i = 0; i < 4; ++i) player.Step(0.1);
  EXPECT_EQ(Eval("return table.concat(marks, ',', 3)").ToString(), "stepped,end");
}

TEST_F(LooperTest, RoutineStopAndErrors) {
  engine::ResetLogCounts();
  state->DoString(R"(
    reached = false
    co = Routine.Start(function() Routine.Wait(0.5) reached = true end)
    Routine.Stop(co)
    Routine.Start(function() Routine.Step(1) error("routine broke") end)
  )");
  EXPECT_FALSE(True("pcall(Routine.Wait, 1)"));  // outside a routine
  for (int i = 0; i < 10; ++i) player.Step(0.1);
  EXPECT_FALSE(True("reached"));
  // The single error is the one raised inside the routine; the failed Wait above was caught by
  // pcall and is not counted.
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
}

TEST_F(LooperTest, RoutinesDieWithTheirHost) {
  state->DoString("reached = false Routine.Start(function() Routine.Wait(0.1) reached = true end)");
  engine::Object::DestroyImmediate(host);
  for (int i = 0; i < 5; ++i) player.Step(0.1);
  EXPECT_FALSE(True("reached"));
  engine::ResetLogCounts();
  state->DoString("Routine.Start(function() Routine.Wait(1) end)");
  EXPECT_EQ(engine::GetLogCounts().errors, 1);  // no host: reported, nothing runs
}
