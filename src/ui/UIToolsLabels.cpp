// The label members of UITools: labels filled from text keys (text, arguments, time tags,
// colour code) and the label styles their rows name.

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/font/Font.h"
#include "engine/text/Format.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/UIFont.h"
#include "toolkit/UILabel.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"

namespace {

using engine::Variant;
using engine::VariantArray;
using toolkit::UILabel;

// No separator is put between the pieces, so an append string "3,5" that was split but not
// formatted in comes out as "35".
std::string Joined(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& p : pieces) out += p;
  return out;
}

// A failure raised here passes through ComposeText to the catch in FillLabelStyle, so the label
// keeps its earlier text.
std::string FormatPieces(std::string_view text, const std::vector<std::string>& pieces) {
  std::vector<engine::FormatArg> args(pieces.begin(), pieces.end());
  return engine::FormatStrict(text, args);
}

// The row's text with the pieces of `appendStr`: with a style they are formatted in whenever
// the text holds "{0}" (a missing piece fails); without one only when their number matches the
// number of '{', and appended otherwise.
std::string ComposeText(const LanguageTab& row, const std::string& appendStr) {
  // Only "{0}" is looked for: a text holding just "{1}" counts as having no placeholder.
  const bool placeholder = row.Text.find("{0}") != std::string::npos;
  if (row.ConfigStyle != 0) {
    // With nothing to insert the text is not formatted, so a "{0}" in it stays visible.
    if (appendStr.empty()) return row.Text;
    const std::vector<std::string> pieces = engine::Split(appendStr, ',');
    return placeholder ? FormatPieces(row.Text, pieces) : row.Text + Joined(pieces);
  }
  // The append string is not split here and keeps its commas: "3,5" after "Lv" gives "Lv3,5",
  // while the styled branch above gives "Lv35".
  if (!placeholder) return row.Text + appendStr;
  const std::vector<std::string> pieces = engine::Split(appendStr, ',');
  // Every '{' counts, repeated ones too. "{0}/{1}" with "3,5" has two of each and gives "3/5";
  // with "3" alone the counts differ and the result is "{0}/{1}3". "{0}{0}" would need two pieces.
  const auto braces = static_cast<std::size_t>(std::count(row.Text.begin(), row.Text.end(), '{'));
  return pieces.size() == braces ? FormatPieces(row.Text, pieces) : row.Text + Joined(pieces);
}

// Turns a missing table into an exception. FillLabelStyle and SetChildText call it inside their
// try blocks, so using a label before the table exists ends in a log line and not in a null
// access.
const LanguageConfig& RequireLanguageTable() {
  const LanguageConfig* table = LanguageConfig::Instance.get();
  if (!table) throw std::runtime_error("the language table does not exist yet");
  return *table;
}

// The font a style names arrives as a dynamic font or as a template carrying a bitmap font.
void TakeFont(const engine::Ref<UILabel>& target, engine::Object* asset) {
  // The load can finish after the request has returned, so the label is read from the Ref only
  // now. A null label or a null asset ends the work with the old font in place.
  UILabel* label = target.get();
  if (!label || !asset) return;
  if (auto* font = dynamic_cast<engine::Font*>(asset)) {
    label->set_trueTypeFont(font);
    return;
  }
  // An asset that is neither a font nor an object carrying a UIFont changes nothing.
  if (auto* go = dynamic_cast<engine::GameObject*>(asset))
    if (auto* bitmap = go->GetComponent<toolkit::UIFont>()) label->set_bitmapFont(bitmap);
}

// An empty path means the style names no font. A missing resource manager is logged and not
// raised, so ApplyStyle still goes on to set effect, spacing, colour and size.
void RequestFont(UILabel& label, const std::string& path) {
  if (path.empty()) return;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    LogManager::LogError("UITools.SetLabelStyle: no resource manager to load the font " + path);
    return;
  }
  // The callback captures this Ref and not the reference parameter, which could dangle if the
  // callback ran after the label was destroyed.
  engine::Ref<UILabel> target(&label);
  rm->Load(path, true, Variant(),
           AsyncLoadCallBack([target](Variant, engine::Object* asset) { TakeFont(target, asset); }));
}

// The steps run in order and are not undone: if the spacing check throws, the font request and the
// effect stand, but gradient, font style and size are not set. SetLabelStyle catches and logs the
// exception.
void ApplyStyle(UILabel& label, const LabelStyleRow& row) {
  RequestFont(label, row.FontPath);
  using Effect = LabelStyleRow::FontEffect;
  // Other effect types leave the label's present effect, distance and colour as they are.
  if (row.effectType == Effect::Outline || row.effectType == Effect::Shadow) {
    label.set_effectStyle(row.effectType == Effect::Outline ? UILabel::Effect::Outline8 : UILabel::Effect::Shadow);
    label.set_effectDistance(row.fontEffectInfo.offset);
    label.set_effectColor(row.fontEffectInfo.color);
  }
  if (row.bFontSpace) {
    // Checked before the two elements are read, since indexing a shorter vector is undefined
    // behaviour.
    if (row.FontSpacing.size() < 2)
      throw std::runtime_error("label style " + std::to_string(row.Id) + " has fewer than two spacing values");
    const float x = row.FontSpacing[0], y = row.FontSpacing[1];
    label.set_useFloatSpacing(true);
    // The integer spacing drops the fraction toward zero while the float spacing keeps it: 1.5 is
    // stored as 1 here and as 1.5 below.
    label.set_spacingX(static_cast<int>(x));
    label.set_spacingY(static_cast<int>(y));
    label.set_floatSpacingX(x);
    label.set_floatSpacingY(y);
  }
  // Without a gradient the top colour serves as the plain label colour, but only when its alpha is
  // above zero. A row with zero alpha therefore keeps the colour the label already has.
  if (row.bGradient) {
    label.set_applyGradient(true);
    label.set_gradientTop(row.gradientTop);
    label.set_gradientBottom(row.gradientBottom);
  } else if (row.gradientTop.a > 0) {
    label.set_color(row.gradientTop);
  }
  // The cast checks nothing, so the row must hold a valid FontStyle number.
  label.set_fontStyle(static_cast<engine::FontStyle>(row.u3dStyle));
  label.set_fontSize(row.FontSize);
}

// The row's text, formatted with the localised arguments when there are any; without a row the
// key itself is the format (no array gives one empty argument), or the key as it stands when it
// cannot be formatted.
std::string ChildText(const LanguageTab* row, const std::string& sKey, const VariantArray* args) {
  // Without arguments the row's text is returned unformatted, placeholders included. A formatting
  // failure here is not caught but goes up to SetChildText, unlike the key fallback below.
  if (row) return args ? UITools::FormatStringForMail(row->Text, *args) : row->Text;
  try {
    return UITools::FormatStringForMail(sKey, args ? *args : VariantArray{Variant(std::string())});
  } catch (const std::exception&) {
    return sKey;
  }
}

// The label-style fill the toolkit's labels reach through their port.
// What the toolkit's labels ask of the facade and the language table. Without a facade, texts
// show as assigned and siblings are not re-anchored (both go through it).
class LabelTextPort : public toolkit::ILabelText {
 public:
  std::string LookupText(const std::string& text) override {
    return UITools::Current() ? UITools::GetString(text) : text;
  }
  // A missing language table is caught and logged inside FillLabelStyle, so it does not raise into
  // the toolkit.
  void FillLabelStyle(UILabel& label, const std::string& keyWord, const std::string& appendStr,
                      const std::string& rgbStr) override {
    UITools::FillLabelStyle(&label, keyWord, appendStr, rgbStr);
  }
  void UpdateChildsAnchors(UILabel& label) override {
    if (UITools::Current()) UITools::UpdateChildsAnchors(label.transform());
  }
  bool LanguageLoaded() override { return LanguageConfig::Instance.get() != nullptr; }
  // False means either no table or no such row; LanguageLoaded tells the two cases apart.
  bool HasLanguageRow(const std::string& key) override {
    const LanguageConfig* table = LanguageConfig::Instance.get();
    return table && table->GetTab(key) != nullptr;
  }
};

}  // namespace

// Accepts a label or a scene object and tries the nearest source first: the object's own label,
// then the children in order. Each child's whole subtree is searched before the next child, so a
// deep label under the first child wins over a direct one on the second. Null means nothing was
// found.
UILabel* UITools::LabelOf(engine::Object* obj) {
  if (!obj) return nullptr;
  if (auto* label = dynamic_cast<UILabel*>(obj)) return label;
  auto* go = dynamic_cast<engine::GameObject*>(obj);
  if (!go) return nullptr;
  if (auto* own = go->GetComponent<UILabel>()) return own;
  for (engine::Transform* child : go->transform()->children())
    if (auto* label = child->gameObject()->GetComponentInChildren<UILabel>()) return label;
  return nullptr;
}

// Wraps the text in a colour tag and its closing tag: "ff0000" and "Hi" give "[ff0000]Hi[-]". The
// colour string is not checked.
std::string UITools::MakeEncodeColorString(std::string_view rgbStr, std::string_view str) {
  std::string out;
  // The 5 covers the two brackets around the colour and the three characters of "[-]".
  out.reserve(rgbStr.size() + str.size() + 5);
  out += '[';
  out += rgbStr;
  out += ']';
  out += str;
  out += "[-]";
  return out;
}

// The FillLabel overloads all end here. Exceptions are logged and not passed on, so one bad key
// does not stop a caller that fills several labels.
void UITools::FillLabelStyle(UILabel* label, const std::string& keyWord, const std::string& appendStr,
                             const std::string& rgbStr) {
  if (!label) return;
  try {
    // The shared pointer keeps the row alive until the text has been composed.
    std::shared_ptr<LanguageTab> row = RequireLanguageTable().GetTab(keyWord);
    if (!row) {
      // An unknown key is shown as it stands with the append string behind it; style, time tags
      // and colour code are skipped.
      label->set_text(keyWord + appendStr);
      return;
    }
    // SetLabelStyle logs its own failures, so a broken style does not stop the text. If composing
    // the text then fails, the new style stays with the old text.
    if (row->ConfigStyle != 0) SetLabelStyle(label, row->ConfigStyle);
    // Time tags are replaced after composing, so tags brought in by the append string are
    // converted too. The colour code is added last and encloses the finished text.
    std::string text = ReplaceTimeWithUtc(ComposeText(*row, appendStr));
    label->set_text(rgbStr.empty() ? text : MakeEncodeColorString(rgbStr, text));
  } catch (const std::exception& e) {
    LogManager::LogError("UITools.FillLabelStyle: \"" + keyWord + "\": " + e.what());
  }
}

void UITools::FillLabel(engine::Object* labelObj, const std::string& keyWord) { FillLabel(labelObj, keyWord, ""); }

// An object without a label is passed over silently, whereas the four-argument overload logs a
// warning.
void UITools::FillLabel(engine::Object* labelObj, const std::string& keyWord, const std::string& appendStr) {
  try {
    if (UILabel* label = LabelOf(labelObj)) FillLabelStyle(label, keyWord, appendStr, "");
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.FillLabel: ") + e.what());
  }
}

void UITools::FillLabel(engine::GameObject* obj, const std::string& keyWord, const std::string& appendStr,
                        const std::string& rgbStr) {
  if (!obj) return;
  try {
    UILabel* label = LabelOf(obj);
    if (!label) {
      LogManager::LogWarning("no find  label/child Label in " + obj->name());
      return;
    }
    FillLabelStyle(label, keyWord, appendStr, rgbStr);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.FillLabel: ") + e.what());
  }
}

// The pointer's static type picks the overload: with a GameObject pointer the second string is a
// child name and the third the key, with an Object pointer they are key and append string.
void UITools::FillLabel(engine::GameObject* parent, const std::string& sChildName, const std::string& keyWord) {
  if (!parent) return;
  try {
    engine::GameObject* child = Instance()->FindGameObject(parent, sChildName);
    if (!child) {
      LogManager::LogWarning("no child in " + parent->name());
      return;
    }
    // Only the child's own label counts here; LabelOf's search through descendants is not used.
    if (auto* label = child->GetComponent<UILabel>()) FillLabelStyle(label, keyWord, "", "");
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.FillLabel: ") + e.what());
  }
}

void UITools::SetChildText(engine::GameObject* go, const std::string& sChildName, const std::string& sKey) {
  SetChildText(go, sChildName, sKey, nullptr);
}

// The number becomes its decimal text before the lookup, so 1024 finds the row keyed "1024".
void UITools::SetChildText(engine::GameObject* go, const std::string& sChildName, int32_t sKey) {
  SetChildText(go, sChildName, std::to_string(sKey), nullptr);
}

// Null `args` means no arguments and leaves a row's text unformatted; an empty array still sends
// it through the formatter.
void UITools::SetChildText(engine::GameObject* go, const std::string& sChildName, const std::string& sKey,
                           const std::vector<engine::Variant>* args) {
  try {
    // An empty child name means the object itself.
    engine::GameObject* target = sChildName.empty() ? go : Instance()->FindGameObject(go, sChildName);
    if (!target) return;
    auto* label = target->GetComponent<UILabel>();
    if (!label) return;
    std::shared_ptr<LanguageTab> row = RequireLanguageTable().GetTab(sKey);
    // No test for style 0 is needed, as SetLabelStyle returns at once for it.
    if (row) SetLabelStyle(label, row->ConfigStyle);
    label->set_text(ChildText(row.get(), sKey, args));
  } catch (const std::exception& e) {
    LogManager::LogError(std::string(e.what()) + "   " + sChildName + "  " + sKey);
  }
}

// Style 0 means no style. An id without a row also leaves the label untouched, and failures are
// logged here so that callers can go on to set the text.
void UITools::SetLabelStyle(engine::Object* labelObj, int32_t fontStyle) {
  if (fontStyle == 0) return;
  try {
    UILabel* label = LabelOf(labelObj);
    if (!label) return;
    std::shared_ptr<const LabelStyleRow> row = UiPorts::FontStyles().GetTab(fontStyle);
    if (!row) return;
    ApplyStyle(*label, *row);
  } catch (const std::exception& e) {
    LogManager::LogError("UITools.SetLabelStyle: " + std::string(e.what()));
  }
}

// The toolkit receives a plain pointer to the object held by the engine's services, so that object
// must outlive the toolkit's use of it.
void InstallLabelTextPort(engine::Engine& engine) {
  toolkit::ToolkitPorts::SetLabelText(&engine.services.Get<LabelTextPort>());
}

namespace {

// A key the script passes as a number uses its decimal text.
std::string KeyText(const Variant& key) {
  if (key.kind() == engine::VariantKind::String) return *key.As<std::string>();
  // Nil becomes an empty key, not "0".
  if (key.IsNil()) return {};
  return std::to_string(key.ToInt32());
}

}  // namespace

// One name is registered several times with different parameters, matching the C++ overloads. The
// members are static, so the instance parameter goes unused.
void RegisterLabelTools() {
  using T = UITools;
  using Go = engine::GameObject;
  engine::Reflect<UITools>()
      .Method("FillLabelStyle",
              [](T&, UILabel* label, std::string key, std::string append, std::string rgb) {
                T::FillLabelStyle(label, key, append, rgb);
              })
      .Method("FillLabel", [](T&, engine::Object* obj, std::string key) { T::FillLabel(obj, key); })
      // Three arguments: the child-name form for a scene object, the append form otherwise.
      .Method("FillLabel",
              [](T&, engine::Object* obj, std::string second, std::string third) {
                // The script's argument is typed as a plain object, so the cast finds its real
                // class at run time. For a scene object, "title" and "key" mean child and key; for
                // a label they mean key and append string.
                if (auto* go = dynamic_cast<Go*>(obj))
                  T::FillLabel(go, second, third);
                else
                  T::FillLabel(obj, second, third);
              })
      .Method("FillLabel",
              [](T&, Go* obj, std::string key, std::string append, std::string rgb) {
                T::FillLabel(obj, key, append, rgb);
              })
      .Method("SetChildText",
              [](T&, Go* go, std::string child, Variant key) { T::SetChildText(go, child, KeyText(key), nullptr); })
      .Method("SetChildText",
              [](T&, Go* go, std::string child, Variant key, Variant args) {
                // The local optional owns the list while its address is passed on, so the pointer
                // is valid only for this call. No list gives null, hence unformatted row text.
                std::optional<VariantArray> list = UiScriptArguments(args);
                T::SetChildText(go, child, KeyText(key), list ? &*list : nullptr);
              })
      .Method("SetLabelStyle", [](T&, engine::Object* obj, int32_t style) { T::SetLabelStyle(obj, style); })
      .Method("MakeEncodeColorString",
              [](T&, std::string rgb, std::string str) { return T::MakeEncodeColorString(rgb, str); });
}
