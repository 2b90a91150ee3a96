#pragma once

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "core/CorePorts.h"

// The host's chunk source for benchmarks: the texts a benchmark sets, and the binding support
// chunk from the sample folder.
class BenchResources : public IResourceTextSource {
 public:
  std::map<std::string, std::string> texts;
  std::optional<std::string> LoadNow(std::string_view path) override {
    auto it = texts.find(std::string(path));
    if (it != texts.end()) return it->second;
    if (path == "ulua/lua/luasupport/BindingSupport.bytes") {
      std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/" + std::string(path), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    }
    return std::nullopt;
  }
};
