#pragma once

// Pending stand-ins of the skills: services of subsystems not built yet. Each names what it waits
// for and goes when that lands, which then installs the real service. Each engine holds one slot
// per stand-in; tests install fakes, null puts the stand-in back.

class RoleObject;

// Pending control (MainPlayerController): MainPlayerController.Instance and its role, from which
// the sound events measure their "dist". The stand-in's controller exists while the scene has a
// main player, and its role is that player.
class ISkillsMainPlayer {
 public:
  virtual ~ISkillsMainPlayer() = default;
  // The main player's role while a main-player controller exists, else null.
  virtual RoleObject* ControllerRole();
};

class SkillsPending {
 public:
  static ISkillsMainPlayer& MainPlayer();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetMainPlayer(ISkillsMainPlayer* s);
};
