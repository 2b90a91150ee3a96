#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

namespace toolkit {
class UIButton;
class UILabel;
class UISprite;
}  // namespace toolkit
class UIExpressionTab;

// An animated emoticon of the chat label: a sprite of the emoticon atlas stepping through the
// row's frames, one frame per row `Time`.
class QZUIExpression : public engine::Behaviour {
  MM_OBJECT(QZUIExpression, engine::Behaviour)
 public:
  std::shared_ptr<UIExpressionTab> Tab;
  engine::Ref<toolkit::UISprite> sprite;
  float startTime = 0;
  int index = 0;

  // The emoticon of that number; without a row nothing shows and nothing animates.
  void SetId(int id);

  void Awake() override;
  void Update() override;
};

// A clickable run of text in the chat label: a click hands `Key` to the callback.
class QZUITextButton : public engine::Behaviour {
  MM_OBJECT(QZUITextButton, engine::Behaviour)
 public:
  using CallBack = engine::Delegate<void(std::string)>;

  engine::Ref<toolkit::UIButton> button;
  engine::Ref<toolkit::UILabel> lable;
  std::string Key;

  void Init(const std::string& key, const std::string& text, float width, float height, CallBack callback);
  // Empty and unclickable.
  void Disable();

  void Awake() override;
};

// A voice item of the chat label: it reserves the width of its path and shows nothing.
class QZUIVoice : public engine::Behaviour {
  MM_OBJECT(QZUIVoice, engine::Behaviour)
 public:
  void SetPath(const std::string& path) { (void)path; }
  void Disable() {}
};

// An atlas sprite centred on its object.
class QZUIIcon : public engine::Behaviour {
  MM_OBJECT(QZUIIcon, engine::Behaviour)
 public:
  engine::Ref<toolkit::UISprite> sprite;

  // Requests the atlas by resource path (it arrives later); the sprite name is set at once.
  void SetData(const std::string& atlasName, const std::string& spriteName);
  void SetIconScale(float x, float y, float z);
  // Each rounded up to whole pixels.
  void SetIconSize(float w, float h);
  void SetDepth(int d);
  void Disable();

  void Awake() override;
};

void ReflectQZUIWidgets();
