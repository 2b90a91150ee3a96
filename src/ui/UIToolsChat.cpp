// The chat and label text utilities of UITools: the label markup symbols (strip them, put them
// back), multi-language chat messages, the word hooks, measuring text, cutting a label's text
// with an ellipsis, the rich labels of the widgets and the name order of the toolkit's tables.
#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/font/CharacterInfo.h"
#include "engine/font/Font.h"
#include "engine/text/Compare.h"
#include "engine/text/Format.h"
#include "engine/text/NumberParse.h"
#include "engine/text/Utf.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UISpriteAnimation.h"
#include "ui/LanguageManager.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

namespace {

// What a markup symbol does; colours and their end survive StripSymbolExtentsExceptColor.
enum class SymbolKind { None, ColourEnd, Style, Alpha, Link, Colour };

// The defaults, kind None with length 0, stand for "no symbol here", which is what SymbolAt
// returns when no form matches.
struct Symbol {
  SymbolKind kind = SymbolKind::None;
  std::size_t length = 0;
};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Does no bounds check of its own: from + count must lie within t. SymbolAt tests the remaining
// length before each call.
bool HexRun(std::string_view t, std::size_t from, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k)
    if (!IsHex(t[from + k])) return false;
  return true;
}

// The symbol that starts at `pos` (a '['), trying the forms shortest first as the labels do; a
// longer form only where the text still has that many characters.
Symbol SymbolAt(std::string_view t, std::size_t pos) {
  // pos must be inside the text, or this subtraction wraps around. Both callers pass the index of
  // a '[' they have just seen, so left is at least 1.
  const std::size_t left = t.size() - pos;
  const std::string_view rest = t.substr(pos);
  if (left >= 3 && rest[2] == ']') {
    if (rest[1] == '-') return {SymbolKind::ColourEnd, 3};
    // strchr also matches the terminating zero of its list, so without the second test a zero byte
    // between the brackets would count as a style.
    if (std::strchr("biusc", rest[1]) && rest[1] != '\0') return {SymbolKind::Style, 3};
  }
  if (left >= 4 && rest[3] == ']') {
    if (rest[1] == '/' && rest[2] != '\0' && std::strchr("biusc", rest[2])) return {SymbolKind::Style, 4};
    // Two hex digits in brackets, as in "[7f]", are an alpha. The closing forms above can't be
    // taken for one, since '/' is no hex digit.
    if (HexRun(rest, 1, 2)) return {SymbolKind::Alpha, 4};
  }
  if (left >= 5 && (rest.starts_with("[sub]") || rest.starts_with("[sup]"))) return {SymbolKind::Style, 5};
  if (left >= 6 && (rest.starts_with("[/sub]") || rest.starts_with("[/sup]") || rest.starts_with("[/url]")))
    return {SymbolKind::Style, 6};
  // The length of a link depends on its content: "[url=abc]" has its ']' at index 8 and so length
  // 9. With no ']' at all the whole rest of the text belongs to the symbol, so stripping it drops
  // everything up to the end.
  if (left >= 5 && rest.starts_with("[url=")) {
    const std::size_t close = rest.find(']', 5);
    return {SymbolKind::Link, close == std::string_view::npos ? left : close + 1};
  }
  // Six digits make 8 characters with the brackets, eight digits make 10. The ']' is checked at
  // its exact place, so a run of seven digits is no symbol and stays as text.
  if (left >= 8 && rest[7] == ']' && HexRun(rest, 1, 6)) return {SymbolKind::Colour, 8};
  if (left >= 10 && rest[9] == ']' && HexRun(rest, 1, 8)) return {SymbolKind::Colour, 10};
  return {};
}

// One pass over the text: symbols that `removes` are dropped, everything else is copied in runs.
// Scanning on from the end of a removed symbol is scanning the same place again after removing it.
template <class Removes>
std::string Stripped(std::string_view text, Removes removes) {
  std::string out;
  // The result never grows beyond the input, so this one reservation is enough.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('[', pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open - pos));
    const Symbol s = SymbolAt(text, open);
    if (s.kind != SymbolKind::None && removes(s.kind)) {
      pos = open + s.length;
    } else {
      // Only the bracket is copied and the scan resumes right behind it, so a kept symbol passes
      // as ordinary text and a symbol starting one character later is still found. In "[[b]" the
      // first '[' starts nothing and is copied, then "[b]" is removed, which leaves "[".
      out += '[';
      pos = open + 1;
    }
  }
  return out;
}

bool AnySymbol(SymbolKind) { return true; }
// Alpha symbols count as removable here. "[ff0000][b]Hi[/b][-]" becomes "[ff0000]Hi[-]", while a
// "[7f]" in it would go.
bool NotColour(SymbolKind k) { return k != SymbolKind::ColourEnd && k != SymbolKind::Colour; }

// Gives at least one part, even for an empty text, so callers may read part 0 unchecked.
// Neighbouring or trailing separators give empty parts. The parts are views into the text and must
// not outlive it.
std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t cut = text.find(at, from);
    parts.push_back(text.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
    if (cut == std::string_view::npos) return parts;
    from = cut + 1;
  }
}

// The code points of a text as byte ranges.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> chars;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    // DecodeUtf8 moves pos past the code point it reads, and the loop relies on that to advance.
    engine::DecodeUtf8(text, pos);
    chars.push_back(text.substr(start, pos - start));
  }
  return chars;
}

// Measuring overwrites the label's text and leaves the measured piece in it, so the caller has to
// set the final text afterwards.
float PrintedWidth(toolkit::UILabel& label, std::string_view text) {
  label.set_text(std::string(text));
  return label.printedSize().x;
}

// Reduces a comparison result to -1, 0 or 1, which can be negated without overflow whatever size
// of number came in.
int32_t Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
int32_t LengthOrder(std::string_view a, std::string_view b) {
  const std::size_t la = engine::Utf16Length(a), lb = engine::Utf16Length(b);
  return la < lb ? -1 : la > lb ? 1 : 0;
}

}  // namespace

// ---- markup ----------------------------------------------------------------------------------

std::size_t UITools::MarkupSymbolLength(std::string_view text, std::size_t pos) {
  // Zero means that no symbol starts at pos, also when pos is past the end. A caller stepping
  // through a text by this length must move on by itself in that case.
  if (pos >= text.size() || text[pos] != '[') return 0;
  return SymbolAt(text, pos).length;
}

std::string UITools::StripSymbolExtents(std::string_view text) {
  try {
    // A failure gives an empty string rather than the unstripped text, so no markup gets through
    // that way.
    return Stripped(text, AnySymbol);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.StripSymbolExtents: ") + e.what());
    return {};
  }
}

std::string UITools::StripSymbolExtentsExceptColor(std::string_view text) {
  try {
    return Stripped(text, NotColour);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.StripSymbolExtentsExceptColor: ") + e.what());
    return {};
  }
}

std::string UITools::CombineChatContentWithExtent(std::string_view content, std::string_view extent) {
  // No symbols were removed: nothing to put back.
  if (extent.empty()) return std::string(content);
  try {
    // Positions count UTF-16 units, as the peers that record them count characters.
    std::u16string text = engine::Utf8ToUtf16(content);
    std::vector<std::string> skipped;
    bool applied = false;
    // Entries are separated by '&'. For the content "Hi" and the list "0^[b]&2^[/b]" the last
    // entry goes in first, giving "Hi[/b]", then "[b]Hi[/b]". Taken forwards, position 2 would
    // fall inside the "[b]" just inserted. Entries with the same position end up in their listed
    // order.
    const std::vector<std::string_view> entries = Split(extent, '&');
    // Backwards: each entry's position is in the text without the symbols before it.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      const std::vector<std::string_view> pieces = Split(*it, '^');
      int32_t at = 0;
      // A position equal to the length is valid and appends. An entry that fails here is only
      // noted, and the remaining ones are still applied.
      if (pieces.size() < 2 || !engine::TryParseInt32(pieces[0], at) || at < 0 ||
          static_cast<std::size_t>(at) > text.size()) {
        skipped.emplace_back(*it);
        continue;
      }
      text.insert(static_cast<std::size_t>(at), engine::Utf8ToUtf16(pieces[1]));
      applied = true;
    }
    if (!skipped.empty()) {
      std::string list;
      for (const std::string& s : skipped) list += (list.empty() ? "\"" : ", \"") + s + "\"";
      LogManager::LogError("UITools.CombineChatContentWithExtent: skipped " + list + " of the extent list \"" +
                           std::string(extent) + "\": an entry is a position within the text, '^' and a symbol");
    }
    // With nothing inserted the content is returned byte for byte instead of being converted to
    // UTF-16 and back.
    return applied ? engine::Utf16ToUtf8(text) : std::string(content);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.CombineChatContentWithExtent: ") + e.what());
    return std::string(content);
  }
}

// ---- messages --------------------------------------------------------------------------------

std::string UITools::ParseMulteChatLanguage(std::string_view value) {
  try {
    // The first piece is a text key and the others are its arguments. A value without a comma is a
    // plain lookup through GetString, while one with arguments uses GetNaTilString for the format.
    const std::vector<std::string_view> pieces = Split(value, ',');
    if (pieces.size() == 1) return GetString(pieces[0]);
    std::vector<engine::FormatArg> args;
    args.reserve(pieces.size() - 1);
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      const std::string_view p = pieces[k];
      // A leading '&' marks an argument that is itself a key: "k,5,&n" formats the text of "k"
      // with the literal "5" and the text of "n".
      args.emplace_back(p.starts_with('&') ? GetString(p.substr(1)) : std::string(p));
    }
    return engine::FormatStrict(GetNaTilString(pieces[0]), args);
  } catch (const std::exception& e) {
    LogManager::LogError("error key:" + std::string(value) + " " + e.what());
    return {};
  }
}

// ---- width and measuring ---------------------------------------------------------------------

int32_t UITools::GetCharacterWidth() { return LanguageManager::CurLanguage == "Chinese" ? 2 : 1; }

float UITools::CaluteCharactersSize(toolkit::UILabel* _label, std::string_view str) {
  // Unlike most functions here, this one throws to its caller when the label or its font is
  // missing.
  if (!_label) throw std::invalid_argument("UITools.CaluteCharactersSize: no label");
  engine::Font* font = _label->trueTypeFont();
  if (!font) throw std::invalid_argument("UITools.CaluteCharactersSize: the label's font is not a dynamic font");
  const int size = font->fontSize();
  // The characters are requested first, with the same size and style as the queries below, since a
  // dynamic font has metrics only for characters it has rasterised.
  font->RequestCharactersInTexture(str, size, engine::FontStyle::Normal);
  float sum = 0;
  engine::ForEachCodePoint(str, [&](char32_t ch) {
    engine::CharacterInfo info;
    // A character the font has no information for adds nothing to the width.
    if (font->GetCharacterInfo(ch, info, size, engine::FontStyle::Normal)) sum += static_cast<float>(info.advance);
  });
  // Advances are measured at the font's own size and scaled to the label's: a sum of 60 at size 20
  // gives 90 on a label of size 30.
  return sum / static_cast<float>(size) * static_cast<float>(_label->fontSize());
}

void UITools::SetChildEllipsisText(engine::GameObject* go, const std::string& sChildName, const std::string& str) {
  try {
    // An empty child name means the object itself. A missing object or label ends the call without
    // a log entry.
    if (!sChildName.empty()) go = Instance()->FindGameObject(go, sChildName);
    if (!go) return;
    auto* label = go->GetComponent<toolkit::UILabel>();
    if (!label) return;

    // Each character alone, as the label prints it, until the sum is wider than the label.
    const std::vector<std::string_view> chars = Characters(str);
    std::vector<float> widths;
    widths.reserve(chars.size());
    const float limit = static_cast<float>(label->width());
    float sum = 0;
    // k is the index of the first character that overflows; the initial value, one past the end,
    // means that the text fits.
    std::size_t k = chars.size();
    for (std::size_t i = 0; i < chars.size(); ++i) {
      // The width is stored before the overflow test, so widths[k] exists when the loop breaks.
      widths.push_back(PrintedWidth(*label, chars[i]));
      sum += widths.back();
      if (sum > limit) {
        k = i;
        break;
      }
    }
    // Room for "..." is made by giving up characters from the overflowing one back; a text
    // that would keep fewer than two characters is shown whole.
    if (k < chars.size() && k >= 2) {
      const float dot = PrintedWidth(*label, ".");
      std::size_t p = k;
      float w = widths[k];
      // w is the width given up so far and p the number of characters kept. With characters 10
      // wide, a dot of 4 and a label of 45, the fifth overflows, so k is 4. Its 10 is less than
      // 12, so p drops to 3 and w rises to 20, and three characters plus "..." are shown.
      while (p >= 2) {
        if (w >= 3 * dot) {
          // The characters are views into str, so the end of the last kept one gives a byte count
          // that never splits a code point.
          const std::size_t bytes = static_cast<std::size_t>(chars[p - 1].data() + chars[p - 1].size() - str.data());
          label->set_text(str.substr(0, bytes) + "...");
          return;
        }
        --p;
        w += widths[p];
      }
    }
    // Needed even when the text fits, because measuring has left a single character in the label.
    label->set_text(str);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.SetChildEllipsisText: ") + e.what());
  }
}

// ---- rich labels -----------------------------------------------------------------------------

void UITools::FillMulteLabel(engine::GameObject* obj, const std::string& text) {
  try {
    // Thrown only to reach the handler below, so a missing object is logged like any other failure
    // and the caller carries on.
    if (!obj) throw std::invalid_argument("no object");
    UiPorts::RichLabels().FillMulteLabelText(*obj, text);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.FillMulteLabel: ") + e.what());
  }
}

void UITools::FillEmotionLabel(engine::GameObject* obj, const std::string& text, toolkit::UISprite* spriteBg,
                               bool rightLabel, bool mainShow) {
  try {
    if (!obj) throw std::invalid_argument("no object");
    UiPorts::RichLabels().FillEmotionLabelText(*obj, text, spriteBg, rightLabel, mainShow);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.FillEmotionLabel: ") + e.what());
  }
}

void UITools::InitSpriteAnimation(toolkit::UISpriteAnimation* sa, int32_t id) {
  std::optional<UIExpressionRow> row = UiPorts::Expressions().GetTab(id);
  // An id without a row, or a null animation, changes nothing. There is no handler here, so an
  // exception from the lookup reaches the caller.
  if (!row || !sa) return;
  sa->set_namePrefix(row->SpriteName);
  sa->RebuildSpriteListFrameIndex(row->FrameIndex);
}

// ---- name sorting ----------------------------------------------------------------------------

int32_t UITools::CompareByZelmoName(std::string_view str1, std::string_view str2) {
  // Shorter names come first and the culture's order decides only between equal lengths: "Zed"
  // precedes "Adam".
  if (const int32_t byLength = LengthOrder(str1, str2)) return byLength;
  return Sign(engine::CompareCulture(str1, str2));
}

int32_t UITools::CompareByZelmoNameInvers(std::string_view a, std::string_view b) {
  if (const int32_t byLength = LengthOrder(a, b)) return -byLength;
  return -Sign(engine::CompareCulture(a, b));
}

std::vector<std::string>& UITools::SortStrListByName(std::vector<std::string>& sortedList, bool invers) {
  if (sortedList.empty()) return sortedList;
  auto compare = invers ? &CompareByZelmoNameInvers : &CompareByZelmoName;
  // Sorts in place and returns the same list. Names that compare as 0 keep their relative order in
  // both directions, so for them the inverted sort is not a mirror image of the normal one.
  std::stable_sort(sortedList.begin(), sortedList.end(),
                   [compare](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
  return sortedList;
}

// Makes the utilities callable by name from scripts. The instance parameter goes unused because
// the functions are static, and the lambdas take strings by value, so views passed on stay valid
// during the call.
void RegisterChatTools() {
  using T = UITools;
  using engine::Variant;
  // A nil text gives nil; lists cross as copies, so the scripts read the sorted list returned.
  auto nilOr = [](const Variant& text, std::string (*f)(std::string_view)) {
    if (text.IsNil()) return Variant();
    return Variant(f(engine::FromVariantArg<std::string>(text)));
  };
  engine::Reflect<UITools>()
      .Method("StripSymbolExtents", [nilOr](T&, Variant text) { return nilOr(text, &T::StripSymbolExtents); })
      .Method("StripSymbolExtentsExceptColor",
              [nilOr](T&, Variant text) { return nilOr(text, &T::StripSymbolExtentsExceptColor); })
      .Method("CombineChatContentWithExtent",
              [](T&, std::string content, std::string extent) { return T::CombineChatContentWithExtent(content, extent); })
      .Method("ParseMulteChatLanguage", [](T&, std::string value) { return T::ParseMulteChatLanguage(value); })
      .Method("ParseBadWord", [](T&, std::string content) { return T::ParseBadWord(content); })
      .Method("CheckName", [](T&, std::string content) { return T::CheckName(content); })
      .Method("HasBadWord", [](T&, std::string content) { return T::HasBadWord(content); })
      .Method("MaskMultiLanguage", [](T&) { return T::MaskMultiLanguage(); })
      .Method("GetCharacterWidth", [](T&) { return T::GetCharacterWidth(); })
      .Method("CaluteCharactersSize",
              [](T&, toolkit::UILabel* label, std::string str) { return T::CaluteCharactersSize(label, str); })
      .Method("SetChildEllipsisText", [](T&, engine::GameObject* go, std::string child, std::string str) {
        T::SetChildEllipsisText(go, child, str);
      })
      .Method("FillMulteLabel", [](T&, engine::GameObject* obj, std::string text) { T::FillMulteLabel(obj, text); })
      .Method("FillEmotionLabel",
              [](T&, engine::GameObject* obj, std::string text, toolkit::UISprite* bg, bool right, bool main) {
                T::FillEmotionLabel(obj, text, bg, right, main);
              })
      .Method("InitSpriteAnimation",
              [](T&, toolkit::UISpriteAnimation* sa, int32_t id) { T::InitSpriteAnimation(sa, id); })
      .Method("CompareByZelmoName", [](T&, std::string a, std::string b) { return T::CompareByZelmoName(a, b); })
      .Method("CompareByZelmoNameInvers",
              [](T&, std::string a, std::string b) { return T::CompareByZelmoNameInvers(a, b); })
      .Method("SortStrListByName", [](T&, Variant list, bool invers) {
        // Nil is answered with nil, as for the strip methods, before the conversion to a string
        // list is tried.
        if (list.IsNil()) return Variant();
        std::vector<std::string> names = engine::FromVariantArg<std::vector<std::string>>(list);
        T::SortStrListByName(names, invers);
        return engine::ToVariantResult(names);
      });
}
