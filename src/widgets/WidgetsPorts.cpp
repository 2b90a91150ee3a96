/*
 * Finds the ports' slots in the current engine's services and supplies the defaults' behaviour. A
 * getter and its setter use the same slot, so an installed object serves only the engine that was
 * current when it was set.
 */
#include "widgets/WidgetsPorts.h"

#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

void IPreviewSkills::PlayAction(RoleObject& role, int32_t action, int32_t time, RoleObject* target,
                                const engine::Vector3& position, int32_t channel, int32_t buffCount, bool isEnemy) {
  // Records the call without looking at rows, so an action HasTab denies is listed too. A null
  // target is recorded as a null reference.
  played.push_back({engine::Ref<RoleObject>(&role), action, time, engine::Ref<RoleObject>(target), position, channel,
                    buffCount, isEnemy});
}

IPreviewSkills& WidgetsPorts::Skills() { return engine::Services::Current().Get<engine::ServiceSlot<IPreviewSkills>>().get(); }
void WidgetsPorts::SetSkills(IPreviewSkills* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IPreviewSkills>>().set(s);
}

int IWidgetScreenSetting::MaxHeight() { return engine::Screen::height(); }

IWidgetScreenSetting& WidgetsPorts::ScreenSetting() { return engine::Services::Current().Get<engine::ServiceSlot<IWidgetScreenSetting>>().get(); }
void WidgetsPorts::SetScreenSetting(IWidgetScreenSetting* s) { engine::Services::Current().Get<engine::ServiceSlot<IWidgetScreenSetting>>().set(s); }
namespace {

struct Slots {
  engine::ServiceSlot<IWidgetMainPlayer> mainPlayer;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

// Looked up on each call, so a change of player is followed. Null without a scene manager or main
// player; a player without a root transform gives its own transform.
engine::Transform* IWidgetMainPlayer::Transform() {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  if (!main) return nullptr;
  engine::Transform* root = main->RootTransform.get();
  return root ? root : main->transform();
}

IWidgetMainPlayer& WidgetsPorts::MainPlayer() { return Ports().mainPlayer.get(); }
void WidgetsPorts::SetMainPlayer(IWidgetMainPlayer* s) { Ports().mainPlayer.set(s); }
