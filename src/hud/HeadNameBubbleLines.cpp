// The lines of a speech bubble: each line measured and drawn as bubble cells (outline copies
// first, then the main glyphs with inline colour codes), emoticon placeholders left as gaps whose
// corners go into their records, the emoticon quads from those corners, and the emoticon frame
// step every 0.2 seconds.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/text/Utf.h"
#include "hud/GlyphCell.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "toolkit/TextPrinter.h"
#include "ui/UITools.h"
#include "widgets/richtext/FontStyleConfig.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// A line's lowest glyph sits on the line unless every glyph stands this many pixels or more
// above the baseline.
constexpr int32_t kMostMinY = 5;
// A left closer to zero than this asks for the line to be centred, so a real left edge has to lie
// outside that band.
constexpr float kCentred = 0.0001f;
constexpr float kLineGap = 0.04f;
// The colour codes the main glyphs apply: "[RRGGBB]" and "[RGBA]" with hexadecimal digits; other
// codes of those lengths ("[/sub]") are style codes and leave the colour alone.
constexpr std::size_t kColourCodeLengths[] = {6, 8};

// Takes the code with its brackets, so the accepted lengths count them: "[F00F]" is 6 and
// "[FF0000]" is 8. "[/sub]" is also 6 long but fails on its slash.
bool IsColourCode(std::u32string_view code) {
  if (std::find(std::begin(kColourCodeLengths), std::end(kColourCodeLengths), code.size()) == std::end(kColourCodeLengths))
    return false;
  for (std::size_t i = 1; i + 1 < code.size(); ++i) {
    const char32_t c = code[i];
    if (!((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'))) return false;
  }
  return true;
}

// Returns i itself when no markup starts there, which callers test with end != i. The parser moves
// a local copy, so a failed parse cannot shift the caller's position.
std::size_t MarkupEnd(std::u32string_view text, std::size_t i) {
  if (i >= text.size() || text[i] != U'[') return i;
  std::size_t end = i;
  if (!toolkit::TextPrinter::ParseSymbol(std::span<const char32_t>(text.data(), text.size()), end, nullptr)) return i;
  return end;
}

// Scales a length in font pixels to a glyph size: FontSize pixels come out as exactly size.
float Pixels(float pixels, float size) { return pixels * size / static_cast<float>(HeadNameManager::FontSize); }

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) engine::AppendUtf8(out, cp);
  return out;
}

}  // namespace

// Measures the line first, because the drawing passes need its left edge, bottom and lowest glyph
// before they place a cell. On return height is the bottom of this line, and textIndex and
// emotionIndex stand past it, ready for the next one.
void HeadName::AddTextEmotionMesh(const FontstyleTab& tab, std::u32string_view text, float& height, int32_t& allCount,
                                  int32_t& emotionIndex, int32_t& textIndex, float left) {
  HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!manager) return;
  // Requested before measuring, since GetUV can only answer for characters the font texture
  // already holds.
  manager->RequestText(Utf8(text));
  const float u = static_cast<float>(tab.FontSize) * FontSizeWorld / static_cast<float>(HeadNameManager::FontSize);
  const int32_t lineStart = textIndex;
  // Has to be read before height is lowered further down; afterwards no line would compare equal.
  const bool firstLine = height == bubbleTextHeight;
  float w = 0, lh = u;
  int32_t m = std::numeric_limits<int32_t>::max();
  // A separate counter, because emotionIndex must still point at the line's first emoticon when
  // drawing starts.
  std::size_t e = static_cast<std::size_t>(std::max(emotionIndex, 0));
  engine::CharacterInfo g;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t ch = text[i];
    if (ch == U'#' && CheckIndexInEmotionDatas(textIndex)) {
      if (e < emotionDatas.size()) {
        w += emotionDatas[e].size.x;
        lh = std::max(lh, emotionDatas[e].size.y);
      }
      ++e;
    } else if (const std::size_t end = MarkupEnd(text, i); end != i) {
      // Markup has no width, but its characters count in textIndex, which is a position in the
      // whole text and not just in the visible part.
      textIndex += static_cast<int32_t>(end - i);
      i = end;
      continue;
    } else if (manager->GetUV(ch, g)) {
      w += Pixels(static_cast<float>(g.advance), u);
      lh = std::max(lh, Pixels(static_cast<float>(g.glyphHeight), u) + (firstLine ? 0 : kLineGap));
      m = std::min(m, g.minY);
    }
    ++i;
    ++textIndex;
  }
  const int32_t minY = m <= kMostMinY ? m : 0;
  height -= lh + kLineGap;
  // Centres the line on x = 0: a width of 1.2 starts at -0.6.
  if (std::abs(left) < kCentred) left = -w / 2;
  if (tab.effectType == LabelStyleRow::FontEffect::Outline) {
    // One and a half font pixels at this glyph size. The four copies shift right, left, up and
    // down by it, each at its own z, so no two layers share a plane with each other or with the
    // main glyphs at -0.01.
    const float d = 1.5f * u / static_cast<float>(HeadNameManager::FontSize);
    const Color c = tab.fontEffectInfo.color;
    for (const Vector3& offset :
         {Vector3(d, 0, 0.013f), Vector3(-d, 0, 0.012f), Vector3(0, d, 0.011f), Vector3(0, -d, 0.01f)}) {
      // Each pass advances the counters it is given, so every copy gets fresh ones; otherwise the
      // second copy would look for emoticons beyond this line.
      int32_t copyEmotion = emotionIndex, copyStart = lineStart;
      AddTextBorderMesh(text, c, c, u, left, height, minY, allCount, copyEmotion, copyStart, offset);
    }
  }
  // textIndex already moved past the line while measuring, so the main pass starts from the saved
  // position.
  int32_t mainStart = lineStart;
  AddNormalTextMesh(text, tab.gradientBottom, tab.gradientTop, u, left, height, minY, allCount, emotionIndex, mainStart,
                    Vector3(0, 0, -0.01f), true, true);
}

// Appends one character's quad and returns how far x moves. Corners go bottom left, bottom right,
// top left, top right, and the uvs and colours must follow that order. allCount has to equal the
// quads already in the lists, as the triangle indices come from it.
float HeadName::AddCharacterCell(const HeadNameManager& manager, char32_t ch, float x, float y, float size,
                                 int32_t minY, const Vector3& offset, Color bottom, Color top, int32_t& allCount) {
  engine::CharacterInfo g;
  if (!manager.GetUV(ch, g)) {
    // A character without a glyph still takes a quad, so the number of quads does not depend on
    // what the font could supply.
    AddDegenerateQuad(bottom, top, allCount);
    return 0;
  }
  const float cw = Pixels(static_cast<float>(g.advance), size);
  // A glyph with minY 2 on a line whose minY is -3 starts 5 pixels above y.
  const float b = Pixels(static_cast<float>(g.minY - minY), size) + y;
  vertex.insert(vertex.end(), {Vector3(x, b, 0) + offset, Vector3(x + cw, b, 0) + offset,
                               Vector3(x, b + size, 0) + offset, Vector3(x + cw, b + size, 0) + offset});
  const GlyphCellUV cell = GlyphCell(g, size, GlyphCellShape::Bubble, HeadNameManager::FontSize);
  uvList.insert(uvList.end(), cell.uv0.begin(), cell.uv0.end());
  uvList2.insert(uvList2.end(), cell.uv1.begin(), cell.uv1.end());
  color.insert(color.end(), {bottom, bottom, top, top});
  const auto tris = QuadTriangles(allCount++);
  triangle.insert(triangle.end(), tris.begin(), tris.end());
  return cw;
}

void HeadName::AddDegenerateQuad(Color bottom, Color top, int32_t& allCount) {
  vertex.insert(vertex.end(), 4, Vector3(0, 0, 0));
  uvList.insert(uvList.end(), 4, Vector2(0, 0));
  uvList2.insert(uvList2.end(), 4, Vector2(0, 0));
  color.insert(color.end(), {bottom, bottom, top, top});
  const auto tris = QuadTriangles(allCount++);
  triangle.insert(triangle.end(), tris.begin(), tris.end());
}

// Walks the line as the main pass does, but skips colour codes without applying them, so the
// outline keeps its own colour throughout.
void HeadName::AddTextBorderMesh(std::u32string_view text, Color color1, Color color2, float size, float width,
                                 float height, int32_t minY, int32_t& allCount, int32_t& emotionIndex, int32_t& iText,
                                 const Vector3& offset) {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!manager) return;
  const int32_t lineStart = iText;
  float x = width;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t ch = text[i];
    // Equals the textIndex of the measuring loop, because i also counts markup characters; both
    // passes therefore agree on which '#' is an emoticon.
    const int32_t p = lineStart + static_cast<int32_t>(i);
    if (ch == U'#' && CheckIndexInEmotionDatas(p)) {
      const auto e = static_cast<std::size_t>(emotionIndex);
      if (e < emotionDatas.size()) x += emotionDatas[e].size.x;
      ++emotionIndex;
    } else if (const std::size_t end = MarkupEnd(text, i); end != i) {
      i = end;
      continue;
    } else {
      x += AddCharacterCell(*manager, ch, x, height, size, minY, offset, color1, color2, allCount);
    }
    ++i;
  }
  iText = lineStart + static_cast<int32_t>(text.size());
}

// Colour state lives in members, so a code left open at the end of one line still colours the
// next. emotionIndex moves only when bRecordEmotionCoord is set.
void HeadName::AddNormalTextMesh(std::u32string_view text, Color color1, Color color2, float size, float width,
                                 float height, int32_t minY, int32_t& allCount, int32_t& emotionIndex, int32_t& iText,
                                 const Vector3& offset, bool bCullSharp, bool bRecordEmotionCoord) {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!manager) return;
  const int32_t lineStart = iText;
  float x = width;
  engine::CharacterInfo g;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t ch = text[i];
    const int32_t p = lineStart + static_cast<int32_t>(i);
    // Read again for each character, so a code takes effect from the character after it. An inline
    // colour replaces both ends of the gradient.
    const Color bottom = useTextColor ? textColor : color1;
    const Color top = useTextColor ? textColor : color2;
    if (ch == U'#' && CheckIndexInEmotionDatas(p)) {
      const auto e = static_cast<std::size_t>(emotionIndex);
      const SEmotionData* r = e < emotionDatas.size() ? &emotionDatas[e] : nullptr;
      const float w = r ? r->size.x : 0;
      // The box is at least as tall as the glyphs, even for a smaller emoticon.
      const float high = std::max(size, r ? r->size.y : 0);
      const Vector3 c1 = Vector3(x, height, 0) + offset, c2 = Vector3(x + w, height, 0) + offset,
                    c3 = Vector3(x, height + high, 0) + offset, c4 = Vector3(x + w, height + high, 0) + offset;
      // With bCullSharp set the '#' draws nothing and only leaves its gap.
      if (!bCullSharp && manager->GetUV(ch, g)) {
        vertex.insert(vertex.end(), {c1, c2, c3, c4});
        const GlyphCellUV cell = GlyphCell(g, size, GlyphCellShape::Bubble, HeadNameManager::FontSize);
        uvList.insert(uvList.end(), cell.uv0.begin(), cell.uv0.end());
        uvList2.insert(uvList2.end(), cell.uv1.begin(), cell.uv1.end());
        color.insert(color.end(), {bottom, bottom, top, top});
        const auto tris = QuadTriangles(allCount++);
        triangle.insert(triangle.end(), tris.begin(), tris.end());
      }
      x += w;
      if (bRecordEmotionCoord) {
        if (e < emotionDatas.size()) {
          SEmotionData& record = emotionDatas[e];
          // Stored with the offset included, in the corner order AddEmotionMesh copies into its
          // quad.
          record.v1 = c1;
          record.v2 = c2;
          record.v3 = c3;
          record.v4 = c4;
        }
        ++emotionIndex;
      }
    } else if (const std::size_t end = MarkupEnd(text, i); end != i) {
      const std::u32string_view code = text.substr(i, end - i);
      // Returns straight to the line's own colours; codes do not nest.
      if (code == U"[-]") {
        useTextColor = false;
      } else if (IsColourCode(code)) {
        textColor = UITools::ParseColor(Utf8(code.substr(1, code.size() - 2)));
        useTextColor = true;
      }
      i = end;
      continue;
    } else {
      x += AddCharacterCell(*manager, ch, x, height, size, minY, offset, bottom, top, allCount);
    }
    ++i;
  }
  iText = lineStart + static_cast<int32_t>(text.size());
}

// Needs the corners recorded by the main text pass, so it runs after it. Triangles are numbered by
// emotionIndex, so the vertex list may hold only emoticon quads, one for each earlier index.
void HeadName::AddEmotionMesh(std::u32string_view text, int32_t& emotionIndex, int32_t& textIndex) {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  for (const char32_t ch : text) {
    if (ch == U'#' && CheckIndexInEmotionDatas(textIndex)) {
      const auto e = static_cast<std::size_t>(emotionIndex);
      if (e < emotionDatas.size()) {
        const SEmotionData& r = emotionDatas[e];
        vertex.insert(vertex.end(), {r.v1, r.v2, r.v3, r.v4});
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (manager) manager->GetEmotionUV(r.name, 0, x1, y1, x2, y2);
        // y1 is the upper edge of the frame and y2 the lower, so the two bottom corners take y2.
        uvList.insert(uvList.end(), {Vector2(x1, y2), Vector2(x2, y2), Vector2(x1, y1), Vector2(x2, y1)});
        const auto tris = QuadTriangles(emotionIndex);
        triangle.insert(triangle.end(), tris.begin(), tris.end());
      }
      ++emotionIndex;
    }
    ++textIndex;
  }
}

// Moves every emoticon on by at most one frame per call, and lets time build up only while the
// emoticon object is active.
void HeadName::RefreshEmotionUV() {
  engine::GameObject* go = BubbleEmotion.obj.get();
  if (emotionDatas.empty() || !go || !go->activeSelf()) return;
  mDelta += engine::Time::deltaTime();
  if (mDelta < ConstDefine::ConstValue::BubbleEmotionInterval) return;
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  // Only the uvs are replaced; one quad per record in record order has to match the vertices
  // already in the mesh.
  uvList.clear();
  for (const SEmotionData& r : emotionDatas) {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (manager) manager->GetEmotionUV(r.name, mIndex, x1, y1, x2, y2);
    uvList.insert(uvList.end(), {Vector2(x1, y2), Vector2(x2, y2), Vector2(x1, y1), Vector2(x2, y1)});
  }
  if (engine::Mesh* mesh = BubbleEmotion.mesh.get()) mesh->set_uv(uvList);
  // Grows without wrapping here; GetEmotionUV reduces it by each emoticon's own frame count, so
  // emoticons of different lengths can share it.
  ++mIndex;
  // Subtracting keeps the remainder: 0.23 seconds against an interval of 0.2 leaves 0.03 towards
  // the next step.
  mDelta -= ConstDefine::ConstValue::BubbleEmotionInterval;
}
