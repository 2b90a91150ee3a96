#pragma once

#include <string>

// The older logging facade; its calls are kept for the scripts and do nothing.
class GameDebug {
 public:
  static void log(const std::string&) {}
  static void logWarning(const std::string&) {}
  static void logError(const std::string&) {}
};
