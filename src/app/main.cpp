// mmoclient: the client's main job, headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ClientOptions.h"
#include "app/FirstScene.h"
#include "app/PackageUpdate.h"
#include "app/RunReport.h"
#include "app/Screenshot.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/input/InputScript.h"
#include "engine/java/JavaEnvironment.h"
#include "engine/render/RenderTexture.h"
#include "engine/sys/Handover.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitRunFailed = 1;
constexpr int kExitBadOptions = 2;
constexpr int kExitBadFiles = 3;
constexpr const char* kLocalConfig = "GameConfig.txt";

// The package must be a folder that can be listed and that holds a readable local configuration.
bool CheckPackage(const std::string& dir, std::string& why) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    why = "package folder '" + dir + "' does not exist";
    return false;
  }
  fs::directory_iterator list(dir, ec);
  if (ec) {
    why = "package folder '" + dir + "' cannot be read: " + ec.message();
    return false;
  }
  const fs::path config = fs::path(dir) / kLocalConfig;
  std::ifstream in(config);
  if (!fs::is_regular_file(config, ec) || !in) {
    why = "package folder '" + dir + "' has no readable " + kLocalConfig + " (is it a game package?)";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedOptions parsed = ParseClientOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "mmoclient: %s\n\n%s", parsed.error.c_str(), ClientUsage());
    return kExitBadOptions;
  }
  const ClientOptions& opt = *parsed.options;
  if (opt.help) {
    std::fputs(ClientUsage(), stdout);
    return 0;
  }
  std::string why;
  if (!CheckPackage(opt.packageDir, why)) {
    std::fprintf(stderr, "mmoclient: %s\n", why.c_str());
    return kExitBadFiles;
  }
  std::error_code ec;
  fs::create_directories(opt.dataDir, ec);
  if (!fs::is_directory(opt.dataDir, ec)) {
    std::fprintf(stderr, "mmoclient: cannot create the writable folder '%s'\n", opt.dataDir.c_str());
    return kExitBadFiles;
  }

  engine::EngineConfig config;
  if (!opt.profilePath.empty()) {
    auto load = engine::DeviceProfile::LoadJsonFile(opt.profilePath);
    if (!load.profile) {
      std::fprintf(stderr, "mmoclient: bad device profile '%s': %s\n", opt.profilePath.c_str(), load.error.c_str());
      return kExitBadFiles;
    }
    config.profile = *load.profile;
  }
  ConfigureFolders(config.profile, opt.packageDir, opt.dataDir);
  config.prefsPath = (fs::path(config.profile.persistentDataPath) / "prefs.json").string();
  if (opt.seed) config.profile.randomSeed = *opt.seed;
  else if (opt.fixedClock && !config.profile.randomSeed) config.profile.randomSeed = ClientOptions::kDefaultFixedSeed;
  if (opt.fixedClock) config.virtualClockStartMs = opt.startTimeMs;

  engine::RegisterModules({&ClientModule()});
  // The report outlives the engine: objects destroyed with the engine may still log into it.
  RunReport report;
  engine::Engine engine(config);
  // The client's own sink (main thread only, like the engine's): prints what the level asks for
  // and still raises the engine's log notification, which error reporting and the run report
  // listen to.
  engine::SetLogSink([&engine, &report, level = opt.logLevel](engine::LogType type, std::string_view message,
                                                               std::string_view stack) {
    if (ShouldPrint(level, type)) engine::PrintLogLine(type, message);
    report.OnLog(type, message);
    engine.logMessageReceived.Invoke(std::string(message), std::string(stack), type);
  });

  if (!opt.inputScript.empty()) {
    auto script = engine::InputScript::LoadFile(opt.inputScript);
    if (!script) {
      std::fprintf(stderr, "mmoclient: cannot read input script '%s'\n", opt.inputScript.c_str());
      return kExitBadFiles;
    }
    script->QueueInto(engine.inputFeed());
    for (const engine::ScriptedObjectMessage& m : script->objectMessages())
      engine::JavaEnvironment::Get().ScheduleObjectMessage(m.frame, m.objectName, m.method, m.text);
  }

  engine::Player player(engine);
  report.fixedClock = opt.fixedClock;
  report.frameTime = opt.frameTime;
  report.startTimeMs = opt.startTimeMs;
  report.seed = engine.seed();
  report.frameBound = opt.frames;
  report.secondsBound = opt.seconds;
  // The fixed clock always stops (at the latest after a million frames); real time only at a limit.
  const bool bounded = opt.fixedClock || opt.frames > 0 || opt.seconds > 0;
  BuildFirstScene(report, bounded);
  if (!opt.resPackagesUrl.empty()) StartPackageUpdate(report, opt.resPackagesUrl);
  if (opt.overlays) AddOverlays();
  if (opt.fixedClock) {
    // Outside work completes before each frame; the fixed clock always stops (at the latest after
    // a million frames).
    engine.handover().SetLockstep(true, opt.ioWait);
    const long frameBound = opt.frames == 0 && opt.seconds == 0 ? 1000000 : opt.frames;
    if (report.frameBound == 0) report.frameBound = frameBound;
    report.end = player.RunFixedClock(opt.frameTime, opt.seconds, frameBound);
  } else {
    engine::SteadyClock clock;
    report.end = player.RunRealtime(clock, opt.seconds, opt.frames);
  }
  if (!opt.screenshotPath.empty()) {
    report.screenshotAsked = true;
    WriteScreenshot(opt.screenshotPath, report);
  }
  engine::RenderTexture::ReportTemporariesOut();
  FinishReport(report);
  std::fputs(report.Summary().c_str(), stdout);
  std::fflush(stdout);
  return report.ok() ? 0 : kExitRunFailed;
}
