#pragma once

#include <string>

#include "core/LuaClient.h"

// The host the start-up adds: a LuaClient whose state gets fresh JSON modules after "Main", and
// the chunk-running helpers the scripts call.
class LuaManager : public LuaClient {
  MM_OBJECT(LuaManager, LuaClient)
 public:
  LuaManager() = default;

  // Above this many chunk bytes the iOS folder loader collects garbage.
  static constexpr int kFolderGcBytes = 1048576;

  // Runs every indexed chunk under the folder, in index order, by file name.
  static void DoStringByFolder(const std::string& sPath);
  static void DoStringByFolderMulityConfig(const std::string& path);
  static void DoString(const std::string& sText);
  static void DoFileMulityConfig(const std::string& path);
  static void Log(const std::string& str);
  static void LogWarning(const std::string& str);
  static void LogError(const std::string& str);
  static void LogMemory();

 protected:
  void OnLoadFinished() override;
};
