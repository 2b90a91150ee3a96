/*
 * Takes a root out of the scene's list, keeping the order of the rest; an unlisted object changes
 * nothing.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

void Scene::RemoveRoot(GameObject* go) {
  auto it = std::find(roots_.begin(), roots_.end(), go);
  if (it != roots_.end()) roots_.erase(it);
}

}  // namespace engine
