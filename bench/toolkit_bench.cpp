// Printing and wrapping a 2,000-character mixed Chinese and Latin text with colour codes, against
// the plain loop that sums FreeType advances over the same characters, and against a printer over
// a cached advance table that does the same wrap and vertex output. The ratios are the figures.
// A fling frame of a scroll view over 500 widgets against moving the same transform and clip
// offset by hand. The render-queue pass over 50 panels with 500 draw calls, and one frame of a
// 500-character fade-in, each against a plain loop over the same counts.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/font/Font.h"
#include "engine/text/Utf.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UIDrawCall.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIRegistry.h"
#include "toolkit/UITexture.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UIWidget.h"

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kSize = 22;

std::string MixedText() {
  const std::string piece = "[ffcc00]欢迎来到[-]the world of 江湖, where heroes 相遇 and [00ff00]legends[-] begin。";
  std::string text;
  while (engine::Utf16Length(text) < 2000) text += piece;
  return text;
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The Chinese and Latin font in the running engine; null (and the benchmark skipped) when it
// does not open.
engine::Font* OpenFont(benchmark::State& state) {
  std::string error;
  std::vector<uint8_t> bytes = ReadFile(kFontPath);
  engine::Font* font = engine::Font::FromBytes("MicroHei", bytes, error);
  if (!font) state.SkipWithError(error.c_str());
  return font;
}

void BM_PrintAndWrap(benchmark::State& state) {
  engine::Engine engine;
  engine::Font* font = OpenFont(state);
  if (!font) return;
  const std::string text = MixedText();
  auto& s = toolkit::TextPrinter::settings;
  s.dynamicFont = font;
  s.fontSize = kSize;
  s.rectWidth = 400;
  std::string wrapped;
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color> cols;
  std::size_t glyphs = 0;
  for (auto _ : state) {
    toolkit::TextPrinter::Prepare(text);
    toolkit::TextPrinter::WrapText(text, wrapped, true);
    verts.clear();
    uvs.clear();
    cols.clear();
    toolkit::TextPrinter::Print(wrapped, verts, uvs, cols);
    benchmark::DoNotOptimize(verts.data());
    glyphs = verts.size() / 4;
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["lines"] = static_cast<double>(std::count(wrapped.begin(), wrapped.end(), '\n') + 1);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(engine::Utf16Length(text)));
}
BENCHMARK(BM_PrintAndWrap);

void BM_FreeTypeAdvanceSum(benchmark::State& state) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFontPath, 0, &face) != 0) {
    state.SkipWithError("FreeType could not open the font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kSize);
  const std::string text = MixedText();
  for (auto _ : state) {
    FT_Fixed sum = 0;
    engine::ForEachCodePoint(text, [&](char32_t ch) {
      FT_Fixed adv = 0;
      FT_Get_Advance(face, FT_Get_Char_Index(face, ch), FT_LOAD_DEFAULT, &adv);
      sum += adv;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(engine::Utf16Length(text)));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeAdvanceSum);

// A printer over a cached advance table: every glyph's metrics and texture corners taken from the
// same font once into a table by code point; per run the colour codes are skipped, the text is
// wrapped greedily at 400 pixels (after a space, or before any CJK character) and four vertices,
// texture coordinates and colours are written per glyph (spaces included, the one that ends a
// wrapped line dropped), as the printer does.
struct CachedGlyph {
  float advance, x0, y0, x1, y1;
  engine::Vector2 uv0, uv1;
};

bool IsCjk(char32_t ch) {
  return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0xFF00 && ch <= 0xFFEF) || (ch >= 0x20000 && ch <= 0x2FFFF);
}

// "[rrggbb]" or "[-]" at i: its length, and the colour it sets (a pop for "[-]").
std::size_t ColourCode(const std::vector<char32_t>& t, std::size_t i, engine::Color& colour, bool& pop) {
  if (t[i] != '[') return 0;
  if (i + 2 < t.size() && t[i + 1] == '-' && t[i + 2] == ']') {
    pop = true;
    return 3;
  }
  if (i + 7 >= t.size() || t[i + 7] != ']') return 0;
  uint32_t rgb = 0;
  for (std::size_t k = 1; k <= 6; ++k) {
    const char32_t c = t[i + k];
    const int v = c >= '0' && c <= '9' ? int(c - '0') : c >= 'a' && c <= 'f' ? int(c - 'a' + 10) : c >= 'A' && c <= 'F' ? int(c - 'A' + 10) : -1;
    if (v < 0) return 0;
    rgb = rgb << 4 | static_cast<uint32_t>(v);
  }
  colour = engine::Color(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1);
  pop = false;
  return 8;
}

void BM_CachedAdvancePrinter(benchmark::State& state) {
  engine::Engine engine;
  engine::Font* font = OpenFont(state);
  if (!font) return;
  const std::string text = MixedText();
  font->RequestCharactersInTexture(text, kSize);
  std::unordered_map<char32_t, CachedGlyph> table;
  engine::ForEachCodePoint(text, [&](char32_t ch) {
    engine::CharacterInfo info;
    if (table.count(ch) || !font->GetCharacterInfo(ch, info, kSize)) return;
    table.emplace(ch, CachedGlyph{static_cast<float>(info.advance), static_cast<float>(info.minX),
                                  static_cast<float>(info.maxY), static_cast<float>(info.maxX),
                                  static_cast<float>(info.minY), info.uvBottomLeft, info.uvTopRight});
  });
  const float width = 400, lineHeight = kSize;
  std::vector<char32_t> chars, wrapped;
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color> cols;
  std::vector<engine::Color> stack;
  std::size_t lines = 0;
  for (auto _ : state) {
    chars.clear();
    engine::ForEachCodePoint(text, [&](char32_t ch) { chars.push_back(ch); });
    // Wrap: codes pass through at no width; a line ends at its last break chance.
    wrapped.clear();
    float x = 0;
    std::size_t breakAt = 0;  // in wrapped: where a line may end, 0 for none
    float widthAtBreak = 0;
    lines = 1;
    for (std::size_t i = 0; i < chars.size();) {
      engine::Color c;
      bool pop = false;
      if (std::size_t n = ColourCode(chars, i, c, pop)) {
        wrapped.insert(wrapped.end(), chars.begin() + static_cast<std::ptrdiff_t>(i), chars.begin() + static_cast<std::ptrdiff_t>(i + n));
        i += n;
        continue;
      }
      const char32_t ch = chars[i++];
      auto it = table.find(ch);
      const float adv = it != table.end() ? it->second.advance : 0;
      if (IsCjk(ch)) {
        breakAt = wrapped.size();
        widthAtBreak = x;
      }
      if (x + adv > width && breakAt > 0) {
        if (wrapped[breakAt - 1] == ' ') wrapped[breakAt - 1] = U'\n';  // the space ends the line
        else wrapped.insert(wrapped.begin() + static_cast<std::ptrdiff_t>(breakAt), U'\n');
        x -= widthAtBreak;
        breakAt = 0;
        ++lines;
      }
      wrapped.push_back(ch);
      x += adv;
      if (ch == ' ') {
        breakAt = wrapped.size();
        widthAtBreak = x;
      }
    }
    // Print: four corners per glyph in the current colour.
    verts.clear();
    uvs.clear();
    cols.clear();
    stack.assign(1, engine::Color::white());
    float px = 0, py = 0;
    for (std::size_t i = 0; i < wrapped.size();) {
      engine::Color c;
      bool pop = false;
      if (std::size_t n = ColourCode(wrapped, i, c, pop)) {
        if (pop) {
          if (stack.size() > 1) stack.pop_back();
        } else {
          stack.push_back(c);
        }
        i += n;
        continue;
      }
      const char32_t ch = wrapped[i++];
      if (ch == '\n') {
        px = 0;
        py -= lineHeight;
        continue;
      }
      auto it = table.find(ch);
      if (it == table.end()) continue;
      const CachedGlyph& g = it->second;
      verts.emplace_back(px + g.x0, py + g.y1, 0);
      verts.emplace_back(px + g.x0, py + g.y0, 0);
      verts.emplace_back(px + g.x1, py + g.y0, 0);
      verts.emplace_back(px + g.x1, py + g.y1, 0);
      uvs.emplace_back(g.uv0.x, g.uv0.y);
      uvs.emplace_back(g.uv0.x, g.uv1.y);
      uvs.emplace_back(g.uv1.x, g.uv1.y);
      uvs.emplace_back(g.uv1.x, g.uv0.y);
      for (int k = 0; k < 4; ++k) cols.push_back(stack.back());
      px += g.advance;
    }
    benchmark::DoNotOptimize(verts.data());
  }
  state.counters["glyphs"] = static_cast<double>(verts.size() / 4);
  state.counters["lines"] = static_cast<double>(lines);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(engine::Utf16Length(text)));
}
BENCHMARK(BM_CachedAdvancePrinter);

}  // namespace

// A fling frame: the scroll view's late step with momentum (the damped step, the clip move, the
// restriction check on the cached content bounds, the momentum listeners) against the same
// transform and clip offset moved by hand by the same amount. Each frame's momentum is set again
// and its sign flips, so the content stays in the middle of its 20,000-unit range.
void BM_FlingFrameOverDirectMove(benchmark::State& state) {
  engine::Engine engine;
  engine::Player player{engine};
  engine::GameObject* viewGo = engine::GameObject::Create("View");
  auto* panel = viewGo->AddComponent<toolkit::UIPanel>();
  panel->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
  panel->set_baseClipRegion(engine::Vector4(0, 0, 240, 600));
  auto* view = viewGo->AddComponent<toolkit::UIScrollView>();
  view->movement = toolkit::UIScrollView::Movement::Vertical;
  for (int i = 0; i < 500; ++i) {
    engine::GameObject* row = engine::GameObject::Create("Row");
    row->transform()->SetParent(viewGo->transform(), false);
    row->transform()->set_localPosition(engine::Vector3(0, 280.0f - 40.0f * static_cast<float>(i), 0));
    row->AddComponent<toolkit::UIWidget>()->SetDimensions(220, 40);
  }
  player.Step(1.0 / 60);  // the frame time the late steps damp over
  view->SetDragAmount(0, 0.5f, false);
  engine::Transform* t = viewGo->transform();
  const engine::Vector3 momentum(0, 5, 0);
  const engine::Vector3 moved = [&] {
    engine::Vector3 m = momentum;
    return toolkit::UIMath::SpringDampen(m, 9, 1.0f / 60);
  }();
  bench::Clock::duration fling{}, direct{};
  float sign = 1;
  auto flingFrame = [&] {
    view->currentMomentum = momentum * sign;
    view->LateUpdate();
    sign = -sign;
    return t->localPosition().y;
  };
  auto directMove = [&] {
    const engine::Vector3 step = moved * sign;
    t->set_localPosition(t->localPosition() + step);
    const engine::Vector2 clip = panel->clipOffset();
    panel->set_clipOffset(engine::Vector2(clip.x - step.x, clip.y - step.y));
    sign = -sign;
    return t->localPosition().y;
  };
  flingFrame();
  flingFrame();  // the content bounds are cached from here on
  int64_t flingAllocs = 0;
  for (auto _ : state) {
    bench::TimeBatch(direct, 64, directMove);
    const int64_t a = bench::AllocationCount();
    bench::TimeBatch(fling, 64, flingFrame);
    flingAllocs += bench::AllocationCount() - a;
  }
  state.counters["fling/direct"] = bench::Ratio(fling, direct);
  state.counters["fling allocs/frame"] =
      static_cast<double>(flingAllocs) / static_cast<double>(std::max<int64_t>(1, state.iterations() * 64));
}
BENCHMARK(BM_FlingFrameOverDirectMove);

// The late pass that gives every draw call its render queue, over 50 automatic panels of ten
// draw calls each (every widget its own material), against a plain loop that does the same
// arithmetic over an array of the same counts.
void BM_RenderQueuePassOverPlainLoop(benchmark::State& state) {
  constexpr int kPanels = 50, kCalls = 10;
  engine::Engine engine;
  engine::Player player{engine};
  for (int p = 0; p < kPanels; ++p) {
    engine::GameObject* go = engine::GameObject::Create("Panel");
    go->AddComponent<toolkit::UIPanel>()->set_depth(p);
    for (int w = 0; w < kCalls; ++w) {
      engine::GameObject* child = engine::GameObject::Create("W");
      child->transform()->SetParent(go->transform(), false);
      auto* tex = child->AddComponent<toolkit::UITexture>();
      tex->SetDimensions(20, 20);
      tex->set_depth(w);
      auto* m = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
      m->set_mainTexture(engine::Object::New<engine::Texture2D>(4, 4));
      tex->set_material(m);
      if (w == 3) tex->renderCount = 3;  // a widget that leaves room for effects
    }
  }
  player.Step(1.0 / 30);
  const auto& panels = toolkit::UIRegistry::Get().panels();
  std::size_t calls = 0;
  for (const auto& ref : panels) calls += ref->drawCalls().size();
  if (calls != kPanels * kCalls) {
    state.SkipWithError("the panels did not batch into 500 draw calls");
    return;
  }
  struct PlainCall {
    int count, queue;
  };
  struct PlainPanel {
    int start, slots;
    std::vector<PlainCall> calls;
  };
  std::vector<PlainPanel> plain;
  for (const auto& ref : panels) {
    PlainPanel pp{0, ref->renderQueneCount, {}};
    for (const auto& dc : ref->drawCalls()) pp.calls.push_back({dc->renderQueueCount, 0});
    plain.push_back(std::move(pp));
  }
  auto pass = [&] {
    toolkit::UIPanel::AssignRenderQueues(panels);
    return panels.back()->drawCalls().back()->renderQueue;
  };
  auto loop = [&] {
    int rq = 3000;
    for (PlainPanel& p : plain) {
      p.start = rq;
      int q = rq;
      for (PlainCall& c : p.calls) {
        c.queue = q + 1;
        q += c.count;
      }
      rq += p.slots;
    }
    return plain.back().calls.back().queue;
  };
  if (pass() != loop()) {
    state.SkipWithError("the pass and the loop disagree");
    return;
  }
  bench::Clock::duration passTime{}, loopTime{};
  for (auto _ : state) {
    bench::TimeBatch(loopTime, 64, loop);
    bench::TimeBatch(passTime, 64, pass);
  }
  state.counters["pass/loop"] = bench::Ratio(passTime, loopTime);
}
BENCHMARK(BM_RenderQueuePassOverPlainLoop);

// One frame of a running fade-in on a 500-character label (every character reached, each
// alpha stepped and held within 0..255) against a plain loop that steps and clamps 500 alphas.
void BM_FadeInFrameOverPlainLoop(benchmark::State& state) {
  constexpr std::size_t kChars = 500;
  engine::Engine engine;
  engine::Player player{engine};
  engine::Font* font = OpenFont(state);
  if (!font) return;
  engine::GameObject* go = engine::GameObject::Create("Label");
  auto* label = go->AddComponent<toolkit::UILabel>();
  label->set_trueTypeFont(font);
  label->set_overflowMethod(toolkit::UILabel::Overflow::ResizeFreely);
  label->SetRawText(std::string(kChars, 'a'));
  player.Step(1.0 / 30);  // a frame time to step by
  // Started half a second ago, every start within that time, each character fading over an hour:
  // the frames below all run inside the fade.
  label->TweenShow(3600, 0.25f, -0.5f);
  if (label->mTweenAlpha.size() != kChars) {
    state.SkipWithError("the fade-in did not start");
    return;
  }
  std::vector<int16_t> values(kChars, 0);
  std::vector<uint8_t> alphas(kChars, 0);
  const int step = static_cast<int>(engine::Time::deltaTime() * 255 / 3600);
  auto frame = [&] {
    label->Update();
    return label->mTweenAlpha[kChars - 1];
  };
  auto loop = [&] {
    for (std::size_t i = 0; i < kChars; ++i) {
      const int v = std::clamp<int>(values[i] + step, 0, 255);
      values[i] = static_cast<int16_t>(v);
      alphas[i] = static_cast<uint8_t>(v);
    }
    return alphas[kChars - 1];
  };
  bench::Clock::duration frameTime{}, loopTime{};
  for (auto _ : state) {
    bench::TimeBatch(loopTime, 64, loop);
    bench::TimeBatch(frameTime, 64, frame);
  }
  if (label->mTweenAlpha.size() != kChars) state.SkipWithError("the fade-in ended inside the run");
  state.counters["frame/loop"] = bench::Ratio(frameTime, loopTime);
}
BENCHMARK(BM_FadeInFrameOverPlainLoop);

BENCHMARK_MAIN();
