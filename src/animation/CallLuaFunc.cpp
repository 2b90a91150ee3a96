/*
 * Turns the one string an animation event carries into a call on another part of the client: a
 * script function, the main camera's shake or a sound. ReflectCallLuaFunc has to run first, since
 * it registers the operations; text that names no function or lacks a needed number ends the event
 * without an error.
 */
#include "animation/CallLuaFunc.h"

#include <vector>

#include "animation/AnimationPorts.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Reflect.h"
#include "engine/core/Variant.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"

namespace {

constexpr float kPresetSwing = 0.1f;
constexpr float kPresetPower = 0.1f;
constexpr int32_t kRandomDirection = 3;

}  // namespace

void CallLuaFunc::CallFunc(const std::string& str) {
  const std::vector<std::string> pieces = engine::Split(str, ' ');
  const std::string& name = pieces.front();
  if (name.empty()) return;
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return;
  std::vector<engine::Variant> args;
  if (pieces.size() > 1)
    for (std::string& arg : engine::Split(pieces[1], ',')) args.emplace_back(std::move(arg));
  try {
    host->CallFunction(name, std::span<const engine::Variant>(args));
  } catch (const std::exception& e) {
    // A std::exception from the script call ends here as a log entry that quotes the event text,
    // so it does not unwind into whatever raised the event.
    LogManager::LogError("CallLuaFunc.CallFunc(" + str + "): " + e.what());
  }
}

void CallLuaFunc::shake(const std::string& str) {
  IMainCameraShake& camera = AnimationPorts::CameraShake();
  const std::vector<std::string> pieces = engine::Split(str, ' ');
  int32_t n = 0;
  if (!engine::TryParseInt32(pieces.front(), n)) return;
  // With fewer than four pieces the first number picks a preset and the rest is ignored: "2 0.5 1"
  // gives Shake(4, 0.1, 0.1, 3).
  if (pieces.size() < 4) {
    if (n < 1 || n > 3) return;
    camera.Shake(2 * n, kPresetSwing, kPresetPower, kRandomDirection);
    return;
  }
  float per = 0, power = 0;
  int32_t mode = 0;
  if (!engine::TryParseFloat(pieces[1], per) || !engine::TryParseFloat(pieces[2], power) ||
      !engine::TryParseInt32(pieces[3], mode))
    return;
  camera.Shake(n, per, power, mode);
}

void CallLuaFunc::sound(const std::string& str) { AnimationPorts::Sound().PlaySound(str); }

void ReflectCallLuaFunc() {
  // Clip events reach the three operations by name through the registry.
  engine::Reflect<CallLuaFunc>()
      .Method("CallFunc", &CallLuaFunc::CallFunc)
      .Method("shake", &CallLuaFunc::shake)
      .Method("sound", &CallLuaFunc::sound);
}
