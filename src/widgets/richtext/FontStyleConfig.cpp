#include "widgets/richtext/FontStyleConfig.h"

namespace {

// Opaque from three integers 0 to 255; none for any other count.
bool ReadOpaque(const std::vector<int32_t>& v, engine::Color& colour) {
  if (v.size() != 3) return false;
  colour = engine::Color(static_cast<float>(v[0]) / 255.0f, static_cast<float>(v[1]) / 255.0f,
                         static_cast<float>(v[2]) / 255.0f, 1);
  return true;
}

}  // namespace

void FontstyleTab::LoadText() {
  LabelStyleRow::Id = TabBase::Id;
  FontPath = ReadString("fontpath");
  // Five numbers: red, green, blue (0 to 255) and the offset in pixels. A shadow cell wins.
  const auto effect = [this](std::string_view title, FontEffect kind) {
    const std::vector<float> v = ReadList<float>(ReadView(title));
    if (v.size() != 5) return;
    effectType = kind;
    fontEffectInfo.color = engine::Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, 1);
    fontEffectInfo.offset = engine::Vector2(v[3], v[4]);
  };
  effect("OutlineInfo", FontEffect::Outline);
  effect("ShadowInfo", FontEffect::Shadow);
  FontSize = ReadInt("FontSize");
  FontSpacing = ReadList<float>(ReadView("FontSpacing"));
  bFontSpace = !FontSpacing.empty();
  EmotionSize = ReadInt("EmotionSize");
  // The bottom colour's cell decides whether the style has a gradient.
  colorTemp = ReadList<int32_t>(ReadView("gradientTop"));
  bGradient = ReadOpaque(colorTemp, gradientTop);
  colorTemp = ReadList<int32_t>(ReadView("gradientBottom"));
  bGradient = ReadOpaque(colorTemp, gradientBottom);
  u3dStyle = ReadInt("style");
}
