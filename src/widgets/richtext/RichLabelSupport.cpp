/*
 * Fills a label with text whose marked spans are shown by child objects. FillText asks the manager
 * for one span after another; PlaceSpan has the child made, puts blanks of its width in the text
 * and moves the child over them, using the character positions Print collects. The public fills
 * differ in the manager they install, and the emotion fill then fits collider, position and
 * background to the result. The manager must be set and its blank width known before the first
 * span is placed.
 */
#include "widgets/richtext/RichLabelSupport.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/font/Font.h"
#include "engine/physics/Collider.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIMath.h"
#include "toolkit/UISprite.h"
#include "ui/UITools.h"
#include "widgets/richtext/EmotionSpriteMgr.h"
#include "widgets/richtext/LabelMgr.h"
#include "widgets/richtext/RichText.h"

namespace {

// Blanks are measured at this size and scaled to the label's.
constexpr int kBlankMeasureSize = 16;
// A child sits this far above the lower edge of its first blank.
constexpr float kChildLift = 9;
constexpr float kRightGap = 30;
constexpr int kLabelExtraWidth = 10, kBgExtraWidth = 45, kBgExtraHeight = 20;
constexpr engine::Vector3 kBgOffsetLeft{-25, 15, 0}, kBgOffsetRight{-15, 15, 0};

}  // namespace

void RichLabelSupport::Awake() { _label = GetComponent<toolkit::UILabel>(); }

void RichLabelSupport::FillMulteLabelText(const std::string& text) {
  m_Mgr = std::make_unique<LabelMgr>();
  FillText(text, false);
}

void RichLabelSupport::FillEmotionLabelText(const std::string& text, bool rightLabel, bool mainShow) {
  auto mgr = std::make_unique<EmotionSpriteMgr>();
  mgr->spriteBgDepth = spriteBg ? spriteBg->depth() : 0;
  mgr->emotionObj = UITools::FindGameObject(gameObject(), "emotion");
  mgr->professionObj = UITools::FindGameObject(gameObject(), "profession");
  m_Mgr = std::move(mgr);
  FillText(text, mainShow);
  // Must follow the fill, as it measures the text now in the label.
  FitEmotionLabel(rightLabel);
}

// An advance of 4 at size 16 makes 6 for a label of size 24. A font without the glyph yields 0,
// and BlanksFor then reserves nothing.
float RichLabelSupport::BlankWidth() const {
  engine::Font* font = _label->trueTypeFont();
  font->RequestCharactersInTexture(" ", kBlankMeasureSize, engine::FontStyle::Normal);
  engine::CharacterInfo info;
  if (!font->GetCharacterInfo(U' ', info, kBlankMeasureSize, engine::FontStyle::Normal)) return 0;
  return static_cast<float>(info.advance) / kBlankMeasureSize * static_cast<float>(_label->fontSize());
}

// Entry k of indices_ is a character's index and verts_[2 * k] its lower left corner. Each call
// replaces the former result, so corners must be read before the next one.
void RichLabelSupport::Print(const std::u32string& text) {
  _label->SetRawText(richtext::ToUtf8(text));
  const std::string& printed = _label->processedText();
  _label->UpdatePrinterSettings();
  toolkit::TextPrinter::Prepare(printed);
  verts_.clear();
  indices_.clear();
  toolkit::TextPrinter::PrintExactCharacterPositions(printed, verts_, indices_);
}

std::string RichLabelSupport::FillText(const std::string& text, bool mainUIRichLabel) {
  _label = GetComponent<toolkit::UILabel>();
  if (!_label) throw std::runtime_error("RichLabelSupport: the object has no label");
  if (!_label->trueTypeFont() || _label->bitmapFont())
    throw std::runtime_error("RichLabelSupport: the label's font is not a dynamic font");
  if (!m_Mgr) m_Mgr = std::make_unique<LabelMgr>();
  m_Mgr->spacePixel = BlankWidth();

  // The children of the former fill go at once, before new ones are made under the same label.
  m_ComponentList.clear();
  for (const engine::Ref<engine::GameObject>& child : richComponents)
    if (child) engine::Object::DestroyImmediate(child.get());
  richComponents.clear();
  m_newEmotionText.clear();

  std::u32string str = richtext::ToChars(text);
  // Spans before `from` are done: their markup is gone, or it stays as text because no child
  // could be made for it.
  int from = 0;
  bool first = mainUIRichLabel;
  // Each pass turns one span into blanks and goes on behind them. For "ab&3*hi*cd", a child 20
  // wide and blanks of 9, str becomes "ab", three blanks and "cd", and from becomes 5. Indices
  // found earlier no longer fit the new text, so the next span is searched afresh.
  while (std::unique_ptr<RichData> span = m_Mgr->GetRichData(str, first, from)) {
    first = false;
    std::u32string head = str.substr(0, static_cast<std::size_t>(span->end_index));
    const std::u32string tail = str.substr(static_cast<std::size_t>(span->end_index));
    if (PlaceSpan(*span, head)) {
      from = static_cast<int>(m_newEmotionText.size());
      str = m_newEmotionText + tail;
      m_ComponentList.push_back(std::move(span));
    } else {
      from = span->end_index;
    }
    m_newEmotionText = str;
  }
  m_newEmotionText = str;
  // After a placed span the label holds only the text up to it, so the whole text is set again.
  _label->SetRawText(richtext::ToUtf8(str));
  _label->UpdatePrinterSettings();

  // Children on one line share the later one's height.
  for (std::size_t i = m_ComponentList.size(); i-- > 1;) {
    // Going backwards passes the last child's y along the whole line: 12, 10 and 7 all become 7.
    RichData& later = *m_ComponentList[i];
    RichData& earlier = *m_ComponentList[i - 1];
    if (later.line_index != earlier.line_index) continue;
    earlier.pos.y = later.pos.y;
    if (earlier.go) earlier.go->transform()->set_localPosition(earlier.pos);
  }
  return _label->text();
}

// Swaps the markup at the end of head for blanks and puts the new child over them. On false, head
// is unchanged and the markup stays as text.
bool RichLabelSupport::PlaceSpan(RichData& span, std::u32string& head) {
  engine::GameObject* child = m_Mgr->CreateComponent(span, gameObject());
  if (!child) return false;
  richComponents.emplace_back(child);
  const float width =
      toolkit::UIMath::CalculateRelativeWidgetBounds(transform(), child->transform(), true).size().x;
  const int blanks = std::max(0, m_Mgr->CaculateBlank(_label->fontSize(), width));
  const std::size_t start = static_cast<std::size_t>(span.start_index);

  std::u32string placed = head.substr(0, start) + std::u32string(static_cast<std::size_t>(blanks), U' ');
  Print(placed);
  auto lowerLeft = [this](std::size_t index) -> engine::Vector3 {
    for (std::size_t k = 0; k < indices_.size(); ++k)
      if (indices_[k] == static_cast<int>(index)) return verts_[2 * k];
    return verts_.empty() ? engine::Vector3(0, 0, 0) : verts_[0];
  };
  std::size_t firstBlank = start;
  // A first and last blank of different y mean the gap was broken over two lines; a line break in
  // front moves it to a line of its own start. Without blanks there is no last one to look up.
  const bool wrap = blanks > 0 && lowerLeft(start).y != lowerLeft(start + static_cast<std::size_t>(blanks) - 1).y;
  if (wrap) {
    placed.insert(start, 1, U'\n');
    firstBlank = start + 1;
  }
  m_newEmotionText = placed;
  Print(placed);

  // Counts changes of y between neighbouring characters: 0, 0, -20 make two lines, so line_index
  // is 1.
  int lines = 0;
  for (std::size_t k = 0; k < indices_.size(); ++k)
    if (k == 0 || verts_[2 * k].y != verts_[2 * k - 2].y) ++lines;
  span.line_index = std::max(0, lines - 1);

  const engine::Vector3 blank = lowerLeft(firstBlank);
  const float x = wrap ? (verts_.empty() ? 0 : verts_[0].x) : blank.x;
  const float y = blank.y + kChildLift;
  // Both scales count because a child may undo the label's: size 20 at 0.5 with a child scaled by
  // 2 gives 20.
  const float drop = static_cast<float>(_label->fontSize()) * transform()->localScale().x *
                     child->transform()->localScale().x;
  span.pos = engine::Vector3(x, y - drop, 0);
  span.go = child;
  child->transform()->set_localPosition(span.pos);
  head = placed;
  return true;
}

void RichLabelSupport::FitEmotionLabel(bool rightLabel) {
  const engine::Vector2 size = _label->printedSize();
  if (auto* collider = GetComponent<engine::BoxCollider>()) collider->size = engine::Vector3(size.x, size.y, 0);
  if (rightLabel) {
    if (engine::Transform* parent = transform()->parent()) {
      // Placed from where the bubble stood before its first fit, so refills do not add up.
      if (!rightBase_) {
        // The base width must be read before set_width below changes it. With a base of 300 and a
        // printed width of 120, the parent moves 150 to the right of its base.
        rightBase_ = parent->localPosition();
        rightBaseWidth_ = _label->width();
      }
      parent->set_localPosition(*rightBase_ +
                                engine::Vector3(static_cast<float>(rightBaseWidth_) - size.x - kRightGap, 0, 0));
    }
  }
  _label->set_width(static_cast<int>(size.x) + kLabelExtraWidth);
  if (spriteBg) {
    spriteBg->set_width(static_cast<int>(size.x) + kBgExtraWidth);
    spriteBg->set_height(static_cast<int>(size.y) + kBgExtraHeight);
    spriteBg->transform()->set_localPosition(transform()->localPosition() + (rightLabel ? kBgOffsetRight : kBgOffsetLeft));
  }
}

void ReflectRichLabelSupport() {
  engine::Reflect<RichLabelSupport>();
}
