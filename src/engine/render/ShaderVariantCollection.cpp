#include "engine/render/ShaderVariantCollection.h"

#include <algorithm>

#include "engine/render/Shader.h"

namespace engine {

int ShaderVariantCollection::shaderCount() const {
  std::vector<Shader*> seen;
  for (const Entry& e : entries)
    if (Shader* s = e.shader.get(); s && std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
  return static_cast<int>(seen.size());
}

}  // namespace engine
