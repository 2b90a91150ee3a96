#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/core/Variant.h"
#include "engine/math/Quaternion.h"
#include "core/TabBase.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "roles/SkillTab.h"

class BaseObjectTab;

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

// The role objects have no pending stand-ins left. What remains is the recording part the ports'
// defaults add to a role in place of the component a higher layer would add: it keeps the calls
// the role made on it, in order, so a run or a test can see what the role asked for.
class PendingRolePart : public engine::Behaviour {
  MM_OBJECT(PendingRolePart, engine::Behaviour)
 public:
  std::string Kind;
  std::vector<std::string> Calls;
  void Record(std::string call) { Calls.push_back(std::move(call)); }
  int32_t Count(const std::string& call) const;
  // The position of the first call of that text, or -1.
  int32_t IndexOf(const std::string& call) const;
};

