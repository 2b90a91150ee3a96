/*
 * Points tests at the built sample package and gives them scratch directories.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"

namespace assettest {

// The sample package packed by the build.
inline std::string PackageDir() { return std::string(MM_BINARY_DIR) + "/package"; }

inline engine::EngineConfig PackageConfig() {
  engine::EngineConfig cfg;
  cfg.profile.dataPath = PackageDir();
  cfg.profile.streamingAssetsPath = PackageDir();
  return cfg;
}

// Starts empty: whatever an earlier call left under the same name is deleted first, so two users
// of one name in a run would wipe each other's files.
inline std::filesystem::path TempDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("mm_assets_" + std::string(name) + "_" +
              std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace assettest
