#pragma once

#include <string>
#include <vector>

// Pending stand-ins of the animation module: services of subsystems not built yet. Each names
// what it waits for and goes when that lands, which then installs the real service. Each engine
// holds one slot per stand-in; tests install fakes, null puts the stand-in back.

// Pending presentation (SoundManager): `SoundManager.PlaySound(name)`, the one-shot interface
// sounds clip events ask for. The stand-in keeps every name it is asked for, in order.
class IAnimationSounds {
 public:
  virtual ~IAnimationSounds() = default;
  virtual void PlaySound(const std::string& name) { sounds.push_back(name); }
  std::vector<std::string> sounds;
};

class AnimationPending {
 public:
  static IAnimationSounds& Sounds();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSounds(IAnimationSounds* s);
};
