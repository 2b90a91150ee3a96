#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "ui/UIPanelBase.h"
#include "engine/core/Services.h"

namespace engine {
class AudioClip;
class GameObject;
}


// The language choice panel "UISetDefLanguage": English, Simplified Chinese or Russian. At the
// first start the choice is stored and the start-up goes on; in the game another language asks,
// in that language, to quit so that it takes effect at the next launch.
class UISetDefLanguage : public UIPanelBase {
  MM_OBJECT(UISetDefLanguage, UIPanelBase)
 public:
  static constexpr const char* kPanelName = "UISetDefLanguage";

  static inline engine::PerEngine<engine::Ref<UISetDefLanguage>> Instance;

  UISetDefLanguage() = default;

  engine::Ref<engine::GameObject> Root;
  // The click the language buttons sound, loaded with the panel ("sound/click.wav").
  engine::Ref<engine::AudioClip> ClickSound;
  // Opened in the game rather than at the first start; decided at load finish.
  bool inGame = false;

  void OnLoadFinish() override;

  void on_Click_Eng(engine::GameObject* go);
  void on_Click_Simple(engine::GameObject* go);
  void on_Click_Ru(engine::GameObject* go);
  void on_Click_bg(engine::GameObject* go);

  // The built-in restart prompt of a language: "message|yes caption|no caption"; "" for others.
  static std::string RestartPrompt(const std::string& language);

 private:
  void Choose(const std::string& language);
};
