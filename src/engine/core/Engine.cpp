#include "engine/core/Engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Scene.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Guid.h"
#include "engine/sys/Handover.h"
#include "engine/sys/Random.h"
#include "engine/sys/Threads.h"

namespace engine {

namespace {
thread_local Engine* t_current = nullptr;

// Without TZ, every mktime re-reads the zone file (a stat at least); the archive library calls
// it for each entry's time when a bundle opens, two stats per entry. Naming the same zone file
// once keeps the zone and lets the C library keep what it read. Done by the first engine, on
// its thread, before the engine starts any worker.
void PinTimeZone() {
  static const bool pinned = [] {
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
    return true;
  }();
  (void)pinned;
}

}  // namespace

Engine::Engine(EngineConfig config)
    : profile(std::move(config.profile)), virtualStartMs_(config.virtualClockStartMs) {
  PinTimeZone();
  previous_ = t_current;
  previousStore_ = ObjectStore::Current();
  t_current = this;
  ObjectStore::SetCurrent(&store);

  prefs_ = std::make_unique<PrefsStore>(config.prefsPath.empty() ? PrefsStore::Memory()
                                                                 : PrefsStore::OpenFile(config.prefsPath));
  inputFeed_ = std::make_unique<InputFeed>();
  input_ = std::make_unique<InputState>();
  gui_ = std::make_unique<GuiRecord>();
  mainQueue_ = std::make_unique<MainThreadQueue>();
  handover_ = std::make_unique<Handover>();
  // The wall clock is set before the seed is drawn: a virtual run never reads the machine's.
  if (virtualStartMs_) DeviceClock::SetOverrideMs(*virtualStartMs_);
  // The device's local clock is its UTC clock plus the profile's zone.
  DateTime::SetLocalOffset(TimeSpan::FromMinutes(profile.utcOffsetMinutes));
  seed_ = profile.randomSeed ? *profile.randomSeed : RandomGenerator::SeedFromClock();
  random_ = std::make_unique<RandomGenerator>(seed_);
  Random::SetShared(random_.get());
  guids_ = std::make_unique<GuidSource>(static_cast<std::uint32_t>(seed_));
  Guid::SetShared(guids_.get());

  app.screenWidth = profile.screen.width;
  app.screenHeight = profile.screen.height;
  app.screenDpi = profile.screen.dpi;
  app.orientation = static_cast<int>(profile.screen.orientation);
  input_->mouseFollowsTouch = profile.isMobilePlatform();
  input_->SetScreenSize(profile.screen.width, profile.screen.height);
  input_->TakeScreenChange();

  activeScene_ = CreateScene("Main", 0);
  auto ddol = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  ddolScene_ = ddol.get();
  scenes_.push_back(std::move(ddol));

  // The sink runs on this thread only; lines from workers reach it through the frame loop.
  SetLogSink([this](LogType type, std::string_view message, std::string_view stack) {
    if (type != LogType::Log) PrintLogLine(type, message);
    logMessageReceived.Invoke(std::string(message), std::string(stack), type);
  });
  InstallModuleServices(*this);
}

Engine::~Engine() {
  DestroyAll();
  services.Clear();
  Random::SetShared(nullptr);
  Guid::SetShared(nullptr);
  if (virtualStartMs_) DeviceClock::ClearOverride();
  // Closes the log queue: from here on no line reaches this engine, and the lines workers
  // queued since the last frame go to stderr.
  SetLogSink(nullptr);
  t_current = previous_;
  ObjectStore::SetCurrent(previousStore_);
}

void Engine::SyncWallClock() {
  if (!virtualStartMs_) return;
  DeviceClock::SetOverrideMs(*virtualStartMs_ + std::llround(time.realtimeSinceStartup * 1000));
}

Engine* Engine::Current() { return t_current; }

Services& Services::Current() {
  thread_local Services t_detached;
  return t_current ? t_current->services : t_detached;
}

Engine& Engine::Require() {
  if (!t_current) throw std::logic_error("no engine is running on this thread");
  return *t_current;
}

Scene* Engine::CreateScene(std::string name, int buildIndex) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
  Scene* s = scenes_.back().get();
  if (!activeScene_) activeScene_ = s;
  return s;
}

void Engine::RemoveScene(Scene* s) {
  if (!s || s == ddolScene_) return;
  for (GameObject* root : s->GetRootGameObjects()) lifecycle.DestroyImmediate(root);
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
    if (it->get() == s) {
      scenes_.erase(it);
      break;
    }
  }
  if (activeScene_ == s) activeScene_ = nullptr;
}

void Engine::DestroyAll() {
  // Destroying one root may destroy others of the same list (a model's parts), so take weak
  // references to all of them before any goes.
  for (auto& scene : scenes_) {
    std::vector<Ref<GameObject>> roots;
    for (GameObject* root : scene->GetRootGameObjects()) roots.emplace_back(root);
    for (const Ref<GameObject>& ref : roots)
      if (GameObject* root = ref.get()) lifecycle.DestroyImmediate(root);
  }
  lifecycle.DestroyMarked();
  // Whatever is left (assets, objects made outside any scene). Destroying one may free others,
  // so hold references and look each up again.
  std::vector<Ref<Object>> rest;
  store.ForEach([&](Object* o) { rest.emplace_back(o); });
  for (const Ref<Object>& ref : rest) {
    Object* o = ref.get();
    if (!o) continue;
    if (auto* c = dynamic_cast<Component*>(o)) {
      if (c->gameObject()) continue;  // freed with its object
    }
    if (auto* go = dynamic_cast<GameObject*>(o)) {
      // Only subtree roots: children go with them.
      if (go->transform() && go->transform()->parent()) continue;
    }
    lifecycle.DestroyImmediate(o);
  }
  // Children of parents outside any scene were skipped above only while the parent lived.
  std::vector<Ref<Object>> left;
  store.ForEach([&](Object* o) { left.emplace_back(o); });
  for (const Ref<Object>& ref : left)
    if (Object* o = ref.get()) store.Release(o);
}

}  // namespace engine
