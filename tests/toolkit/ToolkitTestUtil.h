#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/font/Font.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIFont.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRoot.h"
#include "toolkit/UIWidget.h"

namespace toolkit_test {

// A UI as the client sets it up: "UIRoot" (flexible, 1080 UI units for a 1920×1080 screen, so
// one unit is one pixel), a panel under it and "UIRoot/Camera" with the orthographic UI camera
// and its event camera. Screen pixel (960, 540) is the root's origin.
class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::SetResolution(1920, 1080, true);
    rootGo = engine::GameObject::Create("UIRoot");
    root = rootGo->AddComponent<toolkit::UIRoot>();
    rootPanel = rootGo->AddComponent<toolkit::UIPanel>();
    engine::GameObject* camGo = engine::GameObject::Create("Camera");
    camGo->transform()->SetParent(rootGo->transform(), false);
    camGo->transform()->set_localPosition(engine::Vector3(0, 0, -500));
    camera = camGo->AddComponent<engine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(1);
    camera->set_nearClipPlane(0.01f);
    camera->set_farClipPlane(10);
    eventCamera = camGo->AddComponent<toolkit::UIEventCamera>();
  }

  // A plain widget (with a box collider when asked) under `parent` at a local position.
  template <class T = toolkit::UIWidget>
  T* AddWidget(const char* name, engine::GameObject* parent, engine::Vector3 pos, int w, int h, int depth,
               bool collider = false) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localPosition(pos);
    T* widget = go->AddComponent<T>();
    widget->SetDimensions(w, h);
    widget->set_depth(depth);
    if (collider) {
      go->AddComponent<engine::BoxCollider>();
      widget->ResizeCollider();
    }
    return widget;
  }

  engine::GameObject* AddChild(const char* name, engine::GameObject* parent) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }

  void Step(int frames = 1, double dt = 0.1) {
    for (int i = 0; i < frames; ++i) player.Step(dt);
  }
  // Screen pixel of a UI point (root space).
  static engine::Vector2 Pixel(float x, float y) { return {960 + x, 540 + y}; }
  void Touch(engine::TouchPhase phase, engine::Vector2 px, int finger = 0) {
    engine.inputFeed().Touch(finger, phase, px.x, px.y);
    Step();
  }

  engine::Engine engine;
  engine::Player player{engine};
  engine::GameObject* rootGo = nullptr;
  toolkit::UIRoot* root = nullptr;
  toolkit::UIPanel* rootPanel = nullptr;
  engine::Camera* camera = nullptr;
  toolkit::UIEventCamera* eventCamera = nullptr;
};

// A bitmap font with exact metrics: every glyph is `w` wide with advance `w` at size 16,
// 'a' 10, 'b' 12, 'i' 4, ' ' 5, other ASCII letters and digits 8, Chinese 中文字 16.
inline toolkit::UIFont* MakeFixedFont(engine::GameObject* host) {
  auto* f = host->AddComponent<toolkit::UIFont>();
  f->defaultSize = 16;
  f->lineHeight = 16;
  auto add = [&](char32_t ch, int adv) {
    toolkit::BMGlyph g;
    g.id = static_cast<int>(ch);
    g.width = adv;
    g.height = 12;
    g.offsetY = 2;
    g.advance = adv;
    f->glyphs.push_back(g);
  };
  for (char32_t c = '!'; c <= '~'; ++c) add(c, 8);
  for (auto& g : f->glyphs) {
    if (g.id == 'a') g.width = g.advance = 10;
    if (g.id == 'b') g.width = g.advance = 12;
    if (g.id == 'i') g.width = g.advance = 4;
  }
  add(' ', 5);
  for (char32_t c : {U'中', U'文', U'字'}) add(c, 16);
  f->MarkAsChanged();
  f->material = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
  return f;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline engine::Font* LoadFont(const char* path, const char* name) {
  std::string error;
  std::vector<uint8_t> bytes = ReadFile(path);
  engine::Font* f = engine::Font::FromBytes(name, bytes, error);
  EXPECT_NE(f, nullptr) << error;
  return f;
}

}  // namespace toolkit_test
