#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "presentation/ImageEffectController.h"
#include "presentation/PresentationPending.h"
#include "roles/RolesPending.h"
#include "scene/SceneTestSupport.h"

namespace fxtest {

// The image effects' shaders as the package's shader bundle holds them: names, pass counts and the
// properties the effects test for.
inline void WriteImageEffectShaders(const std::string& bundlePath) {
  struct Row {
    const char* file;
    const char* name;
    int passes;
    const char* properties;
  };
  const Row rows[] = {
      {"Blur", "Hidden/Blur", 4, ""},
      {"Dof", "Hidden/Dof", 1, ""},
      {"HDRDownSampler", "Hidden/DownSampler", 2, ""},
      {"HDRTone", "Hidden/HdrTone", 1, ""},
      {"HDRMask", "Hidden/HdrMask", 1, ""},
      {"HDRLumave", "Hidden/HdrLumave", 1, ""},
      {"BitPlane", "Hidden/BitPlane", 1, R"(, "properties": [{"name": "_MaskTex", "type": "Texture"}])"},
      {"QuestBlur", "Hidden/QuestBlur", 4, ""},
      {"MaskBlur", "Hidden/MaskBlur", 2, R"(, "properties": [{"name": "_MaskTex", "type": "Texture"}])"},
      {"GodRayShadow", "Hidden/GodRayShadow", 1, ""},
      {"GodRay", "Hidden/GodRay", 1, ""},
      {"GodRayFilter", "Hidden/GodRayFilter", 1, ""},
      {"GodRayShadowDepth", "Hidden/GodRayShadowDepth", 1, ""},
      {"InkAdd", "Hidden/InkAdd", 3, ""},
      {"InkEraser", "Hidden/InkEraser", 2, ""},
      {"EffectBloom", "Hidden/EffectBloom", 1, ""},
  };
  engine::BundleWriter w("shaders.bytes");
  w.AddAsset("ShadersAB/DefaultShaderVariants.shadervariants", R"({"shaders": []})");
  for (const Row& r : rows)
    w.AddAsset(std::string("ShadersAB/ImageEffect/") + r.file + ".shader",
               std::string(R"({"name": ")") + r.name + R"(", "passCount": )" + std::to_string(r.passes) + r.properties + "}");
  std::string error;
  ASSERT_TRUE(w.WriteFile(bundlePath, error)) << error;
}

// One blit as the tests compare them: the shader's name (or "copy") and the pass.
struct Blit {
  std::string shader;
  int pass = -1;
  int width = 0, height = 0;  // the target's size; 0 for the screen
  const engine::BlitRecord* record = nullptr;
  std::string Key() const { return shader + ":" + std::to_string(pass); }
};

// A map scene's world: the scene manager with a main player at the origin carrying its
// controller, the main camera with a new image-effect controller (every switch off), and the
// effects' shaders in the package's shader bundle.
class ImageEffectTest : public scenetest::SceneTest {
 protected:
  static constexpr double kFrame = 1.0 / 30;

  void SetUp() override {
    scenetest::SceneTest::SetUp();
    WriteImageEffectShaders(PackagePath("shaders.bytes"));
    rm->InitShader();
    mainPlayer = MainPlayerAt(engine::Vector3(0, 0, 0));
    if (!mainPlayer->MainPlayerController)
      mainPlayer->MainPlayerController = mainPlayer->gameObject()->AddComponent<PendingRolePart>();
    cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    controller = ImageEffectController::Renew(*cameraObject);
  }

  void Frame(double dt = kFrame) { player->Step(dt); }
  // Steps of at most 0.1 s until the game clock reaches `t`, the last step ending on it.
  void StepTo(double t) {
    for (double now = engine::Time::timeAsDouble(); t - now > 1e-9; now = engine::Time::timeAsDouble())
      Frame(std::min(0.1, t - now));
  }
  float Now() const { return engine::Time::time(); }

  // The controller's blits in the frame just rendered; empty when its hook did not run.
  std::vector<Blit> HookBlits() const {
    std::vector<Blit> out;
    const engine::RenderLog& log = engine::CurrentRenderLog();
    for (const engine::PostHookRecord& hook : log.postHooks) {
      if (hook.behaviourClass != "ImageEffectController") continue;
      for (std::size_t i = hook.firstBlit; i < hook.firstBlit + hook.blitCount && i < log.blits.size(); ++i) {
        const engine::BlitRecord& b = log.blits[i];
        Blit blit;
        blit.shader = b.shader.get() ? b.shader->name() : "copy";
        blit.pass = b.pass;
        if (engine::Texture* t = b.target.get()) {
          blit.width = t->width();
          blit.height = t->height();
        }
        blit.record = &b;
        out.push_back(blit);
      }
    }
    return out;
  }
  std::vector<Blit> BlitsOf(const std::string& shader) const {
    std::vector<Blit> out;
    for (const Blit& b : HookBlits())
      if (b.shader == shader) out.push_back(b);
    return out;
  }
  static float FloatOf(const Blit& b, const std::string& property) {
    auto it = b.record->properties.floats.find(property);
    return it == b.record->properties.floats.end() ? -1 : it->second;
  }
  static engine::Vector4 VectorOf(const Blit& b, const std::string& property) {
    auto it = b.record->properties.vectors.find(property);
    return it == b.record->properties.vectors.end() ? engine::Vector4(-1, -1, -1, -1) : it->second;
  }

  RoleObject* mainPlayer = nullptr;
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  ImageEffectController* controller = nullptr;
};

}  // namespace fxtest
