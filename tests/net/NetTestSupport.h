#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "engine/sys/DateTime.h"
#include "net/NetPorts.h"
#include "net/NetWorkManager.h"
#include "tools/fault_peer/FaultPeer.h"
#include "ui/DialogTestSupport.h"

namespace nettest {

constexpr std::int64_t kTicksPerSecond = engine::TimeSpan::TicksPerSecond;

struct FakeScene : ISceneState {
  bool loading = false;
  int32_t type = kSceneTypeScene;
  bool IsLoading() override { return loading; }
  int32_t CurSceneType() override { return type; }
};

// The real panel manager, dialog panel and Lua host (uitest), a manager on an injected clock,
// and scripts that record every call the connection makes into Lua in `events`.
class NetTest : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    dialogtest::DialogTest::SetUp();
    // The dialog panels and the reconnect notice.
    std::string table = uitest::ReadFixture("dialogs/UIPanel.txt");
    table += "90\tUINetConnect\tGUIResource/UIPanel/UINetConnect.prefab\t3\t0\t0\t1\t0\t0\t0\t\r\n";
    ResourcePorts::PanelTable().LoadPanelTable(table);
    NetPorts::SetScene(&scene);
    manager = std::make_shared<NetWorkManager>(
        NetWorkManager::Clocks{[this] { return ticks.load(); }, [this] { return frameDelta; }});
    NetWorkManager::set_Instance(manager);
    nm = manager.get();
    nm->Init();
    engine->logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType) { logs.push_back(m); };
    host->luaState->DoString(R"(
      events = {}
      local function note(s) events[#events + 1] = s end
      EventListener = {FireEvent = function(name) note(name) end}
      VerticalMsgPanel = {ShowMsg = function(text) note('msg:' .. tostring(text)) end}
      LoginPanel = {ShowHideWaitAni = function(on) note('wait:' .. tostring(on)) end}
      GameData = {OnBreakReconnect = function() note('OnBreakReconnect') end}
      function ReLogin() note('ReLogin') end
      got = {}
      function OnBody(body) got[#got + 1] = body end
    )");
  }
  void TearDown() override {
    NetWorkManager::set_Instance(nullptr);
    manager.reset();
    NetPorts::SetScene(nullptr);
    dialogtest::DialogTest::TearDown();
  }

  std::string Events() { return Lua("table.concat(events, ' ')"); }
  void ClearEvents() { host->luaState->DoString("events = {}"); }
  std::string Got() { return Lua("table.concat(got, ',')"); }

  // One frame of the main loop: the engine's frame (worker results, log lines) and the manager's
  // step with the clock moved on by `seconds`.
  void Frame(double seconds = 0.1) {
    frameDelta = static_cast<float>(seconds);
    ticks += static_cast<std::int64_t>(seconds * kTicksPerSecond);
    Step();
    nm->OnUpdate();
  }
  // Frames until `done`, waiting a little real time between them for the socket's worker.
  bool FramesUntil(const std::function<bool()>& done, double seconds = 0.05, int maxFrames = 400) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Frame(seconds);
    }
    return done();
  }
  bool Connect(int port) {
    nm->ReConnect("127.0.0.1", port);
    return FramesUntil([&] { return nm->CurState() == SocketState::Connected; });
  }
  // Log lines of every kind that hold `part`.
  int CountLogs(const std::string& part) {
    engine::DeliverQueuedLogLines();
    int n = 0;
    for (const std::string& l : logs) n += l.find(part) != std::string::npos;
    return n;
  }

  static std::unique_ptr<FaultPeer> StartPeer(const std::string& scriptText) {
    ParsedFaultScript parsed = ParseFaultScript(scriptText);
    if (!parsed.script) ADD_FAILURE() << parsed.error;
    auto peer = std::make_unique<FaultPeer>(parsed.script.value_or(FaultScript{}));
    std::string error;
    if (!peer->Start(error)) ADD_FAILURE() << error;
    return peer;
  }
  static std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
      s += d[b >> 4];
      s += d[b & 15];
    }
    return s;
  }
  static std::string FrameHex(std::int32_t id, const std::string& body) {
    return Hex(MakeMessageFrame(id, std::vector<std::uint8_t>(body.begin(), body.end())));
  }

  std::vector<std::string> logs;
  FakeScene scene;
  std::atomic<std::int64_t> ticks{engine::DateTime(2026, 1, 1, 0, 0, 0).Ticks()};
  float frameDelta = 0.1f;
  std::shared_ptr<NetWorkManager> manager;
  NetWorkManager* nm = nullptr;
};

}  // namespace nettest
