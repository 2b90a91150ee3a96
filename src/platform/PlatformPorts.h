#pragma once

// The game's master volume (`SoundManager.AllVolume`, 0..1) that voice chat lowers while it
// records or talks and gives back afterwards. The presentation's sound manager installs it;
// without it voice chat leaves the game's sound alone.
class IMasterVolume {
 public:
  virtual ~IMasterVolume() = default;
  virtual float AllVolume() { return 1.0f; }
  virtual void SetAllVolume(float volume) { (void)volume; }
};

// The ports of the platform module: what it reaches of the layers above it.
struct PlatformPorts {
  static IMasterVolume& MasterVolume();
  static void SetMasterVolume(IMasterVolume* s);
};
