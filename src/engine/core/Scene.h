/*
 * Holds a scene's data and its list of root objects, which only the scene and its friend classes
 * can change.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

// A loaded scene: its name, build index and root objects in creation order.
class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  void set_loaded(bool v) { loaded_ = v; }
  // Returns a copy, so a caller can add or remove roots while looping over it.
  std::vector<GameObject*> GetRootGameObjects() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Lifecycle;
  // Appends without looking for duplicates; callers must add an object once.
  void AddRoot(GameObject* go) { roots_.push_back(go); }
  void RemoveRoot(GameObject* go);

  std::string name_;
  int buildIndex_;
  bool loaded_ = true;
  // Plain pointers: the scene does not delete these objects.
  std::vector<GameObject*> roots_;
};

}  // namespace engine
