/*
 * Gives each resource test its own engine, player and resource manager over a fresh temporary
 * folder, and collects what the engine logs. A test writes bundles with Single or Write, calls the
 * manager through rm, then moves time on with Step or Settle, since queued work advances with the
 * frames. TearDown ends the player and the engine before the folder is deleted.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>


#include "engine/assets/AssetTypes.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/render/RenderTypes.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePath.h"


namespace restest {

// A 1 x 1 PNG.
inline std::vector<uint8_t> TinyPng() {
  return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
          0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
          0x89, 0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x00, 0x02, 0x00,
          0x00, 0x05, 0x00, 0x01, 0x7A, 0x5E, 0xAB, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44,
          0xAE, 0x42, 0x60, 0x82};
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// What the load callbacks got, in call order.
struct CallLog {
  struct Call {
    std::string context;
    engine::Ref<engine::Object> asset;
    // Kept apart from the Ref, which reads as null once the asset is destroyed: this still tells
    // whether the callback got an object at the time.
    bool hadAsset;
  };
  std::vector<Call> calls;
  // The callback points back to this log, so the log must stay alive and in place until the last
  // request has answered. One log can serve many requests; the context tells them apart.
  AsyncLoadCallBack Callback() {
    return AsyncLoadCallBack([this](engine::Variant ctx, engine::Object* o) {
      calls.push_back({ctx.ToString(), o, o != nullptr});
    });
  }
};

// One engine with a package folder of real bundle files and a resource manager.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by the process: the seed comes from the clock's millisecond, which processes started
    // together share.
    root = std::filesystem::temp_directory_path() /
           ("mm_resource_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // Process ids are reused, so a run that ended early may have left a folder of the same name.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "package");
    std::filesystem::create_directories(root / "app");
    engine::EngineConfig cfg;
    cfg.profile.dataPath = (root / "data").string();
    cfg.profile.streamingAssetsPath = (root / "package").string();
    cfg.profile.persistentDataPath = (root / "app").string();
    engine = std::make_unique<engine::Engine>(cfg);
    player = std::make_unique<engine::Player>(*engine);
    // A static value, which would otherwise carry over from the test before.
    ResourceManager::ResVersion.clear();
    // Subscribed before the manager is created, so messages from its start-up are collected too.
    engine->logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      // Exceptions count as errors, which lets HasError find what a throwing callback said.
      if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.push_back(m);
      if (t == engine::LogType::Warning) warnings.push_back(m);
    };
    rm = engine::GameObject::Create("Game")->AddComponent<ResourceManager>();
  }

  void TearDown() override {
    // The player was built on the engine, so it has to go first. After the engine is gone, rm must
    // not be used.
    player.reset();
    engine.reset();
    std::filesystem::remove_all(root);
  }

  std::string PackagePath(std::string_view rel) const { return (root / "package" / std::string(rel)).string(); }

  // A single-asset bundle for the resource path, where the manager looks for it.
  void Single(std::string_view path, const std::vector<uint8_t>& bytes) {
    // The file name is lower-cased and given the bytes extension, while the asset inside keeps the
    // path as passed: "Config/Keep.txt" is stored in "config/keep.bytes".
    std::string file = resource_path::WithBytesExtension(engine::ToLowerInvariant(path));
    Write(engine::BundleWriter(file).AddAsset(path, bytes), file);
  }
  void Single(std::string_view path, std::string_view text) { Single(path, Bytes(text)); }

  void Write(const engine::BundleWriter& w, const std::string& file) {
    // Creates the folders on the way, so a test may write again after it has removed the whole
    // package folder.
    std::filesystem::create_directories(std::filesystem::path(PackagePath(file)).parent_path());
    std::string error;
    ASSERT_TRUE(w.WriteFile(PackagePath(file), error)) << error;
  }

  // An index from "id<TAB>path<TAB>bundle" lines.
  std::shared_ptr<ResourceConfig> Index(const std::vector<std::string>& rows) {
    std::string text = "ID\tPath\tAssetBundlePath\r\n";
    for (const std::string& r : rows) text += r + "\r\n";
    // The returned pointer may be dropped: tests do so, and the manager still finds the index.
    auto index = ResourceConfig::New();
    index->LoadConfig(text);
    return index;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player->Step(1.0 / 30);
  }
  // Returns as soon as the manager is idle, or false if it is still working after maxFrames.
  bool Settle(int maxFrames = 20) {
    return player->StepUntil([this] { return !rm->IsWorking(); }, maxFrames);
  }
  // Looks for a part of the message in the collected errors; warnings are not searched.
  bool HasError(std::string_view part) const {
    for (const auto& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path root;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  // Not owned here: the component belongs to its game object.
  ResourceManager* rm = nullptr;
  std::vector<std::string> errors, warnings;
};

}  // namespace restest
