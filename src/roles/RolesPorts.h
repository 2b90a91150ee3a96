#pragma once

#include <cstdint>

// Ports of the role objects: small interfaces the roles own and the layers above implement.
// Each engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// What a role asks of the scene manager. The default answers as if there were no scene manager:
// the visibility tick waits for one, nothing is selected and no role id is the main player's.
class RoleSceneQueries {
 public:
  virtual ~RoleSceneQueries() = default;
  // A scene manager exists; without one the visibility tick waits.
  virtual bool Exists() { return false; }
  // The server unique id of the main player's selected target, 0 when none.
  virtual uint32_t MainPlayerSelectId() { return 0; }
  // The main player's role id, 0 when there is no main player.
  virtual uint64_t MainPlayerRoleId() { return 0; }
  // Other players load their low models at once.
  virtual bool IsOtherPlayerUseLowModel() { return false; }
  // The server unique id of the role drawn on the quest-blur layer (`m_QuestBlurRoleId`), 0 when none.
  virtual uint32_t QuestBlurRoleId() { return 0; }
  // The vehicle of that server unique id carries at least one rider.
  virtual bool IsRoleInBus(uint32_t userId) {
    (void)userId;
    return false;
  }
};

class RolesPorts {
 public:
  static RoleSceneQueries& SceneQueries();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSceneQueries(RoleSceneQueries* s);
};
