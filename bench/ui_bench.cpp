// The panel manager's late step with 40 registered panels, 10 shown, each shown panel with a Lua
// update (due once per second of game time) and a Lua frame update, against the same Lua calls
// made alone through the same kind of held handles, in the same run. Each iteration is one frame
// of 1/30 s. The ratio of the two times is the figure: the manager's own walk (update, close and
// blur passes) should add little to the calls it makes. "allocs/iter" counts heap allocations
// inside the timed loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "BenchScriptSource.h"
#include "core/CorePorts.h"
#include "core/LuaManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "lua/Function.h"
#include "resource/ResourcePorts.h"
#include "ui/UiModule.h"
#include "ui/UIManager.h"
#include "ui/UIPanelBase.h"
#include "ui/UIPanelConfig.h"
#include "BenchSupport.h"

namespace {

constexpr int kPanels = 40;
constexpr int kShown = 10;
constexpr double kFrame = 1.0 / 30;

std::string PanelName(int i) { return "UIBench" + std::to_string(i); }

// 40 Lua panels, all loaded; every fourth is shown, the others hidden by the scripts.
struct Fixture {
  Fixture() {
    engine::RegisterModules({&UiModule()});
    std::string scripts = "updates = 0 frames = 0\n";
    std::string table = "ID\tName\tPanelRes\tLayer\tLuaPanel\r\n";
    for (int i = 0; i < kPanels; ++i) {
      scripts += PanelName(i) + "Panel = { OnUpdate = function(dt) updates = updates + 1 end, " +
                 "OnFrameUpdate = function() frames = frames + 1 end }\n";
      table += std::to_string(i + 1) + "\t" + PanelName(i) + "\tui/" + PanelName(i) + ".prefab\t" +
               std::to_string(i % 3) + "\t1\r\n";
    }
    res.texts["ulua/lua/Main.bytes"] = scripts + "function Main() end";
    CorePorts::SetTextSource(&res);
    host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
    ResourcePorts::PanelTable().LoadPanelTable(table);
    ui = engine::GameObject::Create("UIRoot")->AddComponent<UIManager>();
    for (int i = 0; i < kPanels; ++i) {
      ui->OpenPanel(PanelName(i));
      ui->OnPanelLoadFinish(PanelName(i));
      if (i % 4 != 0) ui->ShowHide(PanelName(i), false);
    }
    for (int i = 0; i < kPanels; i += 4) {
      updateFns.push_back(host->GetFunction(PanelName(i) + "Panel.OnUpdate"));
      frameFns.push_back(host->GetFunction(PanelName(i) + "Panel.OnFrameUpdate"));
    }
  }
  void NextFrame() { engine.time.time += kFrame; }

  BenchResources res;
  engine::Engine engine;
  LuaManager* host = nullptr;
  UIManager* ui = nullptr;
  std::vector<std::shared_ptr<lua::Function>> updateFns, frameFns;
};

Fixture& F() {
  static Fixture f;
  return f;
}

bool SetupHolds(benchmark::State& state) {
  Fixture& f = F();
  int shown = 0;
  for (const auto& e : f.ui->AllPanel)
    if (e.state == UIManager::PanelState::Active && e.panel->IsShow && e.panel->IsFullScreenShow) ++shown;
  if (f.ui->AllPanel.size() != static_cast<std::size_t>(kPanels) || shown != kShown ||
      f.frameFns.size() != static_cast<std::size_t>(kShown)) {
    state.SkipWithError("setup");
    return false;
  }
  return true;
}

void BM_LateStep_UIManager(benchmark::State& state) {
  if (!SetupHolds(state)) return;
  Fixture& f = F();
  long before = bench::AllocationCount();
  for (auto _ : state) {
    f.NextFrame();
    f.ui->LateUpdate();
  }
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_LateStep_UIManager);

// The Lua calls of the same frames alone: each shown panel's update when due, then its frame update.
void BM_LateStep_BareLuaCalls(benchmark::State& state) {
  if (!SetupHolds(state)) return;
  Fixture& f = F();
  std::vector<float> lastUpdate(kShown, engine::Time::time());
  long before = bench::AllocationCount();
  for (auto _ : state) {
    f.NextFrame();
    const float now = engine::Time::time();
    for (int i = 0; i < kShown; ++i) {
      if (now > lastUpdate[i] + 1) {
        f.updateFns[i]->Call(now - lastUpdate[i]);
        lastUpdate[i] = now;
      }
      f.frameFns[i]->Call();
    }
  }
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_LateStep_BareLuaCalls);

}  // namespace

BENCHMARK_MAIN();
