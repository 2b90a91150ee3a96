#pragma once

#include "widgets/richtext/RichComponentMgr.h"

// Style spans: '&', a label style number, '*', a text, '*'. The text shows in a child label of
// that style.
class LabelMgr : public RichComponentMgr {
 public:
  engine::GameObject* CreateComponent(RichData& data, engine::GameObject* gameobject) override;
  // Throws when the style between '&' and '*' is no integer: the fill fails.
  std::unique_ptr<RichData> GetRichData(std::u32string_view str, bool firstParse, int from) override;
  int CaculateBlank(int fontSize, float ComponentWidth) override;
};
