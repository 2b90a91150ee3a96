#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Services the localised text uses of classes that are not built yet. The real class installs
// itself with the setter when it lands; tests install fakes. A setter given null puts the
// stand-in back.

// MonsterConfig.Instance.GetTab(id).Name: the text key of a monster's name.
class IMonsterNames {
 public:
  virtual ~IMonsterNames() = default;
  // The Name of the monster row of that id, or none when the table has no such row. Throws
  // std::runtime_error when there is no monster table at all; the stand-in has none.
  virtual std::optional<std::string> MonsterName(int32_t id);
};

class TextSeams {
 public:
  static IMonsterNames& MonsterNames();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetMonsterNames(IMonsterNames* s);
  static void ResetAll();
};
