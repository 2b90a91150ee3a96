#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pending stand-ins of the animation module: services of subsystems not built yet. Each names
// what it waits for and goes when that lands, which then installs the real service. Each engine
// holds one slot per stand-in; tests install fakes, null puts the stand-in back.

// Pending presentation (CameraShake, SoundManager): the shake component of the main camera
// (`CameraShake.Shake`) and the sound manager's one-shot sounds (`SoundManager.PlaySound`), which
// clip events ask for. The stand-in finds a shake component whenever the engine has a main
// camera, and keeps every shake and sound it is asked for, in order.
class IAnimationPresentation {
 public:
  struct ShakeRequest {
    int32_t count = 0;
    float per = 0;
    float power = 0;
    // `CameraShakeMode`: horizontal 1, vertical 2, random 3, forward and back 4.
    int32_t mode = 0;
  };
  virtual ~IAnimationPresentation() = default;
  virtual bool HasCameraShake();
  virtual void Shake(int32_t count, float per, float power, int32_t mode) { shakes.push_back({count, per, power, mode}); }
  virtual void PlaySound(const std::string& name) { sounds.push_back(name); }

  std::vector<ShakeRequest> shakes;
  std::vector<std::string> sounds;
};

class AnimationPending {
 public:
  static IAnimationPresentation& Presentation();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetPresentation(IAnimationPresentation* s);
};
