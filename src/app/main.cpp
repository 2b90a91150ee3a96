// mmoclient: the client's main job, headless.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ClientOptions.h"
#include "app/FirstScene.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/time/Player.h"
#include "engine/time/Time.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedOptions parsed = ParseClientOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "mmoclient: %s\n\n%s", parsed.error.c_str(), ClientUsage());
    return 2;
  }
  const ClientOptions& opt = *parsed.options;
  if (opt.help) {
    std::fputs(ClientUsage(), stdout);
    return 0;
  }
  std::error_code ec;
  if (!fs::is_directory(opt.packageDir, ec)) {
    std::fprintf(stderr, "mmoclient: package folder '%s' does not exist\n", opt.packageDir.c_str());
    return 3;
  }
  fs::create_directories(opt.dataDir, ec);
  if (!fs::is_directory(opt.dataDir, ec)) {
    std::fprintf(stderr, "mmoclient: cannot create the writable folder '%s'\n", opt.dataDir.c_str());
    return 3;
  }

  engine::EngineConfig config;
  if (!opt.profilePath.empty()) {
    auto load = engine::DeviceProfile::LoadJsonFile(opt.profilePath);
    if (!load.profile) {
      std::fprintf(stderr, "mmoclient: bad device profile '%s': %s\n", opt.profilePath.c_str(), load.error.c_str());
      return 3;
    }
    config.profile = *load.profile;
  }
  ConfigureFolders(config.profile, opt.packageDir, opt.dataDir);
  config.prefsPath = (fs::path(config.profile.persistentDataPath) / "prefs.json").string();

  engine::Engine engine(config);
  if (!opt.inputScript.empty()) {
    auto script = engine::InputScript::LoadFile(opt.inputScript);
    if (!script) {
      std::fprintf(stderr, "mmoclient: cannot read input script '%s'\n", opt.inputScript.c_str());
      return 3;
    }
    script->QueueInto(engine.inputFeed());
  }

  engine::Player player(engine);
  BuildFirstScene(opt.verbose);
  if (opt.fixedClock) {
    long frames = 0;
    double t = 0;
    while (player.IsRunning()) {
      player.Step(opt.frameTime);
      ++frames;
      t += opt.frameTime;
      if (opt.frames > 0 && frames >= opt.frames) break;
      if (opt.seconds > 0 && t >= opt.seconds) break;
      if (opt.frames == 0 && opt.seconds == 0 && frames >= 1000000) break;
    }
  } else {
    engine::SteadyClock clock;
    player.RunRealtime(clock, opt.seconds, opt.frames);
  }
  std::printf("mmoclient: ran %d frames, %.2f s of game time\n", engine::Time::frameCount(),
              engine::Time::timeAsDouble());
  return 0;
}
