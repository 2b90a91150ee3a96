/*
 * Wires the template's buttons to click handlers and turns a pick into a stored preference.
 * OnLoadFinish settles inGame and binds the clicks; the language handlers then all lead to Choose,
 * which branches on inGame. During start-up it saves and lets the loading go on, and in the game
 * it saves only after the player confirms the dialog. The preference under
 * LanguageManager::LanguagePrefKey is what links this panel to the next launch.
 */
#include "ui/UISetDefLanguage.h"

#include <vector>

#include "core/LogManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "toolkit/ToolkitUtil.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UISprite.h"
#include "ui/DialogReflect.h"
#include "ui/LanguageManager.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"

namespace {


constexpr const char* kSystemSetting = "SystemSetting";
constexpr const char* kClickSound = "sound/click.wav";

}  // namespace


// The codes compared here must match the ones the click handlers pass to Choose, which are also
// the values stored in the preference.
std::string UISetDefLanguage::RestartPrompt(const std::string& language) {
  if (language == "Chinese") return "切换语言需要退出游戏，重新进入后才会生效，点击确定退出游戏。|确定|取消";
  if (language == "En")
    return "You need to quit and restart the game to see the language changes reflected. Press Confirm to "
           "quit.|Confirm |Cancel ";
  if (language == "Ru") return "Язык можно сменить лишь при повторном входе в игру, нажмите Ок для выхода.|Ок |Отмена";
  return "";
}

void UISetDefLanguage::OnLoadFinish() {
  Instance = this;
  UIPanelBase::OnLoadFinish();
  // A running start-up wins over the settings panel. When neither condition holds, inGame keeps
  // its value, false by default, and a pick is handled as at the first start.
  if (UiPorts::StartupChain().StartupRunning()) {
    inGame = false;
  } else if (UIManager* m = UIManager::Instance.get(); m && m->GetPanel(kSystemSetting)) {
    inGame = true;
  }
  engine::Transform* t = transform();
  // The template is taken to be the panel's first child; without a child there is nothing to bind
  // and the method stops below.
  Root = t->childCount() > 0 ? t->GetChild(0)->gameObject() : nullptr;
  engine::GameObject* root = Root.get();
  if (!root) {
    LogManager::LogError("UISetDefLanguage: the panel has no template");
    return;
  }
  root->SetActive(true);
  if (ResourceManager* rm = ResourceManager::Instance.get())
    ClickSound = dynamic_cast<engine::AudioClip*>(rm->LoadNow(kClickSound));
  using Handler = void (UISetDefLanguage::*)(engine::GameObject*);
  struct Button {
    const char* name;
    Handler handler;
    bool clicks;  // the language buttons sound a click; the background does not
  };
  const Button buttons[] = {{"Eng_Text", &UISetDefLanguage::on_Click_Eng, true},
                            {"Simple_Text", &UISetDefLanguage::on_Click_Simple, true},
                            {"Russian_Text", &UISetDefLanguage::on_Click_Ru, true},
                            {"sp_bg", &UISetDefLanguage::on_Click_bg, false}};
  // The click handlers hold this reference instead of a bare pointer and look it up again at each
  // click, so a click without a live panel does nothing.
  engine::Ref<UISetDefLanguage> self(this);
  // Named copies, not a structured binding: the lambda below captures them.
  for (const Button& button : buttons) {
    const char* name = button.name;
    Handler handler = button.handler;
    bool clicks = button.clicks;
    engine::GameObject* go = UITools::Instance()->FindGameObject(root, name);
    auto* sprite = go ? go->GetComponent<toolkit::UISprite>() : nullptr;
    // One missing sprite costs only its own button; the loop goes on and binds the others.
    if (!sprite) {
      LogManager::LogError(std::string("UISetDefLanguage: the template has no sprite \"") + name + "\"");
      continue;
    }
    toolkit::UIEventListener* listener = toolkit::UIEventListener::Get(sprite->gameObject());
    // Handlers already on the listener are dropped first, so one click cannot run two of them.
    listener->onClick.Clear();
    listener->onClick += toolkit::UIEventListener::GoEvent::Handler([self, handler, clicks](engine::GameObject* clicked) {
      UISetDefLanguage* p = self.get();
      if (!p) return;
      if (clicks) toolkit::ToolkitUtil::PlaySound(p->ClickSound.get());
      (p->*handler)(clicked);
    });
  }
}

void UISetDefLanguage::on_Click_Eng(engine::GameObject*) { Choose("En"); }
void UISetDefLanguage::on_Click_Simple(engine::GameObject*) { Choose("Chinese"); }
void UISetDefLanguage::on_Click_Ru(engine::GameObject*) { Choose("Ru"); }

void UISetDefLanguage::on_Click_bg(engine::GameObject*) {
  if (!inGame) return;  // a language must be picked at the first start
  if (UIManager* m = UIManager::Instance.get()) m->ClosePanel(kPanelName);
}

// Choose ends in one of three ways: store and continue the start-up, close because nothing
// changes, or ask before storing and quitting.
void UISetDefLanguage::Choose(const std::string& language) {
  UIManager* manager = UIManager::Instance.get();
  if (!inGame) {
    engine::Prefs::SetString(LanguageManager::LanguagePrefKey, language);
    engine::Prefs::Save();
    if (manager) manager->ClosePanel(kPanelName);
    UiPorts::StartupChain().begin_loading();
    return;
  }
  if (language == engine::Prefs::GetString(LanguageManager::LanguagePrefKey)) {
    if (manager) manager->ClosePanel(kPanelName);
    return;
  }
  UIDialog* dialog = UIDialog::Instance.get();
  // Without the dialog the player cannot confirm, so nothing is stored and this panel stays open.
  if (!dialog) {
    LogManager::LogError("UISetDefLanguage: the dialog panel has not loaded; the language stays");
    return;
  }
  std::vector<std::string> prompt = engine::Split(RestartPrompt(language), '|');
  // Guarantees that indexes 0 to 2 exist. A language without a built-in prompt yields an empty
  // text, and the missing captions are then empty strings.
  prompt.resize(3);
  if (manager) manager->ShowHide(UIDialog::kPanelName, true);
  // The answer comes through callbacks, so the language is captured by value rather than by
  // reference to the parameter. Declining only hides the dialog: the stored language is untouched
  // and this panel stays open.
  dialog->ShowNaTil(
      static_cast<int32_t>(TypeofDialog::yesNo), true,
      [language] {
        engine::Prefs::SetString(LanguageManager::LanguagePrefKey, language);
        engine::Prefs::Save();
        engine::Application::Quit();
      },
      [] {
        if (UIManager* m = UIManager::Instance.get()) m->ShowHide(UIDialog::kPanelName, false);
      },
      prompt[0], prompt[1], prompt[2]);
}

void ReflectUISetDefLanguage() {
  dialog_reflect::NativePanel<UISetDefLanguage>();
}
