/*
 * Encodes a marker's placement fields in its object's name and sets the object up for picking. The
 * names are rebuilt only when a Refresh method is called, so changed fields do not show until
 * then.
 */
#include "tools/editors/ModelSceneEditor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "tools/editors/IconManager.h"

namespace editors {

std::string modelSceneEditor::MonsterName() const {
  // Group 2 with revenge, ai 5, path 7, id 3, table "npc" and battle 9 gives
  // "2|1|ai:5|p:7|3|npc|9".
  return std::to_string(hatredGroup) + "|" + (revenge ? "1" : "0") + "|" + FuncName();
}

std::string modelSceneEditor::FuncName() const {
  return "ai:" + std::to_string(aiId) + "|p:" + std::to_string(pathId) + "|" + std::to_string(id) + "|" + tabName +
         "|" + std::to_string(battleId);
}

void modelSceneEditor::RefreshMonsterName() { gameObject()->set_name(MonsterName()); }

void modelSceneEditor::RefreshFuncName() { gameObject()->set_name(FuncName()); }

void modelSceneEditor::Start() {
  IconManager::SetIcon(*gameObject(), IconManager::LabelIcon::Blue);
  // Scheduled by name, so this string has to change along with the method's name.
  Invoke("setLayer", kLayerDelay);
  auto* capsule = gameObject()->AddComponent<engine::CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 3;
  capsule->center = engine::Vector3(0, 1, 0);
}

void modelSceneEditor::setLayer() {
  gameObject()->set_layer(kMarkerLayer);
  engine::Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->set_layer(kMarkerLayer);
}

}  // namespace editors
