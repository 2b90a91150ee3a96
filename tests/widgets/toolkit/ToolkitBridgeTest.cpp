// The game's side of the toolkit's ports: listener clicks and drag-overs reach the guide's Lua
// functions while the Lua host exists, and handler failures reach the error log.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/HostTestSupport.h"
#include "engine/physics/Collider.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UIWidget.h"

using engine::GameObject;

namespace {

class ToolkitBridgeTest : public coretest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    engine.logMessageReceived += [this](const std::string& message, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Error) errors.push_back(message);
    };
    button = GameObject::Create("btn_ok");
    button->AddComponent<engine::BoxCollider>();
    button->AddComponent<toolkit::UIWidget>();
    listener = toolkit::UIEventListener::Get(button);
    listener->onClick += [this](GameObject*) { ++clicks; };
  }
  std::string Heard() { return Eval("return table.concat(heard, ' ')").ToString(); }

  GameObject* button = nullptr;
  toolkit::UIEventListener* listener = nullptr;
  int clicks = 0;
  std::vector<std::string> errors;
};

TEST_F(ToolkitBridgeTest, TheGuideHearsHandledClicksAndDragOversThroughItsLuaFunctions) {
  // Without the host nothing is called and the click still counts.
  listener->OnClick();
  EXPECT_EQ(clicks, 1);

  res.texts["ulua/lua/Main.bytes"] =
      "heard = {}\n"
      "GuideEventManager = {}\n"
      "function GuideEventManager.OnClickBtn(go) heard[#heard + 1] = 'click:' .. go.name end\n"
      "function GuideEventManager.OnSliderBtn(name) heard[#heard + 1] = 'over:' .. name end\n"
      "function Main() end";
  StartHost();
  button->GetComponent<toolkit::UIWidget>()->setDisableTime(0);
  listener->OnClick();
  listener->OnClick();  // within the click guard: dropped, unheard
  listener->OnDragOver(nullptr);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Heard(), "click:btn_ok over:btn_ok");
  EXPECT_TRUE(errors.empty());
}

TEST_F(ToolkitBridgeTest, FailuresOfHandlersAndOfTheGuideReachTheErrorLog) {
  res.texts["ulua/lua/Main.bytes"] =
      "GuideEventManager = {}\n"
      "function GuideEventManager.OnClickBtn(go) error('guide broke') end\n"
      "function Main() end";
  StartHost();
  listener->OnClick();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("guide broke"), std::string::npos) << errors[0];
  // The click guard stays open after a failed click.
  EXPECT_TRUE(button->GetComponent<toolkit::UIWidget>()->bCanClick);

  listener->onPress += [](GameObject*, bool) { throw std::runtime_error("press broke"); };
  listener->OnPress(true);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("press broke"), std::string::npos) << errors[1];
}

}  // namespace
