#include "startup/StartupSeams.h"

#include "engine/time/Time.h"

void IStartupSettings::InitGame() { frameWhenAfterInit_ = engine::Time::frameCount(); }

namespace {

struct Standins {
  IStartupSettings settings;
  ISoundService sound;
  INetWorkStatics network;
  IKeyboardOperation keyboard;
  IPlatformComponents platform;
  ISceneLayers layers;
};

Standins& Defaults() {
  static Standins s;
  return s;
}

struct Installed {
  IStartupSettings* settings = nullptr;
  ISoundService* sound = nullptr;
  INetWorkStatics* network = nullptr;
  IKeyboardOperation* keyboard = nullptr;
  IPlatformComponents* platform = nullptr;
  ISceneLayers* layers = nullptr;
};

Installed& Current() {
  static Installed i;
  return i;
}

template <class T>
T& Pick(T* installed, T& standin) {
  return installed ? *installed : standin;
}

}  // namespace

IStartupSettings& StartupSeams::Settings() { return Pick(Current().settings, Defaults().settings); }
ISoundService& StartupSeams::Sound() { return Pick(Current().sound, Defaults().sound); }
INetWorkStatics& StartupSeams::NetWork() { return Pick(Current().network, Defaults().network); }
IKeyboardOperation& StartupSeams::Keyboard() { return Pick(Current().keyboard, Defaults().keyboard); }
IPlatformComponents& StartupSeams::Platform() { return Pick(Current().platform, Defaults().platform); }
ISceneLayers& StartupSeams::SceneLayers() { return Pick(Current().layers, Defaults().layers); }

void StartupSeams::SetSettings(IStartupSettings* s) { Current().settings = s; }
void StartupSeams::SetSound(ISoundService* s) { Current().sound = s; }
void StartupSeams::SetNetWork(INetWorkStatics* s) { Current().network = s; }
void StartupSeams::SetKeyboard(IKeyboardOperation* s) { Current().keyboard = s; }
void StartupSeams::SetPlatform(IPlatformComponents* s) { Current().platform = s; }
void StartupSeams::SetSceneLayers(ISceneLayers* s) { Current().layers = s; }

void StartupSeams::ResetAll() {
  Current() = Installed{};
  // The stand-ins keep state (settings frame, URL copies); a fresh run starts from fresh ones.
  Defaults() = Standins{};
}
