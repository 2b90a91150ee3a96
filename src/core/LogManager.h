#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/log/Log.h"

// The system's one way of reporting failures. Every line still reaches the engine log for local
// diagnosis; errors and crashes are also posted once each to the log URL of the web
// configuration (ErrorReportForm). Normal and warning lines are never posted.
class LogManager {
 public:
  enum class LogType { Normal = 0, Warning = 1, Error = 2, Crash = 3 };

  // Set by the start-up from the web configuration; nothing is posted while it is empty.
  static inline std::string LogUrl;
  // The device model, taken at Start.
  static inline std::string deviceName;
  // A run that reports more distinct errors than this stops recording (and posting) new ones,
  // so that a flood of varying texts cannot grow the set without bound.
  static constexpr std::size_t kMaxErrorTexts = 10000;

  // The composed error texts already handled in this run (also those met before LogUrl was set).
  static std::unordered_set<std::string>& ErrorData();

  // Takes the device model, hooks the engine's log messages and sends the previous run's crash
  // report. The argument is not used.
  static void Start(bool bLogToFile);

  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  static void LogCrash(std::string_view text);
  // The common sending step; `sendserver` is not used.
  static void Log(std::string_view text, LogType type, bool sendserver);
  // The hook on the engine's log messages: only exceptions become error reports.
  static void OnLog(const std::string& a, const std::string& b, engine::LogType type);

  // Back to the state of a fresh run: no URL, no device name, no handled texts, unhooked.
  static void ResetForTests();

  // How many forms have been handed to the web layer in this run.
  static int PostedCount() { return posted_; }

 private:
  static std::string Compose(std::string_view text, bool crash);
  static inline int posted_ = 0;
};
