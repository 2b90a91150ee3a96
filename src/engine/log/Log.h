#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace engine {

// Log types carry the engine's numeric values (Application.logMessageReceived).
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// Every engine module reports through these, from any thread. The sink runs only on the thread
// that installed it, the main thread: lines written there go straight through; lines written on
// other threads wait in a bounded queue until the main thread delivers them (the frame loop does,
// once a frame). Without a sink, lines go to stderr.
using LogSink = std::function<void(LogType, std::string_view message, std::string_view stackTrace)>;

// Installs the sink; the calling thread becomes the one it runs on, and lines still queued wait
// for the new sink. An empty sink closes the queue: what still waits goes to stderr at once.
void SetLogSink(LogSink sink);
void LogMessage(LogType type, std::string_view message, std::string_view stackTrace = {});

// On the sink's thread: hands the lines other threads queued to the sink, in the order they were
// written, then one warning counting the lines a full queue refused. Lines queued meanwhile wait
// for the next call. Elsewhere it does nothing. Returns the number of queued lines delivered.
std::size_t DeliverQueuedLogLines();
// The most lines the queue holds between two deliveries.
constexpr std::size_t kDefaultLogQueueCapacity = 16384;
void SetLogQueueCapacity(std::size_t lines);

// The one form a line takes on stderr: "[error] message".
void PrintLogLine(LogType type, std::string_view message);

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
