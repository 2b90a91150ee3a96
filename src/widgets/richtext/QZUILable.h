#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "widgets/richtext/QZUIWidgets.h"

namespace engine {
class Transform;
}
namespace toolkit {
class UILabel;
}
class UIExpressionTab;

// The chat line: a marked-up text cut into characters, emoticons ("#nn"), text buttons
// ("[[key#text]]") and voice items ("{{path}}"), laid out left to right in rows of `Width`
// pixels with pooled child widgets. A button that does not fit its row splits across rows.
class QZUILable : public engine::Behaviour {
  MM_OBJECT(QZUILable, engine::Behaviour)
 public:
  using CallBack = QZUITextButton::CallBack;

  struct ElementBase {
    virtual ~ElementBase() = default;
    QZUILable* Instance = nullptr;
    float width = 0, height = 0;
    // Places the element's widget at a local position; null for elements without one.
    virtual engine::Transform* CreateElement(const engine::Vector3& pos) {
      (void)pos;
      return nullptr;
    }
  };
  struct ElementChar : ElementBase {
    char32_t text = 0;
  };
  struct ElementExpression : ElementBase {
    std::shared_ptr<UIExpressionTab> tab;
    engine::Transform* CreateElement(const engine::Vector3& pos) override;
  };
  struct ElementTextButton : ElementBase {
    std::string key;
    std::u32string text;
    CallBack callBack;
    engine::Transform* CreateElement(const engine::Vector3& pos) override;
    // Keeps the characters up to the one at which their widths reach `length` and returns a
    // button of the same key and callback with the rest.
    std::unique_ptr<ElementTextButton> ChangeLine(float length);
  };
  struct ElementVoice : ElementBase {
    std::string text;
    engine::Transform* CreateElement(const engine::Vector3& pos) override;
  };

  int Width = 0;
  float RowSpace = 0;
  engine::Ref<toolkit::UILabel> lable;
  std::vector<std::unique_ptr<ElementBase>> elementList;
  std::vector<engine::Ref<toolkit::UILabel>> lables;
  std::vector<engine::Ref<QZUIExpression>> expressions;
  std::vector<engine::Ref<QZUITextButton>> textButtons;
  std::vector<engine::Ref<QZUIVoice>> voices;
  int curLableIndex = -1, curExpressionIndex = -1, curTextButtonIndex = -1, curVoiceIndex = -1;

  void SetText(const std::string& text) { SetText(text, CallBack()); }
  // Replaces the content; every text button of it calls `callback` with its key on a click.
  void SetText(const std::string& text, CallBack callback);

  toolkit::UILabel* GetLable();
  QZUIExpression* GetExpression();
  QZUITextButton* GetTextButton();
  QZUIVoice* GetVoice();
  void InitLableSprite();
  // The printed size in the template label's font, size and horizontal spacing.
  engine::Vector2 GetTextSize(const std::u32string& text);

  void Awake() override;

 private:
  void CutElements(const std::string& text, const CallBack& callback);
  void Layout();
  std::unique_ptr<ElementTextButton> MakeButton(const std::string& key, std::u32string text, const CallBack& callback);
  // A new pooled child under this object, on the UI layer, at the origin.
  void Adopt(engine::GameObject* go);
};

void ReflectQZUILable();
