#pragma once

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

// Pending stand-ins of character control: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for and goes when those land, which then installs the real
// service. Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in
// back.

// Pending tools (BirdFlyCamera): the path recorder on the main player's object. The stand-in
// records when a recording begins and ends.
class IBirdFlyRecorder {
 public:
  virtual ~IBirdFlyRecorder() = default;
  virtual void Begin(engine::GameObject& player) {
    (void)player;
    Calls.push_back("Begin");
  }
  virtual void End(engine::GameObject& player) {
    (void)player;
    Calls.push_back("End");
  }
  std::vector<std::string> Calls;
};

class ControlPending {
 public:
  static IBirdFlyRecorder& BirdFly();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetBirdFly(IBirdFlyRecorder* s);
};
