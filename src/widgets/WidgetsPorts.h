#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class RoleObject;

namespace engine {
class Transform;
}

// Ports of the widgets: small interfaces the widgets own and the layers above implement. Each
// engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// The role preview's skill previews: whether the skill action table has the row
// (`SkillActionConfig.GetTab(id)`), and the role's skill-action player's PlayAction(row, time,
// target, position, channel, buff count, is enemy). The skill library installs it. The default's
// table holds the rows a test gives it (none otherwise) and records each action it is asked to play.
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

// SystemSetting.MaxHeight, the screen's height in pixels when the game started. The presentation
// installs it; the default reads the screen's height now.
class IWidgetScreenSetting {
 public:
  virtual ~IWidgetScreenSetting() = default;
  virtual int MaxHeight();
};

// The main-player controller's transform, which the mini-map follows. Character control installs
// it. The default stands for a run without a controller: the scene manager's main player's root
// transform while there is one.
class IWidgetMainPlayer {
 public:
  virtual ~IWidgetMainPlayer() = default;
  // The controller's transform, or null while there is no controller.
  virtual engine::Transform* Transform();
};

class WidgetsPorts {
 public:
  static IPreviewSkills& Skills();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSkills(IPreviewSkills* s);
  static IWidgetScreenSetting& ScreenSetting();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetScreenSetting(IWidgetScreenSetting* s);
  static IWidgetMainPlayer& MainPlayer();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetMainPlayer(IWidgetMainPlayer* s);
};
