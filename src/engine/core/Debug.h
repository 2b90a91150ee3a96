#pragma once

#include <exception>
#include <string_view>

#include "engine/log/Log.h"

namespace engine {

// The engine's log: every line reaches Application.logMessageReceived.
class Debug {
 public:
  static void Log(std::string_view message) { LogMessage(LogType::Log, message); }
  static void LogWarning(std::string_view message) { LogMessage(LogType::Warning, message); }
  static void LogError(std::string_view message) { LogMessage(LogType::Error, message); }
  static void LogException(const std::exception& e) { LogMessage(LogType::Exception, e.what(), ""); }
};

}  // namespace engine
