#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace editors {

// Marks a placed monster or function NPC in a scene being authored: a capsule collider the mouse
// can pick, layer 9 one second after the start, and the placement written into the marker
// object's name in the text form the other authoring tools read.
class modelSceneEditor : public engine::Behaviour {
  MM_OBJECT(modelSceneEditor, engine::Behaviour)
 public:
  static constexpr int kMarkerLayer = 9;
  static constexpr float kLayerDelay = 1;

  int hatredGroup = -1;
  bool revenge = false;
  int aiId = -1;
  int pathId = -1;
  std::string tabName;
  int id = 0;
  int battleId = 0;

  // "<hatredGroup>|<revenge 1 or 0>|ai:<aiId>|p:<pathId>|<id>|<tabName>|<battleId>"
  std::string MonsterName() const;
  // "ai:<aiId>|p:<pathId>|<id>|<tabName>|<battleId>"
  std::string FuncName() const;
  void RefreshMonsterName();
  void RefreshFuncName();

  void Start() override;
  // The marker and its direct children on the marker layer.
  void setLayer();
};

}  // namespace editors
