#pragma once

#include <string>

#include "engine/pack/PackList.h"

namespace engine::pack {

struct PackResult {
  int bundles = 0, files = 0;
  std::string error;  // empty on success
};

// Packs `source` into `output` by the rules; every pattern must match at least one file.
PackResult Pack(const std::string& source, const PackList& list, const std::string& output);

}  // namespace engine::pack
