// One open handle per bundle file: a second open takes the open bundle, or the result of the
// open in flight.
#include <algorithm>

#include "core/LogManager.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Application.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePath.h"

using engine::Bundle;

// An asynchronous open in flight. It ends with the bundle or with null, and every waiter gets
// that result, whether or not the bundle lands in a cache.
struct ResourceManager::BundleOpen {
  std::string file;
  bool done = false;
  // Set when an immediate open finished it early; its waiters' uses are counted already.
  bool usesCounted = false;
  engine::Ref<Bundle> bundle;
  std::vector<std::function<void(Bundle*)>> waiters;
};

namespace {

// The part of a bundle file path below the package or the app folder, which must stay there.
bool InsideItsFolder(const std::string& file) {
  const std::string package = engine::Application::dataPath() + "!assets/";
  const std::string app = engine::Application::persistentDataPath() + "/";
  std::string_view f(file);
  if (f.substr(0, package.size()) == package) return resource_path::StaysInside(f.substr(package.size()));
  if (f.substr(0, app.size()) == app) return resource_path::StaysInside(f.substr(app.size()));
  return resource_path::StaysInside(f);
}

}  // namespace

Bundle* ResourceManager::OpenFile(const std::string& file) {
  if (!InsideItsFolder(file)) {
    LogManager::LogError("bundle file '" + file + "' lies outside the package and patch folders; not opened");
    return nullptr;
  }
  Bundle* bundle = nullptr;
  try {
    bundle = Bundle::LoadFromFile(file);
  } catch (const std::exception& e) {
    LogManager::LogError("bundle file '" + file + "': " + e.what());
    bundle = nullptr;
  }
  if (!bundle) {
    LogManager::LogError("bundle file '" + file + "' did not open");
    return nullptr;
  }
  openFiles_[file] = bundle;
  return bundle;
}

Bundle* ResourceManager::OpenNow(const std::string& file) {
  if (auto it = openFiles_.find(file); it != openFiles_.end()) {
    if (Bundle* b = it->second.get()) return b;
    openFiles_.erase(it);
  }
  auto pending = opening_.find(file);
  if (pending == opening_.end()) return OpenFile(file);
  // Finish the open in flight now; its waiters still hear of it when its operation ends.
  std::shared_ptr<BundleOpen> record = pending->second;
  opening_.erase(pending);
  Bundle* bundle = OpenFile(file);
  record->done = true;
  record->bundle = bundle;
  if (bundle) {
    bundleUsers_[bundle->GetInstanceID()] += static_cast<int32_t>(record->waiters.size());
    record->usesCounted = true;
  }
  return bundle;
}

void ResourceManager::OpenAsync(const std::string& file, std::function<void(Bundle*)> done) {
  if (auto it = openFiles_.find(file); it != openFiles_.end()) {
    if (Bundle* b = it->second.get()) {
      Use(b);
      done(b);
      return;
    }
    openFiles_.erase(it);
  }
  if (auto pending = opening_.find(file); pending != opening_.end()) {
    pending->second->waiters.push_back(std::move(done));
    return;
  }
  auto record = std::make_shared<BundleOpen>();
  record->file = file;
  record->waiters.push_back(std::move(done));
  opening_[file] = record;
  engine::Ref<ResourceManager> self(this);
  auto op = engine::MakeOperation<engine::AsyncOperation>();
  engine::AsyncOperation::Start(op, [self, record] {
    ResourceManager* m = self.get();
    if (!record->done && m) {
      if (auto it = m->opening_.find(record->file); it != m->opening_.end() && it->second == record) m->opening_.erase(it);
      record->bundle = m->OpenFile(record->file);
      record->done = true;
    }
    return true;
  });
  op->completed += [self, record] {
    ResourceManager* m = self.get();
    if (!m) return;
    Bundle* bundle = record->bundle.get();
    if (bundle && !record->usesCounted) m->bundleUsers_[bundle->GetInstanceID()] += static_cast<int32_t>(record->waiters.size());
    std::vector<std::function<void(Bundle*)>> waiters;
    waiters.swap(record->waiters);
    for (auto& w : waiters) {
      try {
        w(record->bundle.get());
      } catch (const std::exception& e) {
        LogManager::LogError(std::string("resource load: ") + e.what());
      }
    }
  };
}

void ResourceManager::Use(Bundle* bundle) {
  if (bundle) ++bundleUsers_[bundle->GetInstanceID()];
}

bool ResourceManager::IsBundleCached(const Bundle* bundle) const {
  for (const auto& [key, entry] : cacheBundleList)
    if (entry.AB.get() == bundle) return true;
  return shaderCache.get() == bundle;
}

void ResourceManager::EndUse(Bundle* bundle, bool closeWhenIdle) {
  if (!bundle) return;
  auto it = bundleUsers_.find(bundle->GetInstanceID());
  int32_t left = 0;
  if (it != bundleUsers_.end()) {
    left = std::max(0, it->second - 1);
    if (left == 0) bundleUsers_.erase(it);
    else it->second = left;
  }
  if (closeWhenIdle && left == 0 && !IsBundleCached(bundle)) bundle->Unload(false);
}

void ResourceManager::CloseBundle(const engine::Ref<Bundle>& bundle) {
  if (Bundle* b = bundle.get()) {
    bundleUsers_.erase(b->GetInstanceID());
    b->Unload(true);
  }
}
