#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "widgets/richtext/RichComponentMgr.h"

namespace toolkit {
class UILabel;
class UISprite;
}  // namespace toolkit

// Turns one label into a label with embedded pieces: each markup span becomes a child object
// (a styled label, an animated emoticon or a profession icon) placed over blanks that take the
// span's place in the label's own text, where the printer puts them.
class RichLabelSupport : public engine::Behaviour {
  MM_OBJECT(RichLabelSupport, engine::Behaviour)
 public:
  engine::Ref<toolkit::UILabel> _label;
  std::u32string m_newEmotionText;
  std::vector<std::unique_ptr<RichData>> m_ComponentList;
  std::unique_ptr<RichComponentMgr> m_Mgr;
  std::vector<engine::Ref<engine::GameObject>> richComponents;
  engine::Ref<toolkit::UISprite> spriteBg;

  // Style spans.
  void FillMulteLabelText(const std::string& text);
  // Emoticons and profession icons, then the label, its collider and the background fit the
  // text. `rightLabel` marks a bubble on the right of a chat view.
  void FillEmotionLabelText(const std::string& text, bool rightLabel, bool mainShow);
  // The shared fill with the current span maker; the label's final text. Throws when the label
  // has no dynamic font or a style span names no number (the label keeps what the fill reached).
  std::string FillText(const std::string& text, bool mainUIRichLabel);

  void Awake() override;

 private:
  // Replaces the span's markup at the end of `head` by blanks under its child; false when no
  // child could be made, which leaves the markup as it is.
  bool PlaceSpan(RichData& span, std::u32string& head);
  void FitEmotionLabel(bool rightLabel);
  float BlankWidth() const;
  // Prints `text` in the label and takes the printed characters' corners.
  void Print(const std::u32string& text);

  std::vector<engine::Vector3> verts_;
  std::vector<int> indices_;
  // A right-side bubble's parent position and label width before its first fit: each fit
  // places the parent from them.
  std::optional<engine::Vector3> rightBase_;
  int rightBaseWidth_ = 0;
};

void ReflectRichLabelSupport();
