// The input's frame on a 1920 x 1080 phone. BM_KeyboardFrame: KeyboardMsg.UpdatePCInput and
// KeyHandle with 50 key callbacks and 10 long presses running on held keys, against polling the
// same 156 key codes into a bool array ("keys/poll"). BM_TouchStep: the touch input model's step
// with the stick and a scene finger held, against copying the frame's touch positions into a
// vector ("step/copy"). Both forms run in alternating batches on the same engine state; the
// allocations of a steady frame are reported per iteration.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "BenchSupport.h"
#include "control/ControlModule.h"
#include "control/KeyboardMsg.h"
#include "control/QZUIInput.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Player.h"
#include "engine/input/InputFeed.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

class ControllerPart : public engine::Behaviour {
  MM_OBJECT(ControllerPart, engine::Behaviour)
};

// The polled codes, in the order the keyboard polls them.
std::vector<int> PolledCodes() {
  std::vector<int> codes;
  for (int c = 8; c <= 121; ++c) codes.push_back(c);
  for (int c = 256; c <= 295; ++c) codes.push_back(c);
  codes.push_back(306);
  codes.push_back(304);
  return codes;
}

struct World {
  World() {
    engine::RegisterModules({&ControlModule()});
    engine::Screen::SetResolution(1920, 1080, true);
    scene = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    auto* main = engine::GameObject::Create("main")->AddComponent<RoleObject>();
    main->MainPlayerController = main->gameObject()->AddComponent<ControllerPart>();
    scene->MainPlayer = main;
  }
  void Step() { player.Step(1.0 / 30); }

  engine::Engine engine;
  engine::Player player{engine};
  SceneManager* scene = nullptr;
};

void BM_KeyboardFrame(benchmark::State& state) {
  World world;
  KeyboardMsg& keys = *KeyboardMsg::Instance();
  int calls = 0;
  for (int k = 0; k < 50; ++k) keys.AddKeyCallback(48 + k, k % 2 ? -1 : 306, false, [&calls] { ++calls; });
  for (int k = 0; k < 10; ++k) {
    keys.AddLongPressCallback(97 + k, -1, [&calls](bool) { ++calls; });
    world.engine.inputFeed().Key(static_cast<engine::KeyCode>(97 + k), true);
  }
  world.Step();
  keys.UpdatePCInput();
  keys.KeyHandle();
  world.Step();
  const std::vector<int> codes = PolledCodes();
  std::array<bool, 512> held{};
  bench::Clock::duration form{}, poll{};
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    bench::TimeBatch(form, 64, [&] {
      keys.UpdatePCInput();
      keys.KeyHandle();
      return keys.longPressUpdate.size();
    });
    bench::TimeBatch(poll, 64, [&] {
      for (int c : codes) held[static_cast<std::size_t>(c)] = engine::Input::GetKey(static_cast<engine::KeyCode>(c));
      return held[97];
    });
  }
  state.counters["keys/poll"] = bench::Ratio(form, poll);
  state.counters["running"] = static_cast<double>(keys.longPressUpdate.size());
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_KeyboardFrame);

void BM_TouchStep(benchmark::State& state) {
  World world;
  QZUIInput& model = *QZUIInput::Instance();
  // The stick first, the scene finger well after it: no pinch, both records held.
  world.engine.inputFeed().Touch(0, engine::TouchPhase::Began, 200, 200);
  for (int i = 0; i < 6; ++i) {
    if (i == 4) world.engine.inputFeed().Touch(1, engine::TouchPhase::Began, 1000, 600);
    world.Step();
    model.UpdateDataMobile();
  }
  std::vector<engine::Vector2> copy;
  copy.reserve(4);
  bench::Clock::duration form{}, plain{};
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    bench::TimeBatch(form, 64, [&] {
      model.UpdateDataMobile();
      return model.MoveData()->IsPressed;
    });
    bench::TimeBatch(plain, 64, [&] {
      copy.clear();
      for (const engine::Touch& t : engine::Input::touches()) copy.push_back(t.position);
      return copy.size();
    });
  }
  state.counters["step/copy"] = bench::Ratio(form, plain);
  state.counters["pressed"] = model.MoveData()->IsPressed && model.SceneData()->IsPressed ? 1 : 0;
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_TouchStep);

}  // namespace

BENCHMARK_MAIN();
