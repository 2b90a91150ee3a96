// The shader bundle "shaders.bytes" and shader lookup by name.
#include "core/LogManager.h"
#include "engine/assets/Bundle.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderVariantCollection.h"
#include "resource/ResourceManager.h"
#include "resource/ShaderTables.h"

using engine::Shader;

namespace {
constexpr const char* kShaderBundle = "shaders.bytes";
constexpr const char* kVariants = "Assets/ShadersAB/DefaultShaderVariants.shadervariants";
}  // namespace

// Static entry point: with a live manager the name goes through its bundle, without one straight
// to the engine-wide lookup.
engine::Shader* ResourceManager::FindShader(const std::string& name) {
  if (ResourceManager* m = Instance.get()) return m->FindShaderInBundle(name);
  return Shader::Find(name);
}

engine::Shader* ResourceManager::FindShaderInBundle(const std::string& name) {
  if (auto cached = shadersCache.find(name); cached != shadersCache.end()) {
    // A cached reference that now reads null is dropped, so the code below loads the shader again
    // instead of answering null.
    if (Shader* s = cached->second.get()) return s;
    shadersCache.erase(cached);
  }
  engine::Bundle* bundle = shaderCache.get();
  auto asset = shaderNameCache.find(name);
  if (bundle && asset != shaderNameCache.end()) {
    // Counts attempts, not successes: it rises before the result of the load is known.
    ++shaderBundleLoads;
    if (Shader* s = bundle->LoadAsset<Shader>(asset->second)) {
      shadersCache[name] = s;
      return s;
    }
  }
  return Shader::Find(name);
}

void ResourceManager::InitShader() {
  shaderNameCache.clear();
  shadersCache.clear();
  shaderTextureNames.clear();
  if (shaderCache.get()) {
    // The local reference keeps hold of the old bundle for CloseBundle, as the member is reset
    // first.
    engine::Ref<engine::Bundle> old = shaderCache;
    shaderCache.reset();
    CloseBundle(old);
  }
  defaultShaderVariantCollection.reset();
  engine::Bundle* bundle = OpenNow(GetResoucePath(kShaderBundle));
  shaderCache = bundle;
  if (bundle) {
    auto* variants = bundle->LoadAsset<engine::ShaderVariantCollection>(kVariants);
    if (!variants) {
      LogManager::LogError(std::string("shader bundle has no ") + kVariants);
      return;
    }
    defaultShaderVariantCollection = variants;
    variants->WarmUp();
  }
  // The names are filled in even when the bundle did not open; FindShaderInBundle tests the bundle
  // before it uses one and otherwise falls back to Shader::Find.
  FillShaderNames();
  GetAllShaderTextureNames(shaderTextureNames);
}

void ResourceManager::FillShaderNames() {
  // A shader listed twice keeps its first asset, without a log line, unlike in AddShaderName.
  for (const ShaderNameRow& row : ShaderTables::Names()) shaderNameCache.emplace(row.shader, row.asset);
}

void ResourceManager::AddShaderName(const std::string& shader, const std::string& path) {
  // emplace leaves an existing entry as it is, so a duplicate is logged and its path dropped.
  if (!shaderNameCache.emplace(shader, path).second)
    LogManager::LogError("AddShaderName: the shader name " + shader + " is already in the table");
}

void ResourceManager::AddShaderTextureName(const std::string& shader, const std::vector<std::string>& tex) {
  if (!shaderTextureNames.emplace(shader, tex).second)
    LogManager::LogError("AddShaderTextureName: the shader " + shader + " is already in the table");
}

// Adds to the table it is given and does not clear it: entries already there win over the rows.
// InitShader empties its own table before the call.
void ResourceManager::GetAllShaderTextureNames(std::map<std::string, std::vector<std::string>>& table) {
  for (const ShaderTextureRow& row : ShaderTables::TextureNames()) {
    std::vector<std::string> names(row.textures.begin(), row.textures.end());
    if (!table.emplace(row.shader, std::move(names)).second)
      LogManager::LogError(std::string("GetAllShaderTextureNames: the shader ") + row.shader + " is already in the table");
  }
}
