#pragma once

#include <string>

#include "engine/web/WebForm.h"

// The form an error or crash report is posted as: "LogType" 1 for an error, 2 for a crash, and
// "LogText" in UTF-8.
struct ErrorReportForm {
  static constexpr int kError = 1;
  static constexpr int kCrash = 2;

  int LogType = kError;
  std::string LogText;

  engine::WebForm ToWebForm() const;
};
