#include "startup/FirstEnterGame.h"

#include "core/LogManager.h"
#include "engine/core/Reflect.h"
#include "resource/ResourceManager.h"
#include "startup/StartupModule.h"

void FirstEnterGame::Awake() { LogManager::Log("FirstEnterGame created"); }

void FirstEnterGame::Update() {
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm || rm->IsWorking()) return;
  // Taken first: the callback may add a new one or destroy this object.
  std::function<void()> done = std::move(EndCallBack);
  EndCallBack = nullptr;
  engine::Object::Destroy(this);
  if (done) done();
}

// No script-visible members; scenes name it.
void ReflectFirstEnterGame() {
  engine::Reflect<FirstEnterGame>();
}
