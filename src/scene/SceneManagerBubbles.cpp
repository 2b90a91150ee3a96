// The scene manager's speech bubbles and bubble timers: each reaches the role's head display
// through the head-up display's port.
#include <string>

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "scene/ScenePorts.h"
#include "ui/UITools.h"

namespace {

// Removes every "@" followed by a digit `first` admits and a digit 1 to 9: the scene's own
// colour codes, which bubbles do not draw.
template <class First>
std::string WithoutColourCodes(std::string text, First first) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 2 < text.size() && first(text[i + 1]) && text[i + 2] >= '1' && text[i + 2] <= '9') {
      i += 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

void SceneManager::ShowBubbleText(uint32_t uniqueId, const std::string& text, float time) {
  const std::string shown = WithoutColourCodes(text, [](char c) { return c == '0'; });
  RoleObject* ro = GetRoleObject(uniqueId);
  if (!ro) return;
  if (ro->IsPlayer && !ro->HeadNameObj.get()) ro->CreateHeadName();
  engine::Component* head = ro->HeadNameObj.get();
  if (!head) {
    if (!ro->IsPlayer) LogManager::Log("ShowBubbleText role.HeadNameObj == null ");
    return;
  }
  if (!ro->IsHide) ScenePorts::Hud().ShowBubbleTextEmotion(head, shown, time);
}

void SceneManager::ShowBubbleTextRoleId(uint64_t roleId, const std::string& text, float time) {
  const std::string shown = WithoutColourCodes(UITools::GetString(text), [](char c) { return c == '0' || c == '1'; });
  RoleObject* ro = GetRoleObjByRoleId(roleId);
  if (engine::Component* head = ro ? ro->HeadNameObj.get() : nullptr) ScenePorts::Hud().ShowBubbleTextEmotion(head, shown, time);
}

void SceneManager::ClearBubbleText(uint32_t uniqueId) {
  RoleObject* ro = GetRoleObject(uniqueId);
  if (engine::Component* head = ro ? ro->HeadNameObj.get() : nullptr) ScenePorts::Hud().HideBubbleTextEmotion(head);
}

void SceneManager::AddBubbleTime(uint32_t uniqueId, float timeValue, int32_t changeType) {
  RoleObject* ro = GetRoleObject(uniqueId);
  if (!ro) return;
  ScenePorts::Hud().AddBubbleTime(*ro->gameObject(), ro->HeadNameObj.get(), timeValue, changeType);
}
