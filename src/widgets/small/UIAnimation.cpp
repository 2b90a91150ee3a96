/*
 * Splits an animation event's text into a Lua function name and one argument, and makes the call
 * if the Lua host exists.
 */
#include "widgets/small/UIAnimation.h"

#include "core/LuaClient.h"
#include "engine/core/Reflect.h"

void UIAnimation::OnAnimationCustom(const std::string& sMethod) {
  const std::size_t bar = sMethod.find('|');
  const std::string name = sMethod.substr(0, bar);
  std::string argument;
  if (bar != std::string::npos) {
    // A second '|' ends the argument: "Open|3|x" calls Open with "3".
    const std::size_t next = sMethod.find('|', bar + 1);
    argument = sMethod.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
  }
  if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction(name, gameObject(), argument);
}

void ReflectUIAnimation() { engine::Reflect<UIAnimation>().Method("OnAnimationCustom", &UIAnimation::OnAnimationCustom); }
