#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/font/Font.h"
#include "engine/font/FontStyle.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UIFont.h"
#include "toolkit/UIWidget.h"

namespace engine {
class Font;
}

namespace toolkit {

class UIFont;

// A text widget: its text is wrapped to its rectangle (markup kept) into `processedText` and
// printed as glyph quads.
class UILabel : public UIWidget {
  MM_OBJECT(UILabel, UIWidget)
 public:
  enum class Overflow { ShrinkContent = 0, ClampContent = 1, ResizeFreely = 2, ResizeHeight = 3 };
  enum class Effect { None = 0, Shadow = 1, Outline = 2, Outline8 = 3 };
  using Alignment = TextPrinter::Alignment;

  UILabel() = default;

  const std::string& text() const { return text_; }
  // Passes the language lookup (a key shows its row, "{0}" shows "%s") unless the label takes
  // typed input.
  void set_text(const std::string& value);
  // Shows the text exactly as given, as typed input does: for text from outside the game's
  // tables (player and guild names, chat, mail), which must never be read as a language key.
  void SetRawText(const std::string& value);
  const std::string& processedText();
  engine::Vector2 printedSize();

  engine::Font* trueTypeFont() const { return trueTypeFont_.get(); }
  void set_trueTypeFont(engine::Font* f);
  UIFont* bitmapFont() const { return bitmapFont_.get(); }
  void set_bitmapFont(UIFont* f);
  int fontSize() const { return fontSize_; }
  void set_fontSize(int s);
  engine::FontStyle fontStyle() const { return fontStyle_; }
  void set_fontStyle(engine::FontStyle s);
  Alignment alignment() const { return alignment_; }
  void set_alignment(Alignment a);
  Overflow overflowMethod() const { return overflow_; }
  void set_overflowMethod(Overflow o);
  int maxLineCount() const { return maxLineCount_; }
  void set_maxLineCount(int n);
  bool multiLine() const { return maxLineCount_ != 1; }
  void set_multiLine(bool v) { set_maxLineCount(v ? 0 : 1); }
  bool supportEncoding() const { return encoding_; }
  void set_supportEncoding(bool v);
  TextPrinter::SymbolStyle symbolStyle = TextPrinter::SymbolStyle::Normal;
  Effect effectStyle() const { return effect_; }
  void set_effectStyle(Effect e);
  engine::Color effectColor() const { return effectColor_; }
  void set_effectColor(const engine::Color& c);
  engine::Vector2 effectDistance() const { return effectDistance_; }
  void set_effectDistance(const engine::Vector2& d);
  int spacingX() const { return spacingX_; }
  void set_spacingX(int v);
  int spacingY() const { return spacingY_; }
  void set_spacingY(int v);
  bool useFloatSpacing() const { return useFloatSpacing_; }
  void set_useFloatSpacing(bool v);
  float floatSpacingX() const { return floatSpacingX_; }
  void set_floatSpacingX(float v);
  float floatSpacingY() const { return floatSpacingY_; }
  void set_floatSpacingY(float v);
  bool applyGradient() const { return gradient_; }
  void set_applyGradient(bool v);
  engine::Color gradientTop() const { return gradientTop_; }
  void set_gradientTop(const engine::Color& c);
  engine::Color gradientBottom() const { return gradientBottom_; }
  void set_gradientBottom(const engine::Color& c);

  engine::Material* material() const override;
  engine::Texture* mainTexture() const override;

  // Wraps `text` at the label's settings; false when it does not fit the rectangle.
  bool Wrap(const std::string& text, std::string& final);
  bool Wrap(const std::string& text, std::string& final, int height);
  void ProcessText();
  void UpdatePrinterSettings();
  // Index of the character at a point in the label's space, -1 for none.
  int GetCharacterIndexAtPosition(engine::Vector3 localPos);
  void MakePixelPerfect() override;

  // Members the system adds: the language key, flags scripts store, typed input, the deferred
  // collider resize and the per-character fade-in arrays.
  bool IsInitDic = false;
  std::string DicKey;
  bool isConfigStyle = false;
  bool isDeepBg = false;
  bool noWrap = false;
  bool isInput = false;
  bool isInitText = false;
  bool mResizeBoxCollider = false;
  std::vector<uint8_t> mTweenAlpha;
  std::vector<int16_t> mTweenAlphaValue;
  float mTweenAdd = 1;
  float mTweenFinishTime = 0;
  float mTweenStartTm = 0;
  void SetDicKey(const std::string& key) { DicKey = key; }
  const std::string& GetDicKey() const { return DicKey; }
  void ResizeBoxColliderNextFrame() { mResizeBoxCollider = true; }
  void Enabled() { set_enabled(true); }
  // Fills the label from a language key through the UI facade's label-style fill.
  void SetTextByKeyWord(const std::string& keyWord) { SetTextByKeyWord(keyWord, "", ""); }
  void SetTextByKeyWord(const std::string& keyWord, const std::string& appendStr) {
    SetTextByKeyWord(keyWord, appendStr, "");
  }
  void SetTextByKeyWord(const std::string& keyWord, const std::string& appendStr, const std::string& rgbStr);
  // Runs the label's initialisation step now instead of waiting for its enable.
  void ForceInit();
  // Fades the characters in one after another: each takes chTime seconds, their starts spread
  // over tTime seconds, the first fDelayTime seconds from now (game time).
  void TweenShow(float chTime, float tTime, float fDelayTime);

  void OnFill(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs,
              std::vector<engine::Color>& cols) override;
  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;

 protected:
  void OnInit() override;

 private:
  void Invalidate();
  // The assignment after the lookup.
  void AssignText(std::string value);
  // With IsInitDic: fills the label from DicKey when it is enabled.
  void FillFromDicKey();
  void StepTween();
  void EnsureProcessed();
  void ProcessTextNow();
  Alignment PivotAlignment() const;
  void ApplyEffect(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs,
                   std::vector<engine::Color>& cols, std::size_t start, std::size_t end, float dx, float dy);

  std::string text_;
  std::string processedText_;
  engine::Vector2 printedSize_{0, 0};
  bool shouldBeProcessed_ = true;
  engine::Ref<engine::Font> trueTypeFont_;
  engine::Ref<UIFont> bitmapFont_;
  int fontSize_ = 16;
  float fontScale_ = 1;
  engine::FontStyle fontStyle_ = engine::FontStyle::Normal;
  Alignment alignment_ = Alignment::Automatic;
  Overflow overflow_ = Overflow::ShrinkContent;
  int maxLineCount_ = 0;
  bool encoding_ = true;
  Effect effect_ = Effect::None;
  engine::Color effectColor_ = engine::Color::black();
  engine::Vector2 effectDistance_{1, 1};
  int spacingX_ = 0, spacingY_ = 0;
  bool useFloatSpacing_ = false;
  float floatSpacingX_ = 0, floatSpacingY_ = 0;
  bool gradient_ = false;
  engine::Color gradientTop_ = engine::Color::white();
  engine::Color gradientBottom_{0.7f, 0.7f, 0.7f, 1};
};

}  // namespace toolkit
