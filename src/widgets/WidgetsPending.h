#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class RoleObject;

namespace engine {
class Transform;
}

// Pending stand-ins of the widgets: services of subsystems not built yet. Each names what it
// waits for and goes when that lands, which then installs the real service; until then the
// stand-in behaves as described on it. Each engine holds one slot per stand-in; tests install
// fakes, null puts the stand-in back.

// Pending skills (SkillActionConfig, SkillActionPlayer): SkillActionConfig.GetTab(id), whether the
// skill action table has the row, and the role's skill-action player's PlayAction(row, time,
// target, position, channel, buff count, is enemy). The stand-in's table holds the rows a test
// gives it (none by default) and records each action it is asked to play.
class IPreviewSkills {
 public:
  struct PlayedAction {
    engine::Ref<RoleObject> role;
    int32_t action = 0;
    int32_t time = 0;
    engine::Ref<RoleObject> target;
    engine::Vector3 position{0, 0, 0};
    int32_t channel = 0;
    int32_t buffCount = 0;
    bool isEnemy = false;
  };
  virtual ~IPreviewSkills() = default;
  virtual bool HasTab(int32_t action) {
    for (int32_t id : rows)
      if (id == action) return true;
    return false;
  }
  virtual void PlayAction(RoleObject& role, int32_t action, int32_t time, RoleObject* target,
                          const engine::Vector3& position, int32_t channel, int32_t buffCount, bool isEnemy);
  std::vector<int32_t> rows;
  std::vector<PlayedAction> played;
};

// Pending presentation (SystemSetting): SystemSetting.MaxHeight, the screen's height in pixels
// when the game started. The stand-in reads the screen's height now.
class IWidgetScreenSetting {
 public:
  virtual ~IWidgetScreenSetting() = default;
  virtual int MaxHeight();
};

// Pending control (MainPlayerController): MainPlayerController.Instance and its transform, which
// the mini-map follows. The stand-in's controller exists while the scene manager has a main
// player; its transform is that player's root transform.
class IMainPlayerController {
 public:
  virtual ~IMainPlayerController() = default;
  // The controller's transform, or null while there is no controller.
  virtual engine::Transform* Transform();
};

class WidgetsPending {
 public:
  // Not owned: the installer keeps each object alive while it is installed.
  static IPreviewSkills& Skills();
  static void SetSkills(IPreviewSkills* s);
  static IWidgetScreenSetting& ScreenSetting();
  static void SetScreenSetting(IWidgetScreenSetting* s);
  static IMainPlayerController& MainPlayerController();
  static void SetMainPlayerController(IMainPlayerController* s);
};
