#include "engine/log/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex g_mutex;
LogSink g_sink;
LogCounts g_counts;

}  // namespace

void SetLogSink(LogSink sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

void LogMessage(LogType type, std::string_view message, std::string_view stackTrace) {
  LogSink sink;
  {
    std::lock_guard lock(g_mutex);
    switch (type) {
      case LogType::Error:
      case LogType::Assert: ++g_counts.errors; break;
      case LogType::Warning: ++g_counts.warnings; break;
      case LogType::Log: ++g_counts.logs; break;
      case LogType::Exception: ++g_counts.exceptions; break;
    }
    sink = g_sink;
  }
  if (sink) {
    sink(type, message, stackTrace);
    return;
  }
  static const char* const kNames[] = {"error", "assert", "warning", "log", "exception"};
  std::fprintf(stderr, "[%s] %.*s\n", kNames[static_cast<int>(type)], static_cast<int>(message.size()),
               message.data());
}

LogCounts GetLogCounts() {
  std::lock_guard lock(g_mutex);
  return g_counts;
}

void ResetLogCounts() {
  std::lock_guard lock(g_mutex);
  g_counts = {};
}

}  // namespace engine
