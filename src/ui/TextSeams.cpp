#include "ui/TextSeams.h"

#include <stdexcept>

std::optional<std::string> IMonsterNames::MonsterName(int32_t) {
  throw std::runtime_error("MonsterConfig.Instance does not exist");
}

namespace {
IMonsterNames standIn;
IMonsterNames* installed = nullptr;
}  // namespace

IMonsterNames& TextSeams::MonsterNames() { return installed ? *installed : standIn; }
void TextSeams::SetMonsterNames(IMonsterNames* s) { installed = s; }
void TextSeams::ResetAll() { installed = nullptr; }
