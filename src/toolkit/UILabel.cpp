/*
 * Turns a label's text into glyph quads in two stages. Setters store a value and call
 * Invalidate(), which raises shouldBeProcessed_; ProcessTextNow() later wraps text_ into
 * processedText_, measures it and, in the resizing modes, sets the widget's size. OnFill() prints
 * processedText_, moves the vertices into the widget's rectangle and adds shadow or outline
 * copies. TextPrinter::settings is shared by all labels, so UpdatePrinterSettings() has to run
 * before printer calls that depend on this label's values. The language lookup and the character
 * fade-in feed the same path.
 */
#include "toolkit/UILabel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/font/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/core/Time.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/UIFont.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRegistry.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// A rebuilt font texture moves every glyph: labels on that font refill their quads.
void OnFontRebuilt(engine::Font* font) {
  // Without a current engine there is no object store to search. MarkAsChanged() is enough here,
  // not Invalidate(): the wrapped text and its size stay as they are and only the quads are filled
  // again.
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  e->store.ForEach([font](engine::Object* o) {
    if (auto* l = dynamic_cast<UILabel*>(o); l && !l->destroyMarked() && l->trueTypeFont() == font) l->MarkAsChanged();
  });
}

// The font event belongs to the engine run; the registry remembers that it listens.
void ListenForFontRebuilds() {
  // Reached from each label's OnInit(), so the flag in the registry keeps the handler to one
  // subscription. Without it every new label would add another full walk over the object store to
  // each font rebuild.
  UIRegistry& r = UIRegistry::Get();
  if (r.listensToFonts) return;
  r.listensToFonts = true;
  engine::Font::textureRebuilt() += engine::Delegate<void(engine::Font*)>(&OnFontRebuilt);
}

}  // namespace

void UILabel::OnInit() { ListenForFontRebuilds(); }

// Raises the flag that EnsureProcessed() tests and asks for new geometry, so several setter calls
// in a row cost one wrap at the next read or fill. The resizing modes are the exception: they wrap
// at once, because callers may read the widget's size straight after the change. Without a font
// there is nothing to measure and the wrap stays pending.
void UILabel::Invalidate() {
  shouldBeProcessed_ = true;
  MarkAsChanged();
  // A label that sizes itself shows its new size at once.
  if ((overflow_ == Overflow::ResizeFreely || overflow_ == Overflow::ResizeHeight) &&
      (trueTypeFont_.get() || bitmapFont_.get()))
    ProcessTextNow();
}

// Generates setters that do nothing when the value is unchanged, so assigning the same value each
// frame costs no wrap. A new property that affects wrapping or printing must go through
// Invalidate() in the same way, or the label keeps showing its old processedText_.
#define MM_LABEL_SETTER(name, field, type) \
  void UILabel::name(type v) {             \
    if (field == v) return;                \
    field = v;                             \
    Invalidate();                          \
  }
MM_LABEL_SETTER(set_fontSize, fontSize_, int)
MM_LABEL_SETTER(set_fontStyle, fontStyle_, engine::FontStyle)
MM_LABEL_SETTER(set_alignment, alignment_, Alignment)
MM_LABEL_SETTER(set_overflowMethod, overflow_, Overflow)
MM_LABEL_SETTER(set_maxLineCount, maxLineCount_, int)
MM_LABEL_SETTER(set_supportEncoding, encoding_, bool)
MM_LABEL_SETTER(set_effectStyle, effect_, Effect)
MM_LABEL_SETTER(set_effectColor, effectColor_, const Color&)
MM_LABEL_SETTER(set_effectDistance, effectDistance_, const Vector2&)
MM_LABEL_SETTER(set_spacingX, spacingX_, int)
MM_LABEL_SETTER(set_spacingY, spacingY_, int)
MM_LABEL_SETTER(set_useFloatSpacing, useFloatSpacing_, bool)
MM_LABEL_SETTER(set_floatSpacingX, floatSpacingX_, float)
MM_LABEL_SETTER(set_floatSpacingY, floatSpacingY_, float)
MM_LABEL_SETTER(set_applyGradient, gradient_, bool)
MM_LABEL_SETTER(set_gradientTop, gradientTop_, const Color&)
MM_LABEL_SETTER(set_gradientBottom, gradientBottom_, const Color&)
#undef MM_LABEL_SETTER

void UILabel::set_text(const std::string& value) {
  // Typed input skips the lookup, since what a player types could happen to equal a language key
  // and would then be replaced by that key's row.
  AssignText(isInput ? value : ToolkitPorts::LabelText().LookupText(value));
}

void UILabel::SetRawText(const std::string& value) { AssignText(value); }

// Both text setters end here, after any lookup. Equal text leaves the wrap and isInitText
// untouched and only refreshes anchored children.
void UILabel::AssignText(std::string v) {
  if (v == text_) {
    if (isAnchored()) ToolkitPorts::LabelText().UpdateChildsAnchors(*this);
    return;
  }
  if (v.empty()) {
    // The new value differs from text_, so this branch means that shown text is being removed.
    // Children anchored to the label are not updated in this case.
    text_.clear();
    Invalidate();
  } else {
    text_ = std::move(v);
    Invalidate();
    if (isAnchored()) ToolkitPorts::LabelText().UpdateChildsAnchors(*this);
  }
  if (autoResizeBoxCollider) {
    // The collider takes its size from the widget, and in the resizing modes the widget gets its
    // size from the wrap, so the wrap must come first.
    EnsureProcessed();
    ResizeCollider();
  }
  // Tells FillFromDicKey() that text was already given, so that a later enable does not overwrite
  // it with the DicKey row.
  isInitText = true;
}

// A label holds at most one kind of font: setting one drops the other, while setting null leaves
// the other alone. The font also supplies the material and texture, so the panel has to rebuild
// its draw calls; new quads alone would still be drawn with the old texture.
void UILabel::set_trueTypeFont(engine::Font* f) {
  if (trueTypeFont_.get() == f) return;
  trueTypeFont_ = f;
  if (f) bitmapFont_.reset();
  Invalidate();
  if (UIPanel* p = panel()) p->RebuildAllDrawCalls();
}

// The mirror of set_trueTypeFont(). Dropping the other font matters because a bitmap font is
// preferred wherever both are tested.
void UILabel::set_bitmapFont(UIFont* f) {
  if (bitmapFont_.get() == f) return;
  bitmapFont_ = f;
  if (f) trueTypeFont_.reset();
  Invalidate();
  if (UIPanel* p = panel()) p->RebuildAllDrawCalls();
}

// A material set on the widget itself wins over the font's. The result is null when there is
// neither a material nor a font.
engine::Material* UILabel::material() const {
  if (engine::Material* m = UIWidget::material()) return m;
  if (UIFont* bf = bitmapFont_.get()) return bf->GetMaterial();
  if (engine::Font* f = trueTypeFont_.get()) return f->material();
  return nullptr;
}

// Unlike material(), the font comes first here: glyph coordinates refer to the font's texture, so
// the widget's own texture is used only when no font is set.
engine::Texture* UILabel::mainTexture() const {
  if (UIFont* bf = bitmapFont_.get()) return bf->texture();
  if (engine::Font* f = trueTypeFont_.get()) return f->texture();
  return UIWidget::mainTexture();
}

// Wraps first if a change is pending, so this getter may also resize the label. The reference
// points at the member and its content changes with the next wrap.
const std::string& UILabel::processedText() {
  EnsureProcessed();
  return processedText_;
}

Vector2 UILabel::printedSize() {
  EnsureProcessed();
  return printedSize_;
}

void UILabel::EnsureProcessed() {
  if (shouldBeProcessed_) ProcessTextNow();
}

// Copies this label's state into the printer's shared settings. Call it again before printing or
// measuring, because another label may have filled the settings in the meantime. It uses the
// current fontScale_, so a label that was shrunk keeps its smaller scale here.
void UILabel::UpdatePrinterSettings() {
  auto& s = TextPrinter::settings;
  s.dynamicFont = bitmapFont_.get() ? nullptr : trueTypeFont_.get();
  s.bitmapFont = bitmapFont_.get();
  s.fontSize = fontSize_;
  s.fontScale = fontScale_;
  s.fontStyle = fontStyle_;
  s.spacingX = useFloatSpacing_ ? floatSpacingX_ : static_cast<float>(spacingX_);
  s.spacingY = useFloatSpacing_ ? floatSpacingY_ : static_cast<float>(spacingY_);
  // 1000000 serves as "no limit". ResizeFreely lifts both limits, so lines break only where the
  // text itself breaks them; ResizeHeight keeps the width, so text still wraps at width_ and grows
  // downwards.
  s.rectWidth = overflow_ == Overflow::ResizeFreely ? 1000000 : width_;
  s.rectHeight = (overflow_ == Overflow::ResizeFreely || overflow_ == Overflow::ResizeHeight) ? 1000000 : height_;
  s.maxLines = maxLineCount_;
  s.alignment = alignment_ == Alignment::Automatic ? PivotAlignment() : alignment_;
  s.encoding = encoding_;
  s.symbolStyle = symbolStyle;
  s.gradient = gradient_;
  s.gradientTop = gradientTop_;
  s.gradientBottom = gradientBottom_;
  // The tint's alpha is replaced by finalAlpha(), so the label's effective transparency reaches
  // every glyph, not just the alpha of its own colour.
  Color tint = color_;
  tint.a = finalAlpha();
  s.tint = tint;
}

// Automatic alignment follows the pivot's column, so a label that grows around its pivot has its
// lines aligned to the same side. The left pivots fall to the default.
TextPrinter::Alignment UILabel::PivotAlignment() const {
  switch (pivot_) {
    case Pivot::TopRight:
    case Pivot::Right:
    case Pivot::BottomRight: return Alignment::Right;
    case Pivot::Top:
    case Pivot::Center:
    case Pivot::Bottom: return Alignment::Center;
    default: return Alignment::Left;
  }
}

// Leaves the height unlimited whatever the overflow mode, so the label's own height does not cut
// the result.
bool UILabel::Wrap(const std::string& text, std::string& final) { return Wrap(text, final, 1000000); }

bool UILabel::Wrap(const std::string& text, std::string& final, int height) {
  UpdatePrinterSettings();
  // Must follow UpdatePrinterSettings(), which writes the label's own height into the same field.
  // The label's text_ and processedText_ are not touched.
  TextPrinter::settings.rectHeight = height;
  TextPrinter::Prepare(text);
  return TextPrinter::WrapText(text, final, true, false, noWrap);
}

void UILabel::ProcessText() {
  ProcessTextNow();
  MarkAsChanged();
}

// The one place that writes processedText_ and printedSize_. The scale goes back to 1 before the
// settings are filled; otherwise a label shrunk for a long text would stay small after a shorter
// one is assigned.
void UILabel::ProcessTextNow() {
  shouldBeProcessed_ = false;
  fontScale_ = 1;
  UpdatePrinterSettings();
  TextPrinter::Prepare(text_);
  bool fits = TextPrinter::WrapText(text_, processedText_, true, false, noWrap);
  if (!fits && overflow_ == Overflow::ShrinkContent && fontSize_ > 1) {
    // Smaller sizes until the text fits, one pixel at a time.
    for (int ps = fontSize_ - 1; ps >= 1; --ps) {
      // With fontSize_ 20 the scales tried are 19/20 = 0.95, then 0.9 and so on down to 1/20. Each
      // try wraps text_ again, not the previous result, so breaks made for a larger size do not
      // remain. If nothing fits, the one-pixel result is kept.
      fontScale_ = static_cast<float>(ps) / static_cast<float>(fontSize_);
      TextPrinter::settings.fontScale = fontScale_;
      if (TextPrinter::WrapText(text_, processedText_, true, false, noWrap)) break;
    }
  }
  // Measured while the settings still hold the final scale, so the size matches what OnFill() will
  // print.
  printedSize_ = TextPrinter::CalculatePrintedSize(processedText_);
  if (overflow_ == Overflow::ResizeFreely) {
    // Rounded up, since the widget's size is in whole units: a printed width of 33.2 needs 34, and
    // 33 would be too narrow for the text.
    ApplySize(static_cast<int>(std::ceil(printedSize_.x)), static_cast<int>(std::ceil(printedSize_.y)));
  } else if (overflow_ == Overflow::ResizeHeight) {
    ApplySize(width_, static_cast<int>(std::ceil(printedSize_.y)));
  }
}

// The index refers to processedText_, which can differ from text() through the breaks that
// wrapping adds. The settings are filled again after the wrap check, because a label that needed
// no wrap may find another label's values there.
int UILabel::GetCharacterIndexAtPosition(Vector3 localPos) {
  EnsureProcessed();
  UpdatePrinterSettings();
  engine::Vector4 d = drawingDimensions();
  // Printer space: from the rectangle's top-left corner.
  Vector2 p(localPos.x - d.x, localPos.y - d.w);
  return TextPrinter::GetCharacterIndexAtPosition(processedText_, p);
}

// Sizes the label to its text by processing it once as if it were ResizeFreely. The mode is
// written to the field directly, because the setter would invalidate the label and process it once
// more.
void UILabel::MakePixelPerfect() {
  UIWidget::MakePixelPerfect();
  if (overflow_ == Overflow::ResizeFreely) return;
  Overflow keep = overflow_;
  overflow_ = Overflow::ResizeFreely;
  ProcessTextNow();
  overflow_ = keep;
  // processedText_ was just wrapped without limits, so it has to be wrapped again under the
  // restored mode before it is shown.
  shouldBeProcessed_ = true;
}

// Appends one shifted copy of the vertices from start to end in the effect colour. The range is
// fixed before anything is appended, so copies are never copied again, and each element is read by
// value first because push_back may move the array.
void UILabel::ApplyEffect(std::vector<Vector3>& verts, std::vector<Vector2>& uvs, std::vector<Color>& cols,
                          std::size_t start, std::size_t end, float dx, float dy) {
  Color ec = effectColor_;
  ec.a *= finalAlpha();
  for (std::size_t i = start; i < end; ++i) {
    Vector3 v = verts[i];
    Vector2 uv = uvs[i];
    Color c = ec;
    // The vertex alpha already contains finalAlpha(), and so does ec.a, so it is divided out once.
    // With finalAlpha() 0.5 and a half-faded glyph at 0.25, the factor is 0.5 and a solid effect
    // colour ends at 0.25, like its glyph. The lower bound avoids dividing by zero on an invisible
    // label.
    c.a *= cols[i].a / std::max(finalAlpha(), 1e-6f);
    verts.push_back(Vector3(v.x + dx, v.y + dy, v.z));
    uvs.push_back(uv);
    cols.push_back(c);
  }
}

void UILabel::OnFill(std::vector<Vector3>& verts, std::vector<Vector2>& uvs, std::vector<Color>& cols) {
  if (!trueTypeFont_.get() && !bitmapFont_.get()) return;
  EnsureProcessed();
  UpdatePrinterSettings();
  TextPrinter::Prepare(processedText_);
  // The arrays may already hold vertices, so all later steps work only on entries from start
  // onwards.
  const std::size_t start = verts.size();
  std::span<const uint8_t> alphas;
  // A fade-in's alphas count the characters of the text they were made for.
  if (!mTweenAlpha.empty() && mTweenAlpha.size() == processedText_.size()) alphas = std::span<const uint8_t>(mTweenAlpha.data(), mTweenAlpha.size());
  TextPrinter::Print(processedText_, verts, uvs, cols, alphas);
  const std::size_t end = verts.size();

  // From printer space (top-left origin) to the widget's rectangle, vertically aligned by pivot.
  engine::Vector4 d = drawingDimensions();
  // d.w is the top edge and y grows upwards, so spare height is subtracted. With height 50 and
  // printed height 20, a centred pivot lowers the text by 15, a bottom pivot by 30, and a top
  // pivot leaves it at the edge.
  float yOff = d.w;
  Vector2 po = pivotOffset();
  float room = static_cast<float>(height_) - printedSize_.y;
  if (po.y == 0.5f) yOff -= std::floor(room * 0.5f);
  else if (po.y == 0) yOff -= room;
  for (std::size_t i = start; i < end; ++i) {
    verts[i].x += d.x;
    verts[i].y += yOff;
  }
  if (effect_ == Effect::None) return;
  // The effect copies are drawn first, under the text.
  const float ex = effectDistance_.x, ey = effectDistance_.y;
  std::vector<Vector3>& v = verts;
  if (effect_ == Effect::Shadow) {
    // The y distance is negated, so a positive effectDistance_ puts the shadow to the right and
    // below.
    ApplyEffect(verts, uvs, cols, start, end, ex, -ey);
  } else {
    static const float k4[4][2] = {{1, -1}, {-1, 1}, {1, 1}, {-1, -1}};
    static const float k8[8][2] = {{1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    // Outline uses the four diagonals; Outline8 adds the four sides. The text is thus emitted five
    // or nine times in all, which counts towards the vertex load.
    int n = effect_ == Effect::Outline ? 4 : 8;
    for (int k = 0; k < n; ++k) {
      const float* o = effect_ == Effect::Outline ? k4[k] : k8[k];
      ApplyEffect(verts, uvs, cols, start, end, ex * o[0], ey * o[1]);
    }
  }
  // Move the text quads behind the copies so that the copies come first.
  std::rotate(v.begin() + static_cast<std::ptrdiff_t>(start), v.begin() + static_cast<std::ptrdiff_t>(end), v.end());
  // Index i describes one vertex across all three arrays, so they must be rotated alike. With
  // start 0, end 8 and one shadow, entries 8 to 15 move to 0 to 7 and the text follows them.
  std::rotate(uvs.begin() + static_cast<std::ptrdiff_t>(start), uvs.begin() + static_cast<std::ptrdiff_t>(end), uvs.end());
  std::rotate(cols.begin() + static_cast<std::ptrdiff_t>(start), cols.begin() + static_cast<std::ptrdiff_t>(end), cols.end());
}

void UILabel::OnEnable() {
  UIWidget::OnEnable();
  shouldBeProcessed_ = true;
  FillFromDicKey();
}

// Acts only in play mode and once the language table is loaded; before that the label keeps its
// text, and a later enable tries again. A key without a row is assigned as the text itself, even
// over text that was set earlier.
void UILabel::FillFromDicKey() {
  if (!IsInitDic || !engine::Application::isPlaying()) return;
  ILabelText& texts = ToolkitPorts::LabelText();
  if (!texts.LanguageLoaded()) return;
  if (!texts.HasLanguageRow(DicKey)) {
    set_text(DicKey);
  } else if (!isInitText) {
    // A text code assigned before the first enable stays.
    texts.FillLabelStyle(*this, DicKey, "", "");
  }
}

void UILabel::SetTextByKeyWord(const std::string& keyWord, const std::string& appendStr, const std::string& rgbStr) {
  ToolkitPorts::LabelText().FillLabelStyle(*this, keyWord, appendStr, rgbStr);
}

// May be called repeatedly: the font subscription is guarded by the registry, and the text is
// simply wrapped again.
void UILabel::ForceInit() {
  OnInit();
  ProcessText();
}

// Starting at time 10 with chTime 0.5, tTime 2 and fDelayTime 1, the first character starts at 11,
// the last around 13, and the arrays are dropped after 13.5. Calling it again restarts the fade.
void UILabel::TweenShow(float chTime, float tTime, float fDelayTime) {
  const std::string& shown = processedText();
  if (shown.empty()) return;
  const float now = engine::Time::time();
  mTweenAdd = chTime;
  mTweenStartTm = now + fDelayTime;
  mTweenFinishTime = now + fDelayTime + tTime;
  // With chTime 0 there is no fade to step through, so the characters begin fully visible.
  const uint8_t start = chTime == 0 ? 255 : 0;
  // One entry per byte of processedText_. OnFill() compares this length with the text and ignores
  // the alphas if a change has made them differ.
  mTweenAlpha.assign(shown.size(), start);
  mTweenAlphaValue.assign(shown.size(), start);
  MarkAsChanged();
}

void UILabel::StepTween() {
  if (mTweenAlpha.empty()) return;
  const float now = engine::Time::time();
  if (now > mTweenFinishTime + mTweenAdd) {
    // Empty arrays mean that no fade is running; OnFill() then prints without per-character
    // alphas.
    mTweenAlpha.clear();
    mTweenAlphaValue.clear();
    MarkAsChanged();
    return;
  }
  if (now <= mTweenStartTm) return;
  const std::size_t n = mTweenAlpha.size();
  const float span = mTweenFinishTime - mTweenStartTm;
  // Characters start in proportion to the elapsed time: with 20 entries over 2 seconds, 0.5
  // seconds after the start gives 5, so entries 0 to 5 are advancing. A zero span starts them all
  // at once.
  const std::size_t reached =
      span > 0 ? static_cast<std::size_t>((now - mTweenStartTm) * static_cast<float>(n) / span) : n;
  // The alpha gained in this frame: 0.02 seconds with mTweenAdd 0.5 gives 10.2, cut to 10.
  const int step = mTweenAdd != 0 ? static_cast<int>(engine::Time::deltaTime() * 255 / mTweenAdd) : 0;
  for (std::size_t i = 0; i <= reached && i < n; ++i) {
    // Held within 0..255: a running value that wrapped would blank a character mid-fade.
    int v = std::clamp<int>(mTweenAlphaValue[i] + step, 0, 255);
    mTweenAlphaValue[i] = static_cast<int16_t>(v);
    mTweenAlpha[i] = static_cast<uint8_t>(v);
  }
  // Only the quads need refilling; the wrap is unaffected by alpha.
  MarkAsChanged();
}

void UILabel::Update() {
  StepTween();
  UIWidget::Update();
}

void UILabel::LateUpdate() {
  // A one-shot request from ResizeBoxColliderNextFrame(). Waiting until here lets text and size
  // changes made in between collapse into a single collider resize.
  if (mResizeBoxCollider) {
    mResizeBoxCollider = false;
    EnsureProcessed();
    ResizeCollider();
  }
}

// The members templates, messages and scripts reach.
void ReflectUILabel() {
  using engine::Reflect;
  // These strings are the names that templates and scripts use, so renaming one breaks its users
  // even though the C++ still builds. Lambdas stand in where a method is overloaded, as its
  // address alone would be ambiguous; SetTextByKeyWord is registered once for each argument count.
  Reflect<UILabel>()
      .Prop("text", &UILabel::text, &UILabel::set_text, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("processedText", &UILabel::processedText)
      .Prop("printedSize", &UILabel::printedSize)
      .Prop("trueTypeFont", &UILabel::trueTypeFont, &UILabel::set_trueTypeFont,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("bitmapFont", &UILabel::bitmapFont, &UILabel::set_bitmapFont,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("fontSize", &UILabel::fontSize, &UILabel::set_fontSize, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("fontStyle", &UILabel::fontStyle, &UILabel::set_fontStyle, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("alignment", &UILabel::alignment, &UILabel::set_alignment, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("overflowMethod", &UILabel::overflowMethod, &UILabel::set_overflowMethod,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("maxLineCount", &UILabel::maxLineCount, &UILabel::set_maxLineCount,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("multiLine", &UILabel::multiLine, &UILabel::set_multiLine)
      .Prop("supportEncoding", &UILabel::supportEncoding, &UILabel::set_supportEncoding,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("effectStyle", &UILabel::effectStyle, &UILabel::set_effectStyle,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("effectColor", &UILabel::effectColor, &UILabel::set_effectColor,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("effectDistance", &UILabel::effectDistance, &UILabel::set_effectDistance,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("spacingX", &UILabel::spacingX, &UILabel::set_spacingX, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("spacingY", &UILabel::spacingY, &UILabel::set_spacingY, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("applyGradient", &UILabel::applyGradient, &UILabel::set_applyGradient,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("gradientTop", &UILabel::gradientTop, &UILabel::set_gradientTop,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("gradientBottom", &UILabel::gradientBottom, &UILabel::set_gradientBottom,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Field("IsInitDic", &UILabel::IsInitDic)
      .Field("DicKey", &UILabel::DicKey)
      .Field("isConfigStyle", &UILabel::isConfigStyle)
      .Field("isDeepBg", &UILabel::isDeepBg)
      .Field("noWrap", &UILabel::noWrap)
      .Field("isInput", &UILabel::isInput)
      .Method("SetRawText", &UILabel::SetRawText)
      .Method("ProcessText", &UILabel::ProcessText)
      .Method("UpdatePrinterSettings", &UILabel::UpdatePrinterSettings)
      .Method("Wrap", [](UILabel& l, const std::string& text, std::string& final) { return l.Wrap(text, final); })
      .Method("SetDicKey", &UILabel::SetDicKey)
      .Method("GetDicKey", [](UILabel& l) { return l.GetDicKey(); })
      .Method("ResizeBoxColliderNextFrame", &UILabel::ResizeBoxColliderNextFrame)
      .Method("Enabled", &UILabel::Enabled)
      .Method("SetTextByKeyWord", [](UILabel& l, const std::string& key) { l.SetTextByKeyWord(key); })
      .Method("SetTextByKeyWord",
              [](UILabel& l, const std::string& key, const std::string& append) { l.SetTextByKeyWord(key, append); })
      .Method("SetTextByKeyWord",
              [](UILabel& l, const std::string& key, const std::string& append, const std::string& rgb) {
                l.SetTextByKeyWord(key, append, rgb);
              })
      .Method("ForceInit", &UILabel::ForceInit)
      .Method("TweenShow", &UILabel::TweenShow)
      .Method("GetCharacterIndexAtPosition",
              [](UILabel& l, engine::Vector3 p) { return l.GetCharacterIndexAtPosition(p); })
      .Enum<UILabel::Overflow>("Overflow", {{"ShrinkContent", UILabel::Overflow::ShrinkContent},
                                            {"ClampContent", UILabel::Overflow::ClampContent},
                                            {"ResizeFreely", UILabel::Overflow::ResizeFreely},
                                            {"ResizeHeight", UILabel::Overflow::ResizeHeight}})
      .Enum<UILabel::Effect>("Effect", {{"None", UILabel::Effect::None}, {"Shadow", UILabel::Effect::Shadow},
                                        {"Outline", UILabel::Effect::Outline}, {"Outline8", UILabel::Effect::Outline8}});
}

}  // namespace toolkit
