/*
 * Counts the distinct shaders in a collection of variants and registers the collection's methods
 * and counters for reflection.
 */
#include "engine/render/ShaderVariantCollection.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"

namespace engine {

// Empty references are skipped and repeats count once: entries for A, B, A and null give 2, while
// variantCount gives 4.
int ShaderVariantCollection::shaderCount() const {
  std::vector<Shader*> seen;
  for (const Entry& e : entries)
    if (Shader* s = e.shader.get(); s && std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
  return static_cast<int>(seen.size());
}

void ReflectShaderVariantCollection() {
  Reflect<ShaderVariantCollection>()
      .Method("WarmUp", &ShaderVariantCollection::WarmUp)
      .Method("Clear", &ShaderVariantCollection::Clear)
      .Prop("isWarmedUp", &ShaderVariantCollection::isWarmedUp)
      .Prop("shaderCount", &ShaderVariantCollection::shaderCount)
      .Prop("variantCount", &ShaderVariantCollection::variantCount);
}

}  // namespace engine
