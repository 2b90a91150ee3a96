#pragma once

#include <string>
#include <string_view>

#include "engine/text/Utf.h"

// The rich-text widgets count characters as the text printer does: by code point. These turn
// the UTF-8 texts the labels hold into code points and back.
namespace richtext {

inline std::u32string ToChars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(engine::DecodeUtf8(text, pos));
  return out;
}

inline std::string ToUtf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t ch : chars) engine::AppendUtf8(out, ch);
  return out;
}

// The characters as a number, as a standard integer parse reads them (blanks around, a sign);
// false when they are none.
bool ParseInt(std::u32string_view chars, int& out);

}  // namespace richtext

#include <functional>

#include "engine/core/Ref.h"

namespace toolkit {
class UISprite;
}

namespace richtext {

// Requests an atlas by resource path and sets it on the sprite when it arrives, if the loaded
// object carries one; `arrived` then runs. A missing resource manager or atlas leaves the
// sprite without one.
void LoadAtlas(const std::string& path, bool cache, engine::Ref<toolkit::UISprite> sprite,
               std::function<void()> arrived = nullptr);

}  // namespace richtext
