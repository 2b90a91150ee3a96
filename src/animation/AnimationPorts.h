#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

// Ports of the animation module: small interfaces it owns and the layers above implement. Each
// engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// The shake component of the main camera (`CameraShake`), which the presentation installs. The
// default finds none.
class IMainCameraShake {
 public:
  virtual ~IMainCameraShake() = default;
  // Starts `count` swings of `per` seconds with strength `power` in `mode` (horizontal 1,
  // vertical 2, random 3, forward and back 4) when the main camera has a shake component; false
  // when it has none.
  virtual bool Shake(int32_t count, float per, float power, int32_t mode) {
    (void)count, (void)per, (void)power, (void)mode;
    return false;
  }
};

// The sound manager's one-shot sounds (`SoundManager.PlaySound`), which the presentation
// installs. The default plays nothing.
class IAnimationSound {
 public:
  virtual ~IAnimationSound() = default;
  virtual void PlaySound(const std::string& name) { (void)name; }
};

// The effect pool as scripted animations borrow from it (`EffectManager.LoadEffect` and
// `DeleteEffect`), which the presentation installs. Without a pool the default instantiates no
// template: it hands over a thread object of its own, whose first child carries a line renderer,
// at once, and destroys it when it is given back.
class IAnimationEffects {
 public:
  // Gets the instance, or null when none came.
  using Arrived = std::function<void(engine::GameObject*)>;
  virtual ~IAnimationEffects() = default;
  virtual void LoadEffect(const std::string& path, Arrived arrived);
  // Gives back an instance lent for `path`; null for a use whose instance never arrived.
  virtual void DeleteEffect(const std::string& path, engine::GameObject* effect);
};

class AnimationPorts {
 public:
  static IMainCameraShake& CameraShake();
  static IAnimationSound& Sound();
  static IAnimationEffects& Effects();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetCameraShake(IMainCameraShake* s);
  static void SetSound(IAnimationSound* s);
  static void SetEffects(IAnimationEffects* s);
};
