/*
 * Shows text with inline icons. SetText localises the text, swaps each icon mark for three blanks,
 * gives the result to the label and then asks the printer where the middle blank landed, to put
 * the icon there. Measuring loads the label's settings into TextPrinter and reads sizes or
 * character corners back. The methods that need character corners go through
 * UpdateCharacterPosition, which also replaces the text on the label it is given.
 */
#include "widgets/richtext/CustomLabel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UILabel.h"
#include "ui/UITools.h"
#include "widgets/richtext/RichText.h"

namespace {

constexpr std::u32string_view kOpen = U"<@", kClose = U"@>";
// An icon sits this far above the centre of its character cell.
constexpr float kIconLift = 3;

toolkit::UILabel& Require(toolkit::UILabel* label) {
  if (!label) throw std::invalid_argument("CustomLabel: no label");
  return *label;
}

}  // namespace

CustomLabel* CustomLabel::Create(toolkit::UILabel* label, engine::Vector2 size) {
  engine::GameObject* go = engine::GameObject::Create("CustomLabel Com");
  go->set_layer(ConstDefine::Layer::UI);
  if (label) go->transform()->SetParent(label->transform(), false);
  go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  go->transform()->set_localRotation(engine::Quaternion(0, 0, 0, 1));
  go->transform()->set_localScale(engine::Vector3(1, 1, 1));
  auto* custom = go->AddComponent<CustomLabel>();
  custom->mLabel = label;
  // Rounded up so that a fractional size is not cut: 100.2 becomes 101.
  custom->Width = static_cast<int>(std::ceil(size.x));
  custom->Height = static_cast<int>(std::ceil(size.y));
  if (label) custom->RowSpace = static_cast<float>(label->spacingY());
  return custom;
}

void CustomLabel::SetLabel(toolkit::UILabel* label) { mLabel = label; }

// Returns the localised text because SetText must look for marks in that, not in the key.
std::string CustomLabel::SetLabelByParseStr(const std::string& text) {
  std::string localised = UITools::GetString(text);
  UITools::FillLabel(mLabel.get(), localised);
  return localised;
}

void CustomLabel::SetText(const std::string& text) {
  std::u32string content = richtext::ToChars(SetLabelByParseStr(text));
  // The icon objects are destroyed before their elements are dropped, since Clear finds them
  // through the element's mIcon.
  for (const std::unique_ptr<ElementBase>& e : mElementList) e->Clear();
  mElementList.clear();
  // Do shortens content, so its size is read anew on each pass. Going left to right, a replacement
  // leaves the indices of earlier icons valid.
  for (std::size_t index = 0; index < content.size(); ++index)
    if (std::unique_ptr<ElementIcon> icon = ElementIcon::Parse::Do(this, content, index))
      mElementList.push_back(std::move(icon));
  // The blanks must be on the label before Show, which looks up positions in the label's text.
  SetLabelByParseStr(richtext::ToUtf8(content));
  for (const std::unique_ptr<ElementBase>& e : mElementList) e->Show();
}

// At the last character this yields a single one, which matches no mark; an index beyond the end
// would throw.
std::u32string CustomLabel::ElementBase::Parse::ObtainSubStr(const std::u32string& content, std::size_t index) {
  return content.substr(index, 2);
}

std::unique_ptr<CustomLabel::ElementIcon> CustomLabel::ElementIcon::Parse::Do(CustomLabel* mgr, std::u32string& content,
                                                                                std::size_t index) {
  if (ObtainSubStr(content, index) != kOpen) return nullptr;
  // The closing mark starts after the opening one, so "<@>" is no mark.
  const std::size_t end = content.find(kClose, index + kOpen.size());
  if (end == std::u32string::npos) return nullptr;
  // In "Hi<@ui&gold@>!" index is 2 and end is 11, so inner is the 7 characters "ui&gold". The text
  // becomes "Hi", three blanks and "!", and mIndex is 3.
  const std::u32string inner = content.substr(index + 2, end - index - 2);
  // The first & splits, so a sprite path may hold more of them. Without one the mark stays as
  // plain text.
  const std::size_t amp = inner.find(U'&');
  if (amp == std::u32string::npos) return nullptr;
  auto icon = std::make_unique<ElementIcon>();
  icon->mMgr = mgr;
  icon->mAtlasPath = richtext::ToUtf8(inner.substr(0, amp));
  icon->mSpritePath = richtext::ToUtf8(inner.substr(amp + 1));
  content.replace(index, end + 2 - index, U"   ");
  // The middle of the three blanks, so that the icon is centred in the gap.
  icon->mIndex = static_cast<int>(index) + 1;
  // A square as high as the printed blanks. Measuring throws when there is no label.
  icon->width = icon->height = mgr->CalculateSubStrY("   ");
  return icon;
}

void CustomLabel::ElementIcon::Show() {
  toolkit::UILabel* label = mMgr->mLabel.get();
  if (!label) return;
  const std::optional<engine::Vector3> centre = mMgr->CharacterCentre(label, label->text(), mIndex);
  if (!centre) {
    LogManager::LogError("CustomLabel: the icon " + mSpritePath + " has no printed place in \"" + label->text() + "\"");
    return;
  }
  QZUIIcon* icon = mMgr->GetIcon();
  icon->transform()->set_localPosition(*centre + engine::Vector3(0, kIconLift, 0));
  icon->SetData(mAtlasPath, mSpritePath);
  icon->SetIconSize(width, height);
  icon->gameObject()->set_name("icon");
  icon->SetDepth(label->depth() + 1);
  mIcon = icon;
}

void CustomLabel::ElementIcon::Clear() {
  if (mIcon) engine::Object::DestroyImmediate(mIcon->gameObject());
  mIcon = nullptr;
}

QZUIIcon* CustomLabel::GetIcon() {
  engine::GameObject* go = engine::GameObject::Create("add icon");
  go->set_layer(ConstDefine::Layer::UI);
  // Show places the icon at a position taken from the label's own printing, so the icon hangs
  // under the label; without one it hangs under this object.
  go->transform()->SetParent(mLabel ? mLabel->transform() : transform(), false);
  go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  go->transform()->set_localRotation(engine::Quaternion(0, 0, 0, 1));
  go->transform()->set_localScale(engine::Vector3(1, 1, 1));
  return go->AddComponent<QZUIIcon>();
}

engine::Vector2 CustomLabel::GetTextSize(const std::string& text) {
  toolkit::UILabel& label = Require(mLabel.get());
  // TextPrinter is used through static calls, so this label's settings are loaded right before
  // measuring; otherwise those of another label could apply.
  label.UpdatePrinterSettings();
  toolkit::TextPrinter::Prepare(text);
  return toolkit::TextPrinter::CalculatePrintedSize(text);
}

void CustomLabel::UpdateCharacterPosition(toolkit::UILabel* label, const std::string& text,
                                          std::vector<engine::Vector3>& verts, std::vector<int>& indices) {
  toolkit::UILabel& l = Require(label);
  // Replaces the label's text, then works on its processed form, so indices and corners refer to
  // the text as printed.
  l.SetRawText(text);
  const std::string& printed = l.processedText();
  l.UpdatePrinterSettings();
  toolkit::TextPrinter::Prepare(printed);
  verts.clear();
  indices.clear();
  toolkit::TextPrinter::PrintExactCharacterPositions(printed, verts, indices);
}

engine::Vector3 CustomLabel::FixVert(toolkit::UILabel* label, const std::string& text, engine::Vector3 vert, int index) {
  (void)index;
  // For this pivot the corners move up by half the text height: a height of 40 adds 20.
  if (Require(label).pivot() == toolkit::UIWidget::Pivot::Left) vert.y += CalculateSubStrY(text) / 2;
  return vert;
}

std::optional<engine::Vector3> CustomLabel::CharacterCentre(toolkit::UILabel* label, const std::string& text,
                                                             int index) {
  std::vector<engine::Vector3> verts;
  std::vector<int> indices;
  UpdateCharacterPosition(label, text, verts, indices);
  // Each entry in indices owns two opposite corners: slot 3 has verts 6 and 7. Corners (10, -20)
  // and (18, 0), with no pivot shift, give the centre (14, -10).
  const auto at = std::find(indices.begin(), indices.end(), index);
  if (at == indices.end()) return std::nullopt;
  const std::size_t k = static_cast<std::size_t>(at - indices.begin());
  const engine::Vector3 lo = FixVert(label, text, verts[2 * k], index);
  const engine::Vector3 hi = FixVert(label, text, verts[2 * k + 1], index);
  return (lo + hi) * 0.5f;
}

// A character that was not printed gives the origin, which cannot be told from a real centre
// there; CharacterCentre keeps the two apart.
engine::Vector3 CustomLabel::CalculateSinglePosition(toolkit::UILabel* label, const std::string& text, int index) {
  return CharacterCentre(label, text, index).value_or(engine::Vector3(0, 0, 0));
}

engine::Vector2 CustomLabel::CalculatePrintedSize(toolkit::UILabel* label, const std::string& text) {
  std::vector<engine::Vector3> verts;
  std::vector<int> indices;
  UpdateCharacterPosition(label, text, verts, indices);
  // Starting from 0 keeps the origin in the box: corners from x 5 to 50 give a width of 50, and no
  // corners give 0 by 0.
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const engine::Vector3& v : verts) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  return {maxX - minX, maxY - minY};
}

float CustomLabel::CalculateSubStrY(const std::string& text) { return GetTextSize(text).y; }

float CustomLabel::CalculateSubStrY(const std::string& text, int index) {
  const std::u32string chars = richtext::ToChars(text);
  // Counted in characters, not bytes, and clamped before the cast, as a negative index would turn
  // huge: for 5 characters, -2 gives 0 and 9 gives 5.
  const std::size_t n = std::min(chars.size(), static_cast<std::size_t>(std::max(0, index)));
  return GetTextSize(richtext::ToUtf8(std::u32string_view(chars).substr(0, n))).y;
}

// The lambdas choose between the two overloads of CalculateSubStrY, whose plain address would be
// ambiguous.
void ReflectCustomLabel() {
  using C = CustomLabel;
  engine::Reflect<CustomLabel>()
      .Static("Create", &C::Create)
      .Method("SetText", &C::SetText)
      .Method("SetLabel", &C::SetLabel)
      .Method("SetLabelByParseStr", &C::SetLabelByParseStr)
      .Method("GetTextSize", &C::GetTextSize)
      .Method("CalculateSinglePosition", &C::CalculateSinglePosition)
      .Method("CalculatePrintedSize", &C::CalculatePrintedSize)
      .Method("UpdateCharacterPosition", &C::UpdateCharacterPosition)
      .Method("FixVert", &C::FixVert)
      .Method("CalculateSubStrY", [](C& c, std::string text) { return c.CalculateSubStrY(text); })
      .Method("CalculateSubStrY", [](C& c, std::string text, int index) { return c.CalculateSubStrY(text, index); })
      .Field("Width", &C::Width, engine::LuaRead | engine::LuaWrite)
      .Field("Height", &C::Height, engine::LuaRead | engine::LuaWrite);
}
