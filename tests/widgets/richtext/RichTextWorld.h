#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/font/FakeFontFace.h"
#include "engine/font/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UISpriteAnimation.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"
#include "widgets/richtext/FontStyleConfig.h"
#include "widgets/richtext/UIExpressionConfig.h"

namespace richtext_test {

// One engine with what the rich-text widgets draw from, built here: a dynamic font of fixed
// metrics (every printable ASCII character 8 pixels wide at size 16, the blank 4), an atlas of
// emoticon frames, profession icons and inline icons, label style 3 (size 32), emoticon 22
// animated over its frames 0 and 1, and a language row "icon_key" whose text holds an icon
// mark. Errors and plain log lines are kept.
class RichTextWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    engine.logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      (t == engine::LogType::Error || t == engine::LogType::Exception ? errors : logs).push_back(m);
    };
    auto face = std::make_unique<engine::FakeFontFace>(16);
    for (char32_t c = '!'; c <= '~'; ++c) face->Add(c, {8, 12, 0, 12, 8});
    face->Add(' ', {0, 0, 0, 0, 4});
    font = engine::Object::New<engine::Font>("fixed", std::move(face));

    atlasGo = engine::GameObject::Create("atlas");
    atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
    auto* m = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
    m->set_mainTexture(engine::Object::New<engine::Texture2D>(256, 256));
    atlas->spriteMaterial = m;
    for (const char* name : {"22_0", "22_1", "999_0", "job_icon5"}) atlas->spriteList.push_back({name, 0, 0, 50, 50});
    atlas->spriteList.push_back({"job_icon51", 0, 0, 30, 20});
    atlas->spriteList.push_back({"job_icon59", 0, 0, 30, 20});
    atlas->spriteList.push_back({"spr", 0, 0, 10, 10});
    atlas->MarkAsChanged();

    LanguageConfig::New()->LoadLanguageConfig("ID\tKey\tText\tFontStyle\r\n1\ticon_key\tk<@p&s@>v\t0\r\n");
    NewConfigInstance<FontStyleConfig>()->LoadConfig("ID\tFontSize\r\n3\t32\r\n");
    NewConfigInstance<UIExpressionConfig>()->LoadConfigInit("ID\tSpriteName\tFrameIndex\r\n22\t22\t0|1\r\n");
    player.Step(0.1);
  }
  void TearDown() override {
    UITools::ResetInstance();
    LogManager::ResetForTests();
  }

  // A label `width` wide in the fixed font at size 16, pivoted at its top-left corner (so its
  // local space is the printer's), growing downwards with its text.
  toolkit::UILabel* MakeLabel(const char* name, int width, engine::GameObject* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    auto* label = go->AddComponent<toolkit::UILabel>();
    label->set_trueTypeFont(font);
    label->set_fontSize(16);
    label->set_pivot(toolkit::UIWidget::Pivot::TopLeft);
    label->set_overflowMethod(toolkit::UILabel::Overflow::ResizeHeight);
    label->SetDimensions(width, 16);
    label->transform()->set_localPosition(engine::Vector3(0, 0, 0));
    return label;
  }

  // The chat bubble's templates under the label: "emotion" (a 50 x 50 animated sprite) and
  // "profession" (a sprite), both inactive.
  void AddTemplates(toolkit::UILabel* label) {
    for (const char* name : {"emotion", "profession"}) {
      engine::GameObject* tmpl = engine::GameObject::Create(name);
      tmpl->transform()->SetParent(label->transform(), false);
      engine::GameObject* spriteGo = engine::GameObject::Create("sprite");
      spriteGo->transform()->SetParent(tmpl->transform(), false);
      auto* sprite = spriteGo->AddComponent<toolkit::UISprite>();
      sprite->set_atlas(atlas);
      sprite->set_width(50);
      sprite->set_height(50);
      if (std::string(name) == "emotion") spriteGo->AddComponent<toolkit::UISpriteAnimation>();
      tmpl->SetActive(false);
    }
  }

  bool Logged(const std::vector<std::string>& lines, const std::string& part) const {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  engine::Engine engine;
  engine::Player player{engine};
  engine::Font* font = nullptr;
  engine::GameObject* atlasGo = nullptr;
  toolkit::UIAtlas* atlas = nullptr;
  std::vector<std::string> errors, logs;
};

}  // namespace richtext_test
