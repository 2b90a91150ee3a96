#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class AsyncOperation;
class Bundle;
class Engine;
class Scene;

// The asset system's state in one engine run: open bundles, waiting operations, latency.
// Made on first use; the engine keeps it until it is gone.
class AssetRuntime {
 public:
  explicit AssetRuntime(Engine& e) : engine_(&e) {}

  static AssetRuntime& Of(Engine& e);
  // Null when the engine never used assets.
  static AssetRuntime* Find(const Engine& e);
  static AssetRuntime& Current();

  int latencyFrames = 1;
  std::vector<std::shared_ptr<AsyncOperation>> pending;
  std::vector<Bundle*> bundles;        // open bundles, in opening order
  std::set<std::string> openingFiles;  // asynchronous file opens not done yet
  Ref<Bundle> builtin;                 // "builtin.bytes" for Resources.Load
  int unloadUnusedCalls = 0;

  void Step();
  // Where templates live: a scene that is never loaded, so nothing finds or wakes them, and
  // the engine still tears them down with its scenes.
  Scene* TemplateScene();

 private:
  Engine* engine_;
  Scene* templateScene_ = nullptr;
};

}  // namespace engine
