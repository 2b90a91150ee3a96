#include "app/FirstScene.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace fs = std::filesystem;

namespace {

// Stands in the first scene until the start-up chain takes over: reports the run.
class BootBehaviour : public engine::Behaviour {
 public:
  explicit BootBehaviour() = default;
  void Start() override {
    engine::Log("mmoclient: first scene started on " + engine::Engine::Require().profile.deviceModel);
  }
  void Update() override {
    if (engine::Time::frameCount() % 300 == 0) engine::Log("mmoclient: frame " + std::to_string(engine::Time::frameCount()));
  }
};

}  // namespace

void ConfigureFolders(engine::DeviceProfile& profile, const std::string& packageDir, const std::string& dataDir) {
  fs::path package = fs::absolute(packageDir);
  fs::path data = fs::absolute(dataDir);
  profile.dataPath = package.string();
  profile.streamingAssetsPath = package.string();
  profile.persistentDataPath = data.string();
  profile.temporaryCachePath = (data / "cache").string();
}

void BuildFirstScene(bool verbose) {
  if (verbose) {
    engine::Engine::Require().logMessageReceived += [](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Log) std::fprintf(stderr, "[log] %s\n", m.c_str());
    };
  }
  engine::GameObject* root = engine::GameObject::Create("GameEnter");
  root->AddComponent<BootBehaviour>();
}
