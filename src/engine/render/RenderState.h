#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"

namespace engine {

struct LightmapData;
class Material;
class Mesh;
class ParticleSystem;
class Projector;
class Shader;
class Texture;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };

struct RenderSettingsState {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogStartDistance = 0, fogEndDistance = 300, fogDensity = 0.01f;
  AmbientMode ambientMode = AmbientMode::Skybox;
  Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
  Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
  Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
  float ambientIntensity = 1;
  Ref<Material> skybox;
};

// The render module's state of one engine run: global shader values, render settings, the shared
// built-in assets and the particle systems stepped each frame. Lives as a hidden engine object so
// it ends with its engine.
class RenderState : public Object {
  MM_OBJECT(RenderState, Object)
 public:
  RenderState() : Object("RenderState") {}

  // The running engine's state, made (and its frame hook installed) on first use.
  static RenderState& Get();

  std::unordered_map<std::string, float> globalFloats;
  std::unordered_map<std::string, Vector4> globalVectors;
  std::unordered_map<std::string, Color> globalColors;
  std::unordered_map<std::string, Matrix4x4> globalMatrices;
  std::unordered_map<std::string, Ref<Texture>> globalTextures;
  int warmupAllCount = 0;
  RenderSettingsState settings;

  Shader* BuiltinShader(std::string_view name);
  Mesh* PrimitiveMesh(PrimitiveType type);
  Material* DefaultMaterial();

  // Render targets: the active one, the pool of temporaries, the screen's buffer and the log.
  struct Temporary {
    int width = 0, height = 0, depth = 0;
    RenderTextureFormat format = RenderTextureFormat::ARGB32;
    Ref<RenderTexture> texture;
    bool out = false;
  };
  Ref<RenderTexture> activeTarget;
  std::vector<Temporary> temporaries;
  // Temporaries handed out and given back over the run.
  int64_t temporariesTaken = 0, temporariesGivenBack = 0;
  std::vector<Color32> screenPixels;
  int screenWidth = 0, screenHeight = 0;
  // Clears and camera renders of the screen not yet written into its pixels: applied, in order,
  // when the pixels are read, so that a frame costs nothing until a read-back asks for it.
  PendingPaint screenPending;
  // What adds draws of its own to each camera render (the toolkit's panels).
  std::vector<DrawSource> drawSources;
  // Meshes (id, version) whose bad indices were logged.
  std::set<std::pair<int32_t, uint32_t>> badMeshesLogged;
  RenderLog log;
  // Projectors made in this run (destroyed ones drop out), for the render step's records.
  std::vector<Ref<Projector>> projectors;
  // The material pass the last successful Material.SetPass chose, which Graphics.DrawMeshNow
  // draws with; and the GL matrix stack (each entry: LoadOrtho in force).
  Ref<Material> passMaterial;
  int pass = -1;
  std::vector<bool> glMatrixStack;
  bool glOrtho = false;
  std::vector<std::shared_ptr<LightmapData>> lightmaps;

  void AddParticleSystem(ParticleSystem* ps);
  // Steps every active particle system on game time; the frame hook after LateUpdate.
  void StepParticles();

 private:
  std::vector<Ref<Shader>> builtinShaders_;
  std::array<Ref<Mesh>, 6> primitives_;
  Ref<Material> defaultMaterial_;
  std::vector<Ref<ParticleSystem>> particles_;
};

}  // namespace engine
