#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Vector2.h"

namespace engine {
class AudioClip;
class AudioListener;
class BoxCollider;
}

namespace toolkit {

class UIWidget;

// Helpers for children, depths and activation, and the UI sound calls.
class ToolkitUtil {
 public:
  // A new child (or a copy of `templateObject`) under `parent`, on the parent's layer, with a
  // reset local pose.
  static engine::GameObject* AddChild(engine::GameObject* parent, engine::GameObject* templateObject = nullptr);
  template <class T>
  static T* AddWidget(engine::GameObject* go);
  template <class T>
  static T* AddWidget(engine::GameObject* go, int depth);
  // One above the highest widget depth under go (and its panel's widgets); 0 when none.
  static int CalculateNextDepth(engine::GameObject* go);
  // Adds to the depth of every widget under go; returns the adjustment.
  static int AdjustDepth(engine::GameObject* go, int adjustment);
  // Activates go and its whole subtree (every child's own flag), or deactivates go.
  static void SetActive(engine::GameObject* go, bool state);
  static void SetActiveSelf(engine::GameObject* go, bool state);
  static void SetactiveSelf(engine::GameObject* go, bool state) { SetActiveSelf(go, state); }
  // Lifts go's active widgets above pTarget's.
  static void MoveTop(engine::GameObject* go, engine::GameObject* pTarget);
  // Widgets under go look for their panel again.
  static void MarkParentAsChanged(engine::GameObject* go);
  template <class T>
  static T* FindInParents(engine::GameObject* go) {
    return go ? go->GetComponentInParent<T>(true) : nullptr;
  }
  static engine::GameObject* GetRoot(engine::GameObject* go);
  // The object's box collider (added when missing) fitted to its widget's rectangle, or, without
  // a widget, to the box of the widgets below it; an existing collider is fitted again. Null for
  // a null object.
  static engine::BoxCollider* AddWidgetCollider(engine::GameObject* go, bool considerInactive = false);
  static engine::Vector2 screenSize();

  // UI sounds: a one-shot of the clip on the UI sound listener's object, at volume ×
  // soundVolume × the game's UI volume (nothing at 0.01 or below); the same clip again within 0.1 s
  // of real time plays once.
  static void PlaySound(engine::AudioClip* clip, float volume = 1, float pitch = 1);
  // The listener UI sounds play through; until one is given, the main camera's listener.
  static void SetAudioListener(engine::AudioListener* listener);
  static float soundVolume;
};

template <class T>
T* ToolkitUtil::AddWidget(engine::GameObject* go) {
  return AddWidget<T>(go, CalculateNextDepth(go));
}

template <class T>
T* ToolkitUtil::AddWidget(engine::GameObject* go, int depth) {
  engine::GameObject* child = AddChild(go);
  if (!child) return nullptr;
  T* w = child->AddComponent<T>();
  w->set_depth(depth);
  return w;
}

}  // namespace toolkit
