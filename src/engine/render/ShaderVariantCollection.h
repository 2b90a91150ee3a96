#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Shader;

// Shaders and keyword sets to compile ahead of use; warming up is recorded.
class ShaderVariantCollection : public Object {
  MM_OBJECT(ShaderVariantCollection, Object)
 public:
  struct Entry {
    Ref<Shader> shader;
    std::vector<std::string> keywords;
  };

  ShaderVariantCollection() : Object("") {}

  void WarmUp() { isWarmedUp_ = true; }
  bool isWarmedUp() const { return isWarmedUp_; }
  int shaderCount() const;
  int variantCount() const { return static_cast<int>(entries.size()); }
  void Clear() {
    entries.clear();
    isWarmedUp_ = false;
  }

  std::vector<Entry> entries;

 private:
  bool isWarmedUp_ = false;
};

}  // namespace engine
