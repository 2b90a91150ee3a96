#include "startup/StartupSeams.h"

#include "engine/core/ServiceSlot.h"
#include "engine/time/Time.h"

// Replaces the initial -1, by which callers can tell that initialisation is over.
void IStartupSettings::InitGame() { frameWhenAfterInit_ = engine::Time::frameCount(); }

namespace {

struct Slots {
  engine::ServiceSlot<IStartupSettings> settings;
  engine::ServiceSlot<ISoundService> sound;
  engine::ServiceSlot<INetWorkStatics> network;
  engine::ServiceSlot<IKeyboardOperation> keyboard;
  engine::ServiceSlot<IPlatformComponents> platform;
  engine::ServiceSlot<ISceneLayers> layers;
};

// Created on first use, so a setter may already run during another file's static initialisation.
Slots& Seams() {
  static Slots s;
  return s;
}

}  // namespace

IStartupSettings& StartupSeams::Settings() { return Seams().settings.get(); }
ISoundService& StartupSeams::Sound() { return Seams().sound.get(); }
INetWorkStatics& StartupSeams::NetWork() { return Seams().network.get(); }
IKeyboardOperation& StartupSeams::Keyboard() { return Seams().keyboard.get(); }
IPlatformComponents& StartupSeams::Platform() { return Seams().platform.get(); }
ISceneLayers& StartupSeams::SceneLayers() { return Seams().layers.get(); }

void StartupSeams::SetSettings(IStartupSettings* s) { Seams().settings.set(s); }
void StartupSeams::SetSound(ISoundService* s) { Seams().sound.set(s); }
void StartupSeams::SetNetWork(INetWorkStatics* s) { Seams().network.set(s); }
void StartupSeams::SetKeyboard(IKeyboardOperation* s) { Seams().keyboard.set(s); }
void StartupSeams::SetPlatform(IPlatformComponents* s) { Seams().platform.set(s); }
void StartupSeams::SetSceneLayers(ISceneLayers* s) { Seams().layers.set(s); }

void StartupSeams::ResetAll() {
  // The stand-ins keep state (settings frame, URL copies); a fresh run starts from fresh ones.
  Seams() = Slots{};
}
