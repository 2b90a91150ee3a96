#pragma once

#include <map>
#include <string>
#include <utility>

#include "roles/RolesPorts.h"

namespace rolebench {

// A role resource scheduler that answers every request at once from a fixed set of assets.
class Assets : public IRoleResources {
 public:
  std::map<std::string, engine::Object*> byPath;
  void LoadRoleRes(int32_t, const std::string& path, bool, bool, bool, float, bool, LoadRequestType, engine::Variant obj,
                   AsyncLoadCallBack callback) override {
    auto it = byPath.find(path);
    callback(std::move(obj), it == byPath.end() ? nullptr : it->second);
  }
  void ReleaseRes(const std::string&, int32_t) override {}
};

}  // namespace rolebench
