#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/Module.h"

namespace testsupport {

// Registers a test executable's modules once, before its first test runs (and so before any
// Lua state binds); every engine a test makes then gets their services.
class ModulesEnvironment : public ::testing::Environment {
 public:
  explicit ModulesEnvironment(std::vector<const engine::Module*> modules) : modules_(std::move(modules)) {}
  void SetUp() override {
    for (const engine::Module* m : modules_) engine::RegisterModules({m});
  }

 private:
  std::vector<const engine::Module*> modules_;
};

}  // namespace testsupport

// The modules a test executable runs with, written once in its Modules.cpp.
#define MM_TEST_MODULES(...)                                                   \
  static ::testing::Environment* const mm_test_modules_environment =           \
      ::testing::AddGlobalTestEnvironment(new ::testsupport::ModulesEnvironment({__VA_ARGS__}))
