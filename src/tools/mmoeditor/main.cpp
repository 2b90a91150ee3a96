// mmoeditor: the makers' obstacle, way-point and camera-path editors, run headless on a game package.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Module.h"
#include "engine/log/Log.h"
#include "tools/editors/ToolsModule.h"
#include "tools/mmoeditor/EditorOptions.h"
#include "tools/mmoeditor/EditorRun.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kStartTimeMs = 1735689600000;  // 2025-01-01 00:00:00 UTC

}  // namespace

// Goes from the cheapest task to the dearest: bad options, help and the camera-path dump are all
// answered before an engine exists, and the package folder is checked before one is built.
int main(int argc, char** argv) {
  const ParsedEditorOptions parsed = ParseEditorOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::fprintf(stderr, "mmoeditor: %s\n\n%s", parsed.error.c_str(), EditorUsage());
    return editorrun::kExitBadOptions;
  }
  const EditorOptions& o = *parsed.options;
  if (o.help) {
    std::fputs(EditorUsage(), stdout);
    return 0;
  }
  if (!o.dumpCampath.empty()) {
    // No engine runs in this branch, so the sink prints messages of all types directly.
    engine::SetLogSink([](engine::LogType type, std::string_view message, std::string_view) {
      engine::PrintLogLine(type, message);
    });
    std::string text;
    const int status = editorrun::DumpCameraPath(o.dumpCampath, text);
    std::fputs(text.c_str(), stdout);
    return status;
  }
  // The error_code overload makes an unreadable path count as "not a directory" instead of
  // throwing.
  std::error_code ec;
  if (!fs::is_directory(o.packageDir, ec)) {
    std::fprintf(stderr, "mmoeditor: package folder '%s' does not exist\n", o.packageDir.c_str());
    return editorrun::kExitBadFiles;
  }

  // An editor profile (the gizmo pass runs) on the fixed clock, reading the package only.
  engine::EngineConfig config;
  const std::string package = fs::absolute(o.packageDir).string();
  config.profile.isEditor = true;
  config.profile.dataPath = package;
  config.profile.streamingAssetsPath = package;
  // Data the engine writes for itself goes to the temporary folder, apart from the package.
  config.profile.persistentDataPath = (fs::temp_directory_path() / "mmoeditor").string();
  config.profile.temporaryCachePath = config.profile.persistentDataPath;
  config.virtualClockStartMs = kStartTimeMs;

  // The module is registered before the engine is constructed.
  engine::RegisterModules({&ToolsModule()});
  engine::Engine engine(config);
  // Warnings and errors go to stderr; the summary to stdout.
  engine::SetLogSink([&engine](engine::LogType type, std::string_view message, std::string_view stack) {
    if (type != engine::LogType::Log) engine::PrintLogLine(type, message);
    engine.logMessageReceived.Invoke(std::string(message), std::string(stack), type);
  });
  std::string summary;
  const int status = editorrun::Run(o, summary);
  // Printed whatever the status, because a failed run may have summary lines too.
  std::fputs(summary.c_str(), stdout);
  std::fflush(stdout);
  return status;
}
