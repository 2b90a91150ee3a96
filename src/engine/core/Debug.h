#pragma once

#include <exception>
#include <string_view>

#include "engine/log/Log.h"

namespace engine {

struct Color;
struct Vector3;

// The engine's log: every line reaches Application.logMessageReceived.
class Debug {
 public:
  static void Log(std::string_view message) { LogMessage(LogType::Log, message); }
  static void LogWarning(std::string_view message) { LogMessage(LogType::Warning, message); }
  static void LogError(std::string_view message) { LogMessage(LogType::Error, message); }
  static void LogException(const std::exception& e) { LogMessage(LogType::Exception, e.what(), ""); }

  // A line kept in the engine's debug lines for `duration` seconds of game time (0: the frame it
  // is issued in); see DebugLines. White, for one frame and depth-tested unless given.
  static void DrawLine(const Vector3& start, const Vector3& end);
  static void DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration = 0,
                       bool depthTest = true);
  // The line from `start` to `start + dir`.
  static void DrawRay(const Vector3& start, const Vector3& dir);
  static void DrawRay(const Vector3& start, const Vector3& dir, const Color& color, float duration = 0,
                      bool depthTest = true);
};

}  // namespace engine
