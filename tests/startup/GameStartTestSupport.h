#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ConfigLoader.h"
#include "core/ConfigTableFactory.h"
#include "core/GenericConfig.h"
#include "core/HostTestSupport.h"
#include "engine/assets/Template.h"
#include "resource/ResourceTestSupport.h"
#include "startup/GameStart.h"
#include "startup/LoadingPanel.h"
#include "startup/LoadingTipsConfig.h"
#include "ui/UIManager.h"
#include "ui/UIPanelConfig.h"
#include "core/CorePorts.h"
#include "resource/ResourcePorts.h"

namespace starttest {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/tests/fixtures/startup/gamestart/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A package with the fixture panel table, a template bundle per panel (the loading screen's own
// from the fixture), the loading textures and the bar effect; the fixture scripts as "Main.lua";
// the panel manager on "UIRoot" and the start-up object that GameStart grows on.
class StartupTest : public restest::ResourceTest {
 protected:
  void SetUp() override {
    restest::ResourceTest::SetUp();
    LogManager::ResetForTests();
    wasInGame = ResourceManager::IsInGame;
    ResourceManager::IsInGame = true;
    ResourcePorts::PanelTable().LoadPanelTable(ReadFixture("UIPanel.txt"));
    for (const auto& [name, row] : UIPanelConfig::Instance->nameDic)
      Single(row->PanelRes, name == LoadingPanel::kPanelName ? ReadFixture("UILoading.prefab")
                                                             : engine::TemplateBuilder(name + "Root").ToText());
    Single(LoadingPanel::kBaseTexture, restest::TinyPng());
    Single(LoadingPanel::kEffectTemplate, engine::TemplateBuilder("loading_eff").ToText());
    res.texts["ulua/lua/Main.bytes"] = ReadFixture("Main.lua");
    CorePorts::SetTextSource(&res);
    CorePorts::SetFolderList(&res);
    startObject = engine::GameObject::Create("GameEnter");
    auto* root = engine::GameObject::Create("UIRoot");
    engine::GameObject::Create("Camera")->transform()->SetParent(root->transform(), false);
    ui = root->AddComponent<UIManager>();
  }

  void TearDown() override {
    restest::ResourceTest::TearDown();
    ConfigTableFactory::ResetToDefaults();
    GenericConfig::ForgetAll();
    ConfigLoader::bUpdateProgress = false;
    GameStart::fLoadProgress = 0;
    ResourceManager::IsInGame = wasInGame;
    LogManager::ResetForTests();
  }

  LoadingPanel* OpenLoading() {
    ui->OpenPanel(LoadingPanel::kPanelName);
    EXPECT_TRUE(player->StepUntil([&] { return ui->IsPanelLoadFinish(LoadingPanel::kPanelName); }, 30));
    return LoadingPanel::Instance.get();
  }

  // The fixture scripts' record of calls, "" before the Lua host exists.
  std::string Calls() {
    LuaClient* host = LuaClient::Instance.get();
    if (!host || !host->luaState) return {};
    lua::Results r = host->luaState->DoString("return table.concat(calls, ' ')");
    return r.empty() ? std::string() : r[0].ToString();
  }

  coretest::FakeResources res;
  engine::GameObject* startObject = nullptr;
  UIManager* ui = nullptr;
  bool wasInGame = true;
};

}  // namespace starttest
