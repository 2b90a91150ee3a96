#pragma once

#include <string_view>

// The system's error and warning reports. For now they go straight to the engine log; the
// error-reporting service extends this class with its web reports.
class LogManager {
 public:
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
};
