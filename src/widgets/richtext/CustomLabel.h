#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "widgets/richtext/QZUIWidgets.h"

namespace toolkit {
class UILabel;
}

// Inline atlas icons in a label: each mark "<@atlas path&sprite@>" becomes three spaces in the
// label's text, with an icon one text line high over the middle one.
class CustomLabel : public engine::Behaviour {
  MM_OBJECT(CustomLabel, engine::Behaviour)
 public:
  struct ElementBase {
    virtual ~ElementBase() = default;
    CustomLabel* mMgr = nullptr;
    float width = 0, height = 0;
    virtual void Show() {}
    virtual void Clear() {}

    struct Parse {
      // The two characters at `index` (one at the last index).
      static std::u32string ObtainSubStr(const std::u32string& content, std::size_t index);
    };
  };
  struct ElementIcon : ElementBase {
    std::string mAtlasPath;
    std::string mSpritePath;
    int mIndex = -1;
    engine::Ref<QZUIIcon> mIcon;
    void Show() override;
    void Clear() override;

    struct Parse : ElementBase::Parse {
      // A mark at `index` becomes three spaces in `content` and an icon element; null (the
      // text unchanged) where no complete mark starts.
      static std::unique_ptr<ElementIcon> Do(CustomLabel* mgr, std::u32string& content, std::size_t index);
    };
  };

  int Width = 0, Height = 0;
  float RowSpace = 0;
  engine::Ref<toolkit::UILabel> mLabel;
  std::vector<std::unique_ptr<ElementBase>> mElementList;

  static CustomLabel* Create(toolkit::UILabel* label, engine::Vector2 size);
  void SetLabel(toolkit::UILabel* label);
  // Shows the localised text on the label and returns it.
  std::string SetLabelByParseStr(const std::string& text);
  void SetText(const std::string& text);
  QZUIIcon* GetIcon();
  engine::Vector2 GetTextSize(const std::string& text);
  // The centre of the printed character at `index`; none when it is not printed.
  std::optional<engine::Vector3> CharacterCentre(toolkit::UILabel* label, const std::string& text, int index);
  engine::Vector3 CalculateSinglePosition(toolkit::UILabel* label, const std::string& text, int index);
  engine::Vector2 CalculatePrintedSize(toolkit::UILabel* label, const std::string& text);
  void UpdateCharacterPosition(toolkit::UILabel* label, const std::string& text, std::vector<engine::Vector3>& verts,
                               std::vector<int>& indices);
  engine::Vector3 FixVert(toolkit::UILabel* label, const std::string& text, engine::Vector3 vert, int index);
  float CalculateSubStrY(const std::string& text);
  float CalculateSubStrY(const std::string& text, int index);
};

void ReflectCustomLabel();
