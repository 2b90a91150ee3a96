/*
 * Keeps the monster-name service in one slot, created on first use, which the static methods read,
 * set and reset; the base implementation throws instead of naming a monster.
 */
#include "ui/TextSeams.h"

#include <stdexcept>

#include "engine/core/ServiceSlot.h"

std::optional<std::string> IMonsterNames::MonsterName(int32_t) {
  throw std::runtime_error("MonsterConfig.Instance does not exist");
}

namespace {

engine::ServiceSlot<IMonsterNames>& MonsterNamesSlot() {
  static engine::ServiceSlot<IMonsterNames> slot;
  return slot;
}

}  // namespace

IMonsterNames& TextSeams::MonsterNames() { return MonsterNamesSlot().get(); }
void TextSeams::SetMonsterNames(IMonsterNames* s) { MonsterNamesSlot().set(s); }
void TextSeams::ResetAll() { MonsterNamesSlot().reset(); }
