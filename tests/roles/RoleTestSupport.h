/*
 * Gives role tests a resource loader and a description cache whose answers they control, so a test
 * can decide when a load finishes, whether it fails and in what order callbacks run. Requests are
 * answered inside the call unless a hold is set; held ones queue up until the test lets them go.
 * Requests and releases are tallied per path, so a test can check that a role gave back what it
 * took. The two helpers at the end build the description rows that the cache serves.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleModelConfig.h"
#include "roles/ModelObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

namespace roletest {

// A role resource scheduler that answers at once from `assets`, or holds the requests of the
// paths in `held` until `Answer`, and counts requests and releases per path.
class FakeRoleRes : public IRoleResources {
 public:
  struct Held {
    std::string path;
    engine::Variant obj;
    AsyncLoadCallBack callback;
  };
  // The pointers are borrowed. A path with no entry is answered with null, which is how a test
  // plays a failed load.
  std::map<std::string, engine::Object*> assets;
  std::set<std::string> held;
  std::vector<Held> waiting;
  std::map<std::string, int> requested, released;
  std::vector<LoadRequestType> types;

  void LoadRoleRes(int32_t, const std::string& path, bool, bool, bool, float, bool, LoadRequestType type,
                   engine::Variant obj, AsyncLoadCallBack callback) override {
    // An empty path is answered with null and not counted; `ReleaseRes` ignores empty paths too,
    // so the tallies stay in balance.
    if (path.empty()) return callback(obj, nullptr);
    ++requested[path];
    types.push_back(type);
    if (held.count(path)) return waiting.push_back({path, std::move(obj), std::move(callback)});
    auto it = assets.find(path);
    callback(std::move(obj), it == assets.end() ? nullptr : it->second);
  }
  void ReleaseRes(const std::string& path, int32_t count) override {
    if (!path.empty() && count != 0) released[path] += count;
  }
  // Answers every held request of `path`, oldest first.
  void Answer(const std::string& path) {
    // Matching requests leave `waiting` before a callback runs, because a callback may load again
    // and push to `waiting`, which would invalidate the iterator.
    std::vector<Held> now;
    for (auto it = waiting.begin(); it != waiting.end();)
      if (it->path == path) {
        now.push_back(std::move(*it));
        it = waiting.erase(it);
      } else {
        ++it;
      }
    // Lifted before the callbacks, so a reload of the same path from inside one is answered at
    // once.
    held.erase(path);
    for (Held& h : now) {
      auto a = assets.find(path);
      h.callback(h.obj, a == assets.end() ? nullptr : a->second);
    }
  }
  // Requests not yet released: 3 loads and a release with count 2 give 1. Held requests count
  // already, and an unknown path gives 0.
  int Net(const std::string& path) { return requested[path] - released[path]; }

  // Template instancing: at once, or (with `holdInstancing`) when `Instance` runs the oldest.
  bool holdInstancing = false;
  std::vector<std::pair<engine::GameObject*, std::function<void(engine::GameObject*)>>> instancing;
  void AddEffectInitRequest(engine::GameObject* templ, std::function<void(engine::GameObject*)> done) override {
    if (!holdInstancing) return IRoleResources::AddEffectInitRequest(templ, std::move(done));
    instancing.emplace_back(templ, std::move(done));
  }
  void Instance() {
    // Needs a queued request. The pair is moved out and erased first, so `done` may queue another
    // one.
    auto [templ, done] = std::move(instancing.front());
    instancing.erase(instancing.begin());
    IRoleResources::AddEffectInitRequest(templ, std::move(done));
  }
};

// The description cache: answers from its maps, at once or (with `holdRoles`) when released.
class FakeModelConfig : public RoleModelConfig {
 public:
  std::map<std::string, std::shared_ptr<BaseObjectTab>> roles;
  std::map<std::string, std::shared_ptr<ModelObjectTab>> models;
  bool holdRoles = false;
  std::vector<std::function<void()>> heldRoles;

  void LoadRoleTab(const std::string& path, int32_t count, RoleTabCallback callback) override {
    auto it = roles.find(path);
    auto tab = it == roles.end() ? nullptr : it->second;
    // The row was looked up when asked for, so later changes to the map of `roles` don't reach a
    // held answer.
    if (holdRoles) return heldRoles.push_back([tab, count, callback] { callback(tab, count); });
    callback(tab, count);
  }
  void LoadModelTab(const std::string& path, int32_t count, ModelTabCallback callback) override {
    callback(GetModelTab(path), count);
  }
  std::shared_ptr<ModelObjectTab> GetModelTab(const std::string& path) override {
    auto it = models.find(path);
    return it == models.end() ? nullptr : it->second;
  }
};

inline std::shared_ptr<BaseObjectTab> Description(const std::string& line) {
  auto tab = std::make_shared<BaseObjectTab>();
  tab->ReadText(line);
  return tab;
}

inline std::shared_ptr<ModelObjectTab> Part(std::string name, int64_t slots, int32_t weight, bool skinned = true,
                                            bool effect = false, bool forceShow = false) {
  auto tab = std::make_shared<ModelObjectTab>();
  tab->Name = std::move(name);
  tab->ModelPosition = slots;
  tab->Weight = weight;
  tab->Skine = skinned;
  // The `effect` flag shows only as an empty material path. The mesh path is left for the caller
  // to set.
  tab->MatResPath = effect ? "" : "part.mat";
  tab->ForceShowEffect = forceShow;
  tab->HangPoint = "chest";
  return tab;
}

}  // namespace roletest
