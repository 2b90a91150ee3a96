#include "engine/render/RenderTypes.h"

#include <mutex>

#include "engine/assets/AssetLoaders.h"
#include "engine/core/Reflect.h"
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

constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;

void ReflectRenderTargets() {
  ReflectEnum<RenderTextureFormat>("RenderTextureFormat", {{"ARGB32", RenderTextureFormat::ARGB32},
                                                           {"Depth", RenderTextureFormat::Depth},
                                                           {"ARGBHalf", RenderTextureFormat::ARGBHalf}});
  Reflect<RenderTexture>()
      .Static("New", [](int w, int h, int depth, RenderTextureFormat f) { return Object::New<RenderTexture>(w, h, depth, f); },
              {Variant(static_cast<int>(RenderTextureFormat::ARGB32))})
      .Prop("depth", &RenderTexture::depth)
      .Prop("format", &RenderTexture::format)
      .Method("Create", &RenderTexture::Create)
      .Method("Release", &RenderTexture::Release)
      .Method("IsCreated", &RenderTexture::IsCreated)
      .StaticProp("active", &RenderTexture::active, &RenderTexture::set_active)
      .Static("GetTemporary", &RenderTexture::GetTemporary,
              {Variant(0), Variant(static_cast<int>(RenderTextureFormat::ARGB32))})
      .Static("ReleaseTemporary", &RenderTexture::ReleaseTemporary);
  Reflect<Cubemap>()
      .Static("New", [](int size, TextureFormat f, bool mipmap) { return Object::New<Cubemap>(size, f, mipmap); },
              {Variant(static_cast<int>(TextureFormat::RGBA32)), Variant(false)})
      .Prop("format", &Cubemap::format)
      .Method("Apply", &Cubemap::Apply, {Variant(true), Variant(false)});
  Reflect<Graphics>(DeclareStaticClass("Graphics")).Static("Blit", &Graphics::Blit, {Variant(), Variant(-1)});
  Reflect<GL>(DeclareStaticClass("GL")).Static("Clear", &GL::Clear, {Variant(1.0f)});
  Reflect<LightmapData>()
      .Constructor<>()
      .Field("lightmapColor", &LightmapData::lightmapColor)
      .Field("lightmapDir", &LightmapData::lightmapDir);
  Reflect<LightmapSettings>(DeclareStaticClass("LightmapSettings"))
      .StaticProp("lightmaps", &LightmapSettings::lightmaps, &LightmapSettings::set_lightmaps);
  Reflect<StaticBatchingUtility>(DeclareStaticClass("StaticBatchingUtility"))
      .Static("Combine", &StaticBatchingUtility::Combine);
}

void ReflectAssets() {
  Reflect<Shader>()
      .Prop("renderQueue", &Shader::renderQueue)
      .Prop("passCount", &Shader::passCount)
      .Prop("isSupported", &Shader::isSupported)
      .Field("maximumLOD", &Shader::maximumLOD)
      .Method("IsErrorShader", &Shader::IsErrorShader)
      .Static("Find", &Shader::Find)
      .Static("SetGlobalFloat", &Shader::SetGlobalFloat)
      .Static("SetGlobalInt", &Shader::SetGlobalInt)
      .Static("SetGlobalVector", &Shader::SetGlobalVector)
      .Static("SetGlobalColor", &Shader::SetGlobalColor)
      .Static("SetGlobalTexture", &Shader::SetGlobalTexture)
      .Static("GetGlobalFloat", &Shader::GetGlobalFloat)
      .Static("GetGlobalVector", &Shader::GetGlobalVector)
      .Static("GetGlobalColor", &Shader::GetGlobalColor)
      .Static("GetGlobalTexture", &Shader::GetGlobalTexture)
      .Static("WarmupAllShaders", &Shader::WarmupAllShaders)
      .Static("PropertyToID", [](const std::string& n) { return Shader::PropertyToID(n); });

  Reflect<ShaderVariantCollection>()
      .Method("WarmUp", &ShaderVariantCollection::WarmUp)
      .Method("Clear", &ShaderVariantCollection::Clear)
      .Prop("isWarmedUp", &ShaderVariantCollection::isWarmedUp)
      .Prop("shaderCount", &ShaderVariantCollection::shaderCount)
      .Prop("variantCount", &ShaderVariantCollection::variantCount);

  Reflect<Material>()
      .Prop("shader", &Material::shader, &Material::set_shader, kSer)
      .Prop("renderQueue", &Material::renderQueue, &Material::set_renderQueue, kSer)
      .Prop("mainTexture", &Material::mainTexture, &Material::set_mainTexture)
      .Prop("mainTextureScale", &Material::mainTextureScale, &Material::set_mainTextureScale)
      .Prop("mainTextureOffset", &Material::mainTextureOffset, &Material::set_mainTextureOffset)
      .Prop("color", &Material::color, &Material::set_color)
      .Prop("shaderKeywords", &Material::shaderKeywords, &Material::set_shaderKeywords)
      .Method("SetFloat", &Material::SetFloat)
      .Method("SetInt", &Material::SetInt)
      .Method("SetVector", &Material::SetVector)
      .Method("SetColor", &Material::SetColor)
      .Method("SetTexture", &Material::SetTexture)
      .Method("SetTextureScale", &Material::SetTextureScale)
      .Method("SetTextureOffset", &Material::SetTextureOffset)
      .Method("GetFloat", &Material::GetFloat)
      .Method("GetInt", &Material::GetInt)
      .Method("GetVector", &Material::GetVector)
      .Method("GetColor", &Material::GetColor)
      .Method("GetTexture", &Material::GetTexture)
      .Method("GetTextureScale", &Material::GetTextureScale)
      .Method("GetTextureOffset", &Material::GetTextureOffset)
      .Method("HasProperty", &Material::HasProperty)
      .Method("EnableKeyword", &Material::EnableKeyword)
      .Method("DisableKeyword", &Material::DisableKeyword)
      .Method("IsKeywordEnabled", &Material::IsKeywordEnabled)
      .Method("CopyPropertiesFromMaterial", &Material::CopyPropertiesFromMaterial)
      .Method("SetPass", &Material::SetPass);

  Reflect<Texture>()
      .Prop("width", &Texture::width)
      .Prop("height", &Texture::height)
      .Field("wrapMode", &Texture::wrapMode)
      .Field("filterMode", &Texture::filterMode)
      .Field("anisoLevel", &Texture::anisoLevel)
      .Field("mipMapBias", &Texture::mipMapBias)
      .Enum<TextureWrapMode>("TextureWrapMode", {{"Repeat", TextureWrapMode::Repeat},
                                                 {"Clamp", TextureWrapMode::Clamp},
                                                 {"Mirror", TextureWrapMode::Mirror},
                                                 {"MirrorOnce", TextureWrapMode::MirrorOnce}})
      .Enum<FilterMode>("FilterMode",
                        {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}, {"Trilinear", FilterMode::Trilinear}});

  Reflect<Texture2D>()
      .Prop("format", &Texture2D::format)
      .Prop("mipmapCount", &Texture2D::mipmapCount)
      .Prop("isReadable", &Texture2D::isReadable)
      .Method("GetPixel", &Texture2D::GetPixel)
      .Method("GetPixelBilinear", &Texture2D::GetPixelBilinear)
      .Method("SetPixel", &Texture2D::SetPixel)
      .Method("GetPixels", &Texture2D::GetPixels)
      .Method("SetPixels", &Texture2D::SetPixels)
      .Method("Apply", &Texture2D::Apply, {Variant(true), Variant(false)})
      .Method("Resize", &Texture2D::Resize)
      .Method("LoadImage", [](Texture2D& t, const Bytes& bytes) { return t.LoadImage(bytes); })
      .Method("ReadPixels", &Texture2D::ReadPixels, {Variant(true)})
      .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
      .Method("EncodeToJPG", &Texture2D::EncodeToJPG, {Variant(75)});
  ReflectRenderTargets();

  Reflect<Mesh>()
      .Prop("vertices", &Mesh::vertices, &Mesh::set_vertices)
      .Prop("normals", &Mesh::normals, &Mesh::set_normals)
      .Prop("uv", &Mesh::uv, &Mesh::set_uv)
      .Prop("uv2", &Mesh::uv2, &Mesh::set_uv2)
      .Prop("colors", &Mesh::colors, &Mesh::set_colors)
      .Prop("triangles", &Mesh::triangles, &Mesh::set_triangles)
      .Prop("subMeshCount", &Mesh::subMeshCount, &Mesh::set_subMeshCount)
      .Prop("bounds", &Mesh::bounds, &Mesh::set_bounds)
      .Prop("vertexCount", &Mesh::vertexCount)
      .Prop("indexFormat", &Mesh::indexFormat, &Mesh::set_indexFormat)
      .Prop("isReadable", &Mesh::isReadable)
      .Method("SetTriangles", &Mesh::SetTriangles, {Variant(true)})
      .Method("GetTriangles", &Mesh::GetTriangles)
      .Method("RecalculateBounds", &Mesh::RecalculateBounds)
      .Method("RecalculateNormals", &Mesh::RecalculateNormals)
      .Method("Clear", &Mesh::Clear, {Variant(true)})
      .Method("MarkDynamic", &Mesh::MarkDynamic);
}

void ReflectComponents() {
  Reflect<MeshFilter>()
      .Prop("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::set_sharedMesh, kSer)
      .Prop("mesh", &MeshFilter::mesh, &MeshFilter::set_mesh);

  Reflect<Renderer>()
      .Prop("enabled", &Renderer::enabled, &Renderer::set_enabled, kSer)
      .Prop("sharedMaterial", &Renderer::sharedMaterial, &Renderer::set_sharedMaterial)
      .Prop("sharedMaterials", &Renderer::sharedMaterials, &Renderer::set_sharedMaterials, kSer)
      .Prop("material", &Renderer::material, &Renderer::set_material)
      .Prop("materials", &Renderer::materials, &Renderer::set_materials)
      .Prop("isVisible", &Renderer::isVisible)
      .Prop("bounds", &Renderer::bounds)
      .Field("lightmapIndex", &Renderer::lightmapIndex)
      .Field("lightmapScaleOffset", &Renderer::lightmapScaleOffset)
      .Field("receiveShadows", &Renderer::receiveShadows)
      .Field("shadowCastingMode", &Renderer::shadowCastingMode)
      .Field("sortingOrder", &Renderer::sortingOrder)
      .Field("sortingLayerName", &Renderer::sortingLayerName)
      .Field("isPartOfStaticBatch", &Renderer::isPartOfStaticBatch, LuaRead);
  Reflect<MeshRenderer>();
  Reflect<SkinnedMeshRenderer>()
      .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
      .Field("bones", &SkinnedMeshRenderer::bones)
      .Field("rootBone", &SkinnedMeshRenderer::rootBone)
      .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
  Reflect<ParticleSystemRenderer>()
      .Field("renderMode", &ParticleSystemRenderer::renderMode)
      .Field("mesh", &ParticleSystemRenderer::mesh)
      .Field("lengthScale", &ParticleSystemRenderer::lengthScale)
      .Field("velocityScale", &ParticleSystemRenderer::velocityScale)
      .Field("maxParticleSize", &ParticleSystemRenderer::maxParticleSize);
  Reflect<LineRenderer>()
      .Prop("positionCount", &LineRenderer::positionCount, &LineRenderer::set_positionCount)
      .Prop("positions", &LineRenderer::positions, &LineRenderer::SetPositions, Serialized)
      .Method("SetPosition", &LineRenderer::SetPosition)
      .Method("GetPosition", &LineRenderer::GetPosition)
      .Method("SetPositions", &LineRenderer::SetPositions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor);
  Reflect<TrailRenderer>()
      .Method("Clear", &TrailRenderer::Clear)
      .Field("time", &TrailRenderer::time)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("autodestruct", &TrailRenderer::autodestruct)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor);

  Reflect<Light>()
      .Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("cullingMask", &Light::cullingMask)
      .Field("flare", &Light::flare);
}

// Flat members under the engine's older names, so templates and scripts reach the modules.
template <class G, class S>
void ModuleProp(Reflect<ParticleSystem>& r, const char* name, G get, S set) {
  r.Prop(name, get, set, kSer);
}

void ReflectParticles() {
  Reflect<ParticleSystem> r;
  ModuleProp(r, "duration", [](ParticleSystem& p) { return p.main().duration; },
             [](ParticleSystem& p, float v) { p.main().duration = v; });
  ModuleProp(r, "loop", [](ParticleSystem& p) { return p.main().loop; }, [](ParticleSystem& p, bool v) { p.main().loop = v; });
  ModuleProp(r, "startDelay", [](ParticleSystem& p) { return p.main().startDelay; },
             [](ParticleSystem& p, float v) { p.main().startDelay = v; });
  ModuleProp(r, "startLifetime", [](ParticleSystem& p) { return p.main().startLifetime; },
             [](ParticleSystem& p, float v) { p.main().startLifetime = v; });
  ModuleProp(r, "startSpeed", [](ParticleSystem& p) { return p.main().startSpeed; },
             [](ParticleSystem& p, float v) { p.main().startSpeed = v; });
  ModuleProp(r, "startSize", [](ParticleSystem& p) { return p.main().startSize; },
             [](ParticleSystem& p, float v) { p.main().startSize = v; });
  ModuleProp(r, "simulationSpeed", [](ParticleSystem& p) { return p.main().simulationSpeed; },
             [](ParticleSystem& p, float v) { p.main().simulationSpeed = v; });
  ModuleProp(r, "maxParticles", [](ParticleSystem& p) { return p.main().maxParticles; },
             [](ParticleSystem& p, int v) { p.main().maxParticles = v; });
  ModuleProp(r, "playOnAwake", [](ParticleSystem& p) { return p.main().playOnAwake; },
             [](ParticleSystem& p, bool v) { p.main().playOnAwake = v; });
  ModuleProp(r, "enableEmission", [](ParticleSystem& p) { return p.emission().enabled; },
             [](ParticleSystem& p, bool v) { p.emission().enabled = v; });
  ModuleProp(r, "emissionRate", [](ParticleSystem& p) { return p.emission().rateOverTime; },
             [](ParticleSystem& p, float v) { p.emission().rateOverTime = v; });
  r.Method("Play", [](ParticleSystem& p, bool children) { p.Play(children); }, {Variant(true)})
      .Method("Stop", [](ParticleSystem& p, bool children, int behavior) {
        p.Stop(children, static_cast<ParticleSystemStopBehavior>(behavior));
      }, {Variant(true), Variant(static_cast<int>(ParticleSystemStopBehavior::StopEmitting))})
      .Method("Pause", [](ParticleSystem& p, bool children) { p.Pause(children); }, {Variant(true)})
      .Method("Clear", [](ParticleSystem& p, bool children) { p.Clear(children); }, {Variant(true)})
      .Method("Simulate", &ParticleSystem::Simulate, {Variant(true), Variant(true)})
      .Prop("isPlaying", &ParticleSystem::isPlaying)
      .Prop("isEmitting", &ParticleSystem::isEmitting)
      .Prop("isStopped", &ParticleSystem::isStopped)
      .Prop("isPaused", &ParticleSystem::isPaused)
      .Prop("particleCount", &ParticleSystem::particleCount)
      .Prop("time", &ParticleSystem::time, &ParticleSystem::set_time);

  Reflect<ParticleEmitter>()
      .Field("emit", &ParticleEmitter::emit)
      .Field("enabled", &ParticleEmitter::enabled)
      .Field("minEmission", &ParticleEmitter::minEmission)
      .Field("maxEmission", &ParticleEmitter::maxEmission)
      .Field("minEnergy", &ParticleEmitter::minEnergy)
      .Field("maxEnergy", &ParticleEmitter::maxEnergy)
      .Prop("particleCount", &ParticleEmitter::particleCount)
      .Method("ClearParticles", &ParticleEmitter::ClearParticles);
}

// A static property on a static-only class, declared straight on its ClassInfo.
template <class G, class S>
void StaticProp(ClassInfo& cls, const char* name, G getter, S setter) {
  using GR = ArgStorage<decltype(getter())>;
  using V = ArgStorage<std::tuple_element_t<0, typename detail::FnTraits<S>::Args>>;
  FieldInfo f;
  f.name = name;
  f.type = ArgTraits<GR>::Desc();
  f.flags = LuaRead | LuaWrite | MemberFlags::Static | IsProperty;
  f.get = [getter](void*, ResultWriter& w) { ArgTraits<GR>::Write(w, getter()); };
  f.set = [setter](void*, ArgReader& r, int i) { setter(ArgTraits<V>::Read(r, i)); };
  cls.AddField(std::move(f));
}

#define MM_SETTING(name, Type)                                                        \
  StaticProp(cls, #name, [] { return RenderSettings::state().name; },                 \
             [](Type v) { RenderSettings::state().name = v; })

void ReflectRenderSettings() {
  ClassInfo& cls = DeclareStaticClass("RenderSettings");
  MM_SETTING(fog, bool);
  MM_SETTING(fogColor, Color);
  MM_SETTING(fogMode, FogMode);
  MM_SETTING(fogStartDistance, float);
  MM_SETTING(fogEndDistance, float);
  MM_SETTING(fogDensity, float);
  MM_SETTING(ambientMode, AmbientMode);
  MM_SETTING(ambientSkyColor, Color);
  MM_SETTING(ambientEquatorColor, Color);
  MM_SETTING(ambientGroundColor, Color);
  MM_SETTING(ambientIntensity, float);
  StaticProp(cls, "ambientLight", [] { return RenderSettings::state().ambientSkyColor; },
             [](Color v) { RenderSettings::state().ambientSkyColor = v; });
  StaticProp(cls, "skybox", [] { return RenderSettings::state().skybox.get(); },
             [](Material* m) { RenderSettings::state().skybox = m; });
}
#undef MM_SETTING

void BuildPrimitive(GameObject& go, PrimitiveType type) { AddPrimitiveRenderParts(go, type); }

}  // namespace

void RegisterRenderTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    ReflectAssets();
    ReflectComponents();
    ReflectParticles();
    ReflectRenderSettings();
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
  static const Module m{"engine.render", {&AssetsModule()}, &RegisterRenderTypes};
  return m;
}

}  // namespace engine
