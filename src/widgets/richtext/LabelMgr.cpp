/*
 * Cuts style spans out of a rich text and makes the label that shows each one. GetRichData reads a
 * span into a LabelData, CreateComponent turns it into a styled child, and CaculateBlank tells how
 * many blanks must stand in its place. The child comes before the count, since its measured width
 * is what gets counted.
 */
#include "widgets/richtext/LabelMgr.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "toolkit/UILabel.h"
#include "ui/UITools.h"
#include "widgets/richtext/RichText.h"

// Rounds up so that the gap covers the child: a width of 20 over blanks of 9 gives 2.2, so 3. A
// blank without width yields none, which avoids the division.
int RichComponentMgr::BlanksFor(float width) const {
  if (spacePixel <= 0) return 0;
  return static_cast<int>(std::ceil(width / spacePixel));
}

std::unique_ptr<RichData> LabelMgr::GetRichData(std::u32string_view str, bool firstParse, int from) {
  (void)firstParse;
  const std::size_t amp = str.find(U'&', static_cast<std::size_t>(from));
  if (amp == std::u32string_view::npos) return nullptr;
  const std::size_t star = str.find(U'*', amp + 1);
  if (star == std::u32string_view::npos) return nullptr;
  const std::size_t close = str.find(U'*', star + 1);
  if (close == std::u32string_view::npos) return nullptr;
  auto data = std::make_unique<LabelData>();
  if (!richtext::ParseInt(str.substr(amp + 1, star - amp - 1), data->style))
    throw std::invalid_argument("label style \"" + richtext::ToUtf8(str.substr(amp + 1, star - amp - 1)) +
                                "\" is no number");
  data->text = std::u32string(str.substr(star + 1, close - star - 1));
  // The range covers the markup too: "ab&3*hi*" gives style 3, text "hi", start 2 and end 8.
  data->start_index = static_cast<int>(amp);
  data->end_index = static_cast<int>(close + 1);
  return data;
}

engine::GameObject* LabelMgr::CreateComponent(RichData& data, engine::GameObject* gameobject) {
  // The cast is unchecked, so the data must come from this class's GetRichData.
  auto& span = static_cast<LabelData&>(data);
  engine::GameObject* go = engine::GameObject::Create("(clone)rich_Label");
  go->set_layer(gameobject->layer());
  go->transform()->SetParent(gameobject->transform(), false);
  auto* label = go->AddComponent<toolkit::UILabel>();
  // Until its style says otherwise the child writes as the label it sits in.
  if (auto* owner = gameobject->GetComponent<toolkit::UILabel>()) {
    label->set_trueTypeFont(owner->trueTypeFont());
    label->set_bitmapFont(owner->bitmapFont());
    label->set_fontSize(owner->fontSize());
    label->set_depth(owner->depth() + 1);
  }
  label->SetRawText(richtext::ToUtf8(span.text));
  UITools::SetLabelStyle(label, span.style);
  label->set_pivot(toolkit::UIWidget::Pivot::BottomLeft);
  label->set_overflowMethod(toolkit::UILabel::Overflow::ResizeFreely);
  (void)label->processedText();  // sizes the child to its text now
  const float sx = gameobject->transform()->localScale().x;
  // Undoes the owner's own scale: at 0.5 the child gets 2. A scale of 0 cannot be inverted and
  // leaves 1.
  const float inv = sx != 0 ? 1 / sx : 1;
  go->transform()->set_localScale(engine::Vector3(inv, inv, inv));
  go->transform()->set_localPosition(kParkedChild);
  return go;
}

int LabelMgr::CaculateBlank(int fontSize, float ComponentWidth) {
  (void)fontSize;
  return BlanksFor(ComponentWidth);
}
