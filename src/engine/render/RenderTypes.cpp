/*
 * Connects the render classes to the rest of the engine. RenderModule hands out a module record
 * that carries RegisterRenderTypes, and that function declares the classes' members, ties file
 * extensions to loaders and offers a builder for primitives. Registration runs once per process,
 * however many engines are started.
 */
#include "engine/render/RenderTypes.h"

#include <mutex>

#include "engine/assets/AssetLoaders.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Lightmaps.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderLoaders.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderVariantCollection.h"
#include "engine/render/Texture.h"
#include "engine/assets/AssetTypes.h"

namespace engine {

namespace {

// Gives AddPrimitiveRenderParts the form that GameObject::primitiveBuilder is assigned.
void BuildPrimitive(GameObject& go, PrimitiveType type) { AddPrimitiveRenderParts(go, type); }

}  // namespace

void RegisterRenderTypes() {
  static std::once_flag once;
  // Callers on other threads wait here until the first run has finished, so none returns to
  // half-registered types.
  std::call_once(once, [] {
    ReflectShader();
    ReflectShaderVariantCollection();
    ReflectMaterial();
    ReflectTexture();
    ReflectRenderTexture();
    ReflectGraphics();
    ReflectLightmaps();
    ReflectMesh();
    ReflectMeshFilter();
    ReflectRenderers();
    ReflectLight();
    ReflectProjector();
    ReflectParticleSystem();
    ReflectRenderSettings();
    // The four image extensions share one loader.
    for (const char* ext : {".png", ".jpg", ".jpeg", ".tga"}) RegisterAssetLoader(ext, &LoadTexture2D);
    RegisterAssetLoader(".shader", &LoadShader);
    RegisterAssetLoader(".mat", &LoadMaterial);
    RegisterAssetLoader(".shadervariants", &LoadShaderVariants);
    RegisterAssetLoader(".mesh", &LoadMesh);
    // The physics module adds colliders on top when it registers after this.
    if (!GameObject::primitiveBuilder) GameObject::primitiveBuilder = &BuildPrimitive;
  });
}

const Module& RenderModule() {
  // Built on the first call; later calls return the same object, so the reference can be kept.
  static const Module m{"engine.render", {&AssetsModule()}, &RegisterRenderTypes};
  return m;
}

}  // namespace engine
