/*
 * Gives the dialog tests a ready UI: fakes for two ports, a generated template for each row of the
 * panel table, and helpers to open, click and inspect panels. SetUp must finish before a panel
 * opens, because the panel's template, the language rows and the Lua `cb` factory are put in place
 * there. A typical test opens a dialog, hands it functions from Cb, clicks a child, then compares
 * what was recorded. Script callbacks land in the Lua global `calls`, layout requests in
 * FakeWidgets::calls; the two lists are separate.
 */
#pragma once

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/assets/Template.h"
#include "engine/physics/Collider.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UIToggle.h"
#include "ui/LanguageConfig.h"
#include "ui/UIDialog.h"
#include "ui/UIDialogEx.h"
#include "ui/UIDialogSure.h"
#include "ui/UIDialogTab.h"
#include "ui/UISetDefLanguage.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "resource/ResourcePorts.h"
#include "ui/UiWidgetPorts.h"

namespace dialogtest {

// Records the table layouts the dialogs ask for.
struct FakeWidgets : IDialogWidgets {
  // One ordered list for both kinds of call, told apart by prefix: an object named tb_btn gives
  // "request:tb_btn" or "now:tb_btn".
  std::vector<std::string> calls;
  void RequestReposition(engine::GameObject* t) override { calls.push_back("request:" + t->name()); }
  void Reposition(engine::GameObject* t) override { calls.push_back("now:" + t->name()); }
};

// The test sets `running` by hand; begin_loading only counts and does not change it.
struct FakeStartup : IStartupChain {
  bool running = false;
  int loadings = 0;
  bool StartupRunning() override { return running; }
  void begin_loading() override { ++loadings; }
};

// The test package of the dialog panels: real templates with the named children, the real
// facade and dialog panels, the language table of the fixture, and Lua callbacks that record
// themselves in `calls`.
class DialogTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    // The base goes first, since the Lua chunk at the end runs in its host's state.
    uitest::UiTest::SetUp();
    // The ports keep pointers to members of this fixture, so TearDown has to take them out again.
    UiPorts::SetDialogWidgets(&widgets);
    UiPorts::SetStartupChain(&startup);
    ResourcePorts::PanelTable().LoadPanelTable(uitest::ReadFixture("dialogs/UIPanel.txt"));
    for (const auto& [name, row] : UIPanelConfig::Instance->nameDic) Single(row->PanelRes, TemplateOf(name));
    LanguageConfig::New()->LoadLanguageConfig(uitest::ReadFixture("dialogs/Language_En.txt"));
    // select('#', ...) also counts nil arguments, so cb('yes') called with (nil, true) records
    // "yes:nil:true" instead of stopping at the nil.
    host->luaState->DoString(R"(
      function cb(tag) return function(...)
        local parts = {tag}
        for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
        calls[#calls + 1] = table.concat(parts, ':')
      end end)");
  }
  void TearDown() override {
    // The ports are emptied while the fakes still exist; they die with the fixture, and a pointer
    // left behind would dangle.
    UiPorts::SetDialogWidgets(nullptr);
    UiPorts::SetStartupChain(nullptr);
    uitest::UiTest::TearDown();
  }

  // Returns a builder so that calls nest: Label(Sprite(row, "sp_yes"), "lb_yes") puts the label
  // beneath the sprite.
  static engine::TemplateBuilder& Label(engine::TemplateBuilder& parent, const std::string& name) {
    return parent.Child(name).Component("UILabel");
  }
  static engine::TemplateBuilder& Sprite(engine::TemplateBuilder& parent, const std::string& name) {
    return parent.Child(name).Component("UISprite");
  }
  // The buttons, message and background every dialog template has.
  static void Common(engine::TemplateBuilder& b, engine::TemplateBuilder& body, const std::string& buttonRow) {
    // Message and buttons go into `body`, but sp_bg hangs directly from the root `b`. UIDialogSure
    // passes the root for both, so there they are all siblings.
    Label(body, "lb_text");
    auto& row = body.Child(buttonRow);
    Label(Sprite(row, "sp_yes"), "lb_yes");
    Label(Sprite(row, "sp_no"), "lb_no");
    b.Child("sp_bg");
  }
  static std::string TemplateOf(const std::string& panel) {
    engine::TemplateBuilder b(panel);
    // DepthOfClone reads this component. It starts at 0, so another depth on a clone was set after
    // the template was built.
    b.Component("UIPanel").Field("depth", 0);
    if (panel == "UIDialog") {
      auto& body = b.Child("dialog");
      Common(b, body, "tb_btn");
      Label(body, "time");
      Label(body.Child("toggleType").Child("Toggle").Component("UIToggle"), "Label");
      auto& title = b.Child("UIBattleGetTtile");
      Label(title, "TitleName");
      Sprite(title, "TitleName_bg");
      title.Child("checkbtn");
    } else if (panel == "UIDialogEx") {
      auto& body = b.Child("tb_content");
      Common(b, body, "btn_row");
      Sprite(body, "texSprite");
      Label(body, "cz_text");
      Label(body, "cz_num");
    } else if (panel == "UIDialogSure") {
      Common(b, b, "btn_table");
      Label(b, "lb_time");
      auto& table = b.Child("ToggleTable");
      // Here "Label" sits beside the toggle and LabelTip beneath it, while in UIDialog the
      // toggle's own child is called "Label".
      Label(table, "Label");
      Label(table.Child("Toggle").Component("UIToggle"), "LabelTip");
    } else if (panel == "UIDialogTab") {
      auto& top = b.Child("Top");
      Common(b, top, "btn_table");
      Label(top, "LabelTip");
      Label(b, "lb_time");
    } else if (panel == "UISetDefLanguage") {
      for (const char* n : {"Eng_Text", "Simple_Text", "Russian_Text", "sp_bg"}) Sprite(b, n);
    } else {
      // Other panels of the table get a minimal template, so the loop in SetUp has something to
      // register for every row.
      b.Child("lb_text");
    }
    return b.ToText();
  }

  // The first call, Cb("yes"), runs `__cb1 = cb('yes')` and fetches __cb1. The tag is pasted
  // between single quotes, so it must not hold a quote or a backslash.
  std::shared_ptr<engine::IScriptFunction> Cb(const std::string& tag) {
    // A global of its own per handle: a handle names its function.
    std::string name = "__cb" + std::to_string(++callbacks);
    host->luaState->DoString(name + " = cb('" + tag + "')");
    return LuaClient::Instance->GetFunction(name);
  }
  // A click as the event camera delivers it: onto an object with an enabled collider.
  static void Click(engine::GameObject* go) {
    // A failed assertion returns from Click only; the calling test goes on, marked as failed.
    ASSERT_NE(go, nullptr);
    // Adds a collider only where there is none; an existing one keeps its state, so a disabled
    // collider stays disabled.
    if (!go->GetComponent<engine::BoxCollider>()) go->AddComponent<engine::BoxCollider>();
    toolkit::UIEventListener::Get(go)->OnClick();
  }
  static engine::GameObject* ChildOf(engine::GameObject* root, const std::string& name) {
    return UITools::FindGameObject(root, name);
  }
  // A missing child or label yields a marker such as "<no label lb_yes>", so a failed comparison
  // names what was not found.
  static std::string TextOf(engine::GameObject* root, const std::string& name) {
    engine::GameObject* go = ChildOf(root, name);
    auto* label = go ? go->GetComponent<toolkit::UILabel>() : nullptr;
    return label ? label->text() : "<no label " + name + ">";
  }
  // A missing child reads as inactive. This is the object's own flag, so it can be true beneath an
  // inactive parent.
  static bool ActiveSelf(engine::GameObject* root, const std::string& name) {
    engine::GameObject* go = ChildOf(root, name);
    return go && go->activeSelf();
  }
  // The clone must carry the UIPanel itself, as the roots from TemplateOf do; the result is not
  // checked for null.
  static int DepthOfClone(engine::GameObject* clone) { return clone->GetComponent<toolkit::UIPanel>()->depth(); }

  UIDialog* OpenDialog() {
    OpenLoaded("UIDialog");
    return UIDialog::Instance.get();
  }
  // The ids of the open dialogs, oldest first.
  static std::vector<int32_t> Ids(const UIDialogFamily& panel) {
    std::vector<int32_t> out;
    for (const DialogPanel& d : panel.PanelList) out.push_back(d.DialogId);
    return out;
  }

  FakeWidgets widgets;
  FakeStartup startup;
  int callbacks = 0;
};

}  // namespace dialogtest
