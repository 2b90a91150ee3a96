#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log/Log.h"

namespace logtest {

// The log lines of one test. The sink runs on the test's thread; the lines other threads wrote
// are delivered first whenever the test reads.
class CapturedLog {
 public:
  using Line = std::pair<engine::LogType, std::string>;

  CapturedLog() {
    engine::SetLogSink([this](engine::LogType type, std::string_view message, std::string_view) {
      lines_.emplace_back(type, std::string(message));
    });
  }
  ~CapturedLog() { engine::SetLogSink(nullptr); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  const std::vector<Line>& lines() {
    engine::DeliverQueuedLogLines();
    return lines_;
  }
  // The lines of that type that hold `part`.
  int Count(engine::LogType type, const std::string& part) {
    int n = 0;
    for (const auto& [t, m] : lines()) n += t == type && m.find(part) != std::string::npos;
    return n;
  }

 private:
  std::vector<Line> lines_;
};

}  // namespace logtest
