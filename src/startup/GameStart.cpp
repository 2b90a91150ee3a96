/*
 * Carries the start-up from the resource preload to the running game, one state function per
 * LateUpdate. Each function returns its own progress from 0 to 1, and LateUpdate scales that into
 * fLoadProgress, which the loading panel reads to move its bar. RunState1 passes on after a single
 * frame, RunState2 polls the ConfigLoader it has added until the tables are done, and RunState3
 * adds the Lua manager and moves to Num. That value triggers OnEndLoading in the same frame, which
 * ends by destroying the component.
 */
#include "startup/GameStart.h"

#include <exception>
#include <string>

#include "core/ConfigLoader.h"
#include "core/LogManager.h"
#include "core/LuaManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "resource/ResourceManager.h"
#include "startup/GameMain.h"
#include "startup/LoadingPanel.h"
#include "startup/StartupModule.h"
#include "startup/StartupPorts.h"
#include "ui/UIManager.h"

namespace {

// A stage progress p lands at from + p * (to - from).
struct Band {
  float from, to;
};

// The overall progress band of each state, indexed by the state's number.
constexpr Band kBands[] = {{0, 0}, {0.0f, 0.1f}, {0.1f, 0.9f}, {0.9f, 1.0f}};

const char* NetworkKindText(engine::NetworkReachability r) {
  switch (r) {
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
      return "WIFI";
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
      return "4G/3G";
    case engine::NetworkReachability::NotReachable:
      break;
  }
  return "no";
}

}  // namespace

void GameStart::Awake() {
  Instance = this;
  fGameInitBeginTime = engine::Time::realtimeSinceStartup();
  // The progress is static and may hold the value of an earlier run, so it goes back to 0 before
  // BeginGameInit makes the panel follow it.
  fLoadProgress = 0;
  m_eState = GameStartState::State_1;
  m_nSchedule = 0;
  // Only a root object can survive scene loads; the start-up object is one.
  if (!transform()->parent()) engine::Object::DontDestroyOnLoad(gameObject());
  // The engine's own log output stays on: in a headless client it is the only diagnostic channel.
  if (LoadingPanel* loading = LoadingPanel::Instance.get()) loading->BeginGameInit();
}

void GameStart::OnDestroy() {
  // Only the registered instance clears the reference, so a later component that has taken its
  // place stays registered.
  if (Instance.get() == this) Instance.reset();
}

void GameStart::ChangeState(GameStartState next) {
  m_eState = next;
  // Each state counts its steps from 0; RunState2 relies on this to recognise its first frame.
  m_nSchedule = 0;
}

void GameStart::LateUpdate() {
  // The state is kept from before the run, because the state function may move m_eState on while
  // its result still belongs to the old band. For example, the last frame of State_2 returns 1 and
  // gives 0.1 + 1 * 0.8 = 0.9, although m_eState is State_3 by then.
  const auto state = static_cast<int32_t>(m_eState);
  if (state < static_cast<int32_t>(GameStartState::State_1) || state > static_cast<int32_t>(GameStartState::State_3))
    return;
  float p = 0;
  switch (m_eState) {
    case GameStartState::State_1:
      p = RunState1();
      break;
    case GameStartState::State_2:
      p = RunState2();
      break;
    case GameStartState::State_3:
      p = RunState3();
      break;
    default:
      return;
  }
  const Band band = kBands[state];
  fLoadProgress = band.from + p * (band.to - band.from);
  // The last band ends exactly at 1, whatever the float sum gives.
  if (state == static_cast<int32_t>(GameStartState::State_3) && p >= 1) fLoadProgress = 1;
  // This reads the member again, not the saved state, to see whether RunState3 has just finished.
  // OnEndLoading destroys this object, so nothing may touch a member after it.
  if (m_eState == GameStartState::Num) {
    OnEndLoading();
  }
}

float GameStart::RunState1() {
  engine::GC::Collect();
  if (ResourceManager* rm = ResourceManager::Instance.get())
    rm->PreLoadRes();
  else
    LogManager::LogError("GameStart: no resource manager to preload with");
  StartupPorts::SceneManagerHost().AddSceneManager(*gameObject(), false);
  ChangeState(GameStartState::State_2);
  return 1;
}

float GameStart::RunState2() {
  // The first frame only adds the loader and reports a fixed 0.2; polling starts with the next
  // frame.
  if (m_nSchedule == 0) {
    fConfigLoadBeginTime = engine::Time::realtimeSinceStartup();
    ConfigLoader::bUpdateProgress = true;
    gameObject()->AddComponent<ConfigLoader>();
    m_nSchedule = 1;
    return 0.2f;
  }
  ConfigLoader* loader = ConfigLoader::Instance.get();
  // With 30 of 120 tables loaded this returns 0.2 + 0.8 * 0.25 = 0.4, an overall progress of 0.42.
  // Equal counts skip the division, also when both are 0, and a loader that is gone counts as
  // finished.
  if (loader && loader->m_nLoadIndex != loader->m_nLoadNum)
    return 0.2f + 0.8f * static_cast<float>(loader->m_nLoadIndex) / static_cast<float>(loader->m_nLoadNum);
  ChangeState(GameStartState::State_3);
  return 1;
}

float GameStart::RunState3() {
  gameObject()->AddComponent<LuaManager>();
  if (LuaClient* host = LuaClient::Instance.get(); host && host->luaState) host->luaState->Collect();
  // The state is left before the end runs, so that nothing there can start the Lua host twice.
  ChangeState(GameStartState::Num);
  return 1;
}

void GameStart::SetLoginSucessResult() {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return;
  try {
    host->CallFunction("LoginData.SetLoginSucessResult", engine::SystemInfo::deviceModel(),
                       std::string(NetworkKindText(engine::Application::internetReachability())),
                       engine::SystemInfo::operatingSystem(), static_cast<int32_t>(engine::SystemInfo::systemMemorySize()),
                       engine::SystemInfo::processorType());
  } catch (const std::exception& e) {
    // The error is only logged, so a failing script cannot keep OnEndLoading from creating the
    // main object.
    LogManager::LogError(std::string("LoginData.SetLoginSucessResult: ") + e.what());
  }
}

void GameStart::OnEndLoading() {
  SetLoginSucessResult();
  StartupPorts::Settings().InitPlatformSetting();
  StartupPorts::Sound().InitSoundDefault();
  // Outside the game neither the panels nor GameMain are created, but the component still removes
  // itself below.
  if (ResourceManager::IsInGame) {
    StartupPorts::HeadDisplayManager().AddHeadNameManager(*gameObject());
    if (UIManager* ui = UIManager::Instance.get()) {
      for (const char* panel : kStandingPanels) ui->OpenPanel(panel);
    } else {
      LogManager::LogError("GameStart: no panel manager to open the standing panels with");
    }
    engine::GameObject* main = engine::GameObject::Create(GameMain::kObjectName);
    engine::Object::DontDestroyOnLoad(main);
    main->AddComponent<GameMain>();
  }
  engine::GC::Collect();
  engine::Object::DestroyImmediate(this);
}

void ReflectGameStart() {
  engine::Reflect<GameStart>();
}
