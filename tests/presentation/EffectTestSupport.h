#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "presentation/EffectManager.h"
#include "resource/ResourceTestSupport.h"

namespace fxtest {

using engine::GameObject;
using engine::Json;
using engine::TemplateBuilder;

// What the pool's callbacks got, in call order.
struct Lends {
  std::vector<engine::Ref<GameObject>> got;
  int calls = 0;
  AsyncLoadCallBack Callback() {
    return AsyncLoadCallBack([this](engine::Variant, engine::Object* o) {
      ++calls;
      got.emplace_back(dynamic_cast<GameObject*>(o));
    });
  }
  GameObject* last() const { return got.empty() ? nullptr : got.back().get(); }
};

// A package of real bundles with effect templates, the resource manager and the effect pool on
// one object, stepped in frames of 0.1 s of game time.
class EffectTest : public restest::ResourceTest {
 protected:
  static constexpr double kFrame = 0.1;

  void SetUp() override {
    restest::ResourceTest::SetUp();
    pool = rm->gameObject()->AddComponent<EffectManager>();
  }

  // A template bundled under its resource path and listed in the resource index.
  void Template(const std::string& path, const TemplateBuilder& b) {
    Single(path, b.ToText());
    rows.push_back(std::to_string(rows.size() + 1) + "\t" + path + "\t" +
                   resource_path::WithBytesExtension(engine::ToLowerInvariant(path)));
    Index(rows);
  }
  // A plain effect: a root with a mesh part ("Mesh") that also emits particles.
  void Plain(const std::string& path) {
    TemplateBuilder b("Fx");
    b.Child("Mesh").Component("MeshRenderer").Component("ParticleSystem");
    Template(path, b);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) player->Step(kFrame);
  }
  // Steps until game time passes `t`.
  void Until(float t) {
    while (engine::Time::time() <= t) player->Step(kFrame);
  }
  float Now() const { return engine::Time::time(); }
  int Users(const std::string& key) const {
    auto it = pool->EffectCountDic.find(key);
    return it == pool->EffectCountDic.end() ? 0 : it->second;
  }
  bool Pending(const std::string& key) const { return pool->EffectReleaseTime.count(key) > 0; }
  std::size_t Pooled(const std::string& key) const {
    auto it = pool->EffectPool.find(key);
    return it == pool->EffectPool.end() ? 0 : it->second.size();
  }

  EffectManager* pool = nullptr;
  std::vector<std::string> rows;
};

}  // namespace fxtest
