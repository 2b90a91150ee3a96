#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "core/LogManager.h"

namespace resource_detail {

// Runs a caller's callback; a failure is reported and the manager goes on.
template <class F>
void Guarded(std::string_view what, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string(what) + ": " + e.what());
  } catch (...) {
    LogManager::LogError(std::string(what) + ": unknown exception");
  }
}

}  // namespace resource_detail
