/*
 * Writes a text as a bundle file holding a single asset, so that startup tests can lay out a
 * package on disk, and gathers the headers those tests use.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigLoader.h"
#include "core/DelayTimeMgr.h"
#include "core/LuaClient.h"
#include "engine/assets/BundleWriter.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePath.h"
#include "startup/GameEnter.h"
#include "startup/GameStart.h"
#include "startup/LoadingPanel.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"
#include "ui/UISetDefLanguage.h"

namespace startuptest {

// One text asset in its own bundle file below `package`, named as the resource index names it.
inline void WriteSingleBundle(const std::filesystem::path& package, std::string_view path, std::string_view text) {
  // The file name is lower-cased, while the asset inside keeps `path` as given.
  std::string file = resource_path::WithBytesExtension(engine::ToLowerInvariant(path));
  std::filesystem::create_directories((package / file).parent_path());
  std::string error;
  // A failed ASSERT leaves this helper, not the test that called it.
  ASSERT_TRUE(engine::BundleWriter(file)
                  .AddAsset(path, std::vector<uint8_t>(text.begin(), text.end()))
                  .WriteFile((package / file).string(), error))
      << error;
}

}  // namespace startuptest
