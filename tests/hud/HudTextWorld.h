#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/font/FakeFontFace.h"
#include "engine/font/Font.h"
#include "hud/HeadName.h"
#include "hud/HeadNameConfig.h"
#include "hud/HeadNameManager.h"
#include "scene/SceneTestSupport.h"
#include "startup/StartupPorts.h"
#include "widgets/richtext/FontStyleConfig.h"

namespace hudtest {

// The scene manager's world with the head-display manager, the head-name and label style tables
// and a dynamic font over a face of fixed metrics at 30 pixels: each glyph below has its width,
// height, bottom and advance as written. Roles the scene manager adds carry real displays.
class HudTextWorld : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartupPorts::HeadDisplayManager().AddHeadNameManager(*sceneObject);
    manager = sceneObject->GetComponent<HeadNameManager>();
    manager->font = GlyphFont(256);
    auto styles = std::make_shared<FontStyleConfig>();
    // 1 plain 30 px, white bottom and yellow top; 2 outlined 30 px in red; 3 a 60 px line;
    // 100 + n the name style of head-name row n, plain 30 px like 1.
    std::string styleRows =
        "ID\tFontSize\tOutlineInfo\tgradientTop\tgradientBottom\r\n"
        "1\t30\t\t255|255|0\t255|255|255\r\n"
        "2\t30\t255|0|0|1|-1\t255|255|255\t255|255|255\r\n"
        "3\t60\t\t255|255|255\t255|255|255\r\n";
    for (int id = 100; id <= 112; ++id) styleRows += std::to_string(id) + "\t30\t\t255|255|0\t255|255|255\r\n";
    styles->LoadConfig(styleRows);
    FontStyleConfig::Instance = styles;
    auto heads = std::make_shared<HeadNameConfig>();
    std::string rows = "ID\ttype\tname\ttitle\tguild\r\n";
    for (int id = 0; id <= 12; ++id)
      rows += std::to_string(id) + "\t" + std::to_string(id) + "\t" + std::to_string(100 + id) + "\t1\t1\r\n";
    heads->LoadConfig(rows);
    HeadNameConfig::Instance = heads;
  }

  // A font whose texture starts and stays at `size` pixels square.
  engine::Font* GlyphFont(int size) {
    auto face = std::make_unique<engine::FakeFontFace>(30);
    // width, height, left, top, advance
    face->Add(U'a', {15, 20, 0, 20, 16});
    face->Add(U'b', {17, 22, 0, 22, 18});
    face->Add(U'i', {6, 21, 0, 21, 8});
    face->Add(U'j', {7, 25, 0, 19, 8});
    face->Add(U'x', {14, 14, 0, 14, 15});
    face->Add(U'y', {14, 20, 0, 14, 15});
    face->Add(U' ', {0, 0, 0, 0, 9});
    engine::FontAtlasOptions options;
    options.initialSize = size;
    options.maxSize = size;
    return engine::Object::New<engine::Font>("fixed", std::move(face), options);
  }

  // A player the scene manager adds, named, in range of the camera 10 units away.
  RoleObject* NamedPlayer(uint32_t id, const std::string& name) {
    RoleObject* r = AddPlayer(id, 1000 + id, 0, 0);
    r->Name = name;
    return r;
  }
  HeadName* DisplayOf(RoleObject* r) { return dynamic_cast<HeadName*>(r->HeadNameObj.get()); }

  HeadNameManager* manager = nullptr;
};

}  // namespace hudtest
