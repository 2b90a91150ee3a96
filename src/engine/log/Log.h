#pragma once

#include <functional>
#include <string_view>

namespace engine {

// Log types carry the engine's numeric values (Application.logMessageReceived).
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// Every engine module reports through these. The engine context installs a sink that
// raises Application.logMessageReceived; without one, lines go to stderr.
using LogSink = std::function<void(LogType, std::string_view message, std::string_view stackTrace)>;

void SetLogSink(LogSink sink);
void LogMessage(LogType type, std::string_view message, std::string_view stackTrace = {});

inline void Log(std::string_view m) { LogMessage(LogType::Log, m); }
inline void LogWarning(std::string_view m) { LogMessage(LogType::Warning, m); }
inline void LogError(std::string_view m) { LogMessage(LogType::Error, m); }

// Counts lines by type since the last reset; tests read it to check that an error was reported.
struct LogCounts {
  int errors = 0, warnings = 0, logs = 0, exceptions = 0;
};
LogCounts GetLogCounts();
void ResetLogCounts();

}  // namespace engine
