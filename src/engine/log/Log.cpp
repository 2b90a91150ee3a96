/*
 * Counts log lines and routes each one: straight to the sink on the thread that installed it, into
 * a bounded queue from other threads, or to stderr when there is no sink. One mutex guards the
 * shared state and is released before the sink or stderr is used. Queued lines leave through a
 * delivery on the sink's thread, or are printed when an empty sink is installed.
 */
#include "engine/log/Log.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct QueuedLine {
  LogType type;
  std::string message, stackTrace;
};

// Everything below is guarded by g_mutex.
std::mutex g_mutex;
LogSink g_sink;
std::thread::id g_sinkThread;
std::vector<QueuedLine> g_queue;  // lines from other threads, oldest first
std::size_t g_capacity = kDefaultLogQueueCapacity;
std::size_t g_refused = 0;  // lines a full queue turned away since the last delivery
LogCounts g_counts;

void Count(LogType type) {
  switch (type) {
    case LogType::Error:
    // Asserts are counted as errors, since LogCounts has no field of their own for them.
    case LogType::Assert: ++g_counts.errors; break;
    case LogType::Warning: ++g_counts.warnings; break;
    case LogType::Log: ++g_counts.logs; break;
    case LogType::Exception: ++g_counts.exceptions; break;
  }
}

std::string RefusedLine(std::size_t refused) {
  return std::to_string(refused) + " log lines from other threads were dropped: the queue was full";
}

}  // namespace

void PrintLogLine(LogType type, std::string_view message) {
  // Indexed by the numeric value of LogType, so the order must match the enum: Warning is 2 and
  // gives "warning".
  static const char* const kNames[] = {"error", "assert", "warning", "log", "exception"};
  std::fprintf(stderr, "[%s] %.*s\n", kNames[static_cast<int>(type)], static_cast<int>(message.size()),
               message.data());
}

void SetLogSink(LogSink sink) {
  std::vector<QueuedLine> left;
  std::size_t refused = 0;
  {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
    g_sinkThread = std::this_thread::get_id();
    if (!g_sink) {
      // Taken under the lock and printed after it, so other threads do not wait on stderr.
      left.swap(g_queue);
      refused = std::exchange(g_refused, 0);
    }
  }
  for (const QueuedLine& line : left) PrintLogLine(line.type, line.message);
  if (refused) PrintLogLine(LogType::Warning, RefusedLine(refused));
}

void LogMessage(LogType type, std::string_view message, std::string_view stackTrace) {
  LogSink sink;
  {
    std::lock_guard lock(g_mutex);
    // Counted before routing, so a line the full queue refuses still shows in the counts.
    Count(type);
    if (g_sink && std::this_thread::get_id() != g_sinkThread) {
      if (g_queue.size() < g_capacity)
        g_queue.push_back({type, std::string(message), std::string(stackTrace)});
      else
        ++g_refused;
      return;
    }
    // Calling a copy outside the lock lets the sink log or replace itself without deadlocking on
    // g_mutex.
    sink = g_sink;
  }
  if (sink)
    sink(type, message, stackTrace);
  else
    PrintLogLine(type, message);
}

std::size_t DeliverQueuedLogLines() {
  LogSink sink;
  std::vector<QueuedLine> lines;
  std::size_t refused = 0;
  {
    std::lock_guard lock(g_mutex);
    if (!g_sink || std::this_thread::get_id() != g_sinkThread) return 0;
    sink = g_sink;
    lines.swap(g_queue);
    refused = std::exchange(g_refused, 0);
  }
  for (const QueuedLine& line : lines) {
    try {
      sink(line.type, line.message, line.stackTrace);
    } catch (const std::exception& e) {
      // The sink itself failed, so it cannot take this report.
      PrintLogLine(LogType::Exception, e.what());
    }
  }
  // Goes through LogMessage, so this warning is counted too; the lock must not be held here.
  if (refused) LogMessage(LogType::Warning, RefusedLine(refused));
  return lines.size();
}

void SetLogQueueCapacity(std::size_t lines) {
  std::lock_guard lock(g_mutex);
  // Lowering the limit keeps lines already queued and only refuses new ones; 0 refuses every line
  // from other threads.
  g_capacity = lines;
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
