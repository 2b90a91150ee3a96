// Chat and label text utilities of the UI facade, each against a baseline on the same data in
// the same run:
// - StripSymbolExtents over 64 chat texts of 200 characters with 10 markup symbols each, against
//   copying the same texts character by character;
// - SetChildEllipsisText of a 100-character text on a label that overflows at its last
//   character (so every character is measured), against setting a 100-character text on the
//   same label once and reading its printed size.
// Run with scripts/bench_ratios.py bench_ui_text BM_Strip_UITools:BM_Strip_CharacterCopy
// BM_Ellipsis_UITools:BM_Ellipsis_SetTextOnce.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "toolkit/UIFont.h"
#include "toolkit/UILabel.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"

namespace {

constexpr int kTexts = 64;
constexpr int kChatLength = 200;
constexpr int kLabelText = 100;

// 200 characters: 10 symbols of the common kinds spread over plain words.
std::vector<std::string> ChatTexts() {
  const char* symbols[] = {"[b]", "[/b]", "[ff0000]", "[-]", "[i]", "[/i]", "[url=item:42]", "[/url]", "[80]",
                           "[00ff00ff]"};
  std::vector<std::string> texts;
  for (int t = 0; t < kTexts; ++t) {
    std::string s;
    int symbol = 0;
    for (int i = 0; static_cast<int>(s.size()) < kChatLength; ++i) {
      if (i % 16 == 5 && symbol < 10) {
        s += symbols[(symbol + t) % 10];
        ++symbol;
      } else {
        s += static_cast<char>('a' + (i * 7 + t) % 26);
        if (i % 6 == 0) s += ' ';
      }
    }
    s.resize(kChatLength);
    texts.push_back(std::move(s));
  }
  return texts;
}

struct Fixture {
  Fixture() {
    engine::RegisterModules({&UiModule()});
    ready = std::make_unique<engine::Engine>();
    texts = ChatTexts();
    auto* go = engine::GameObject::Create("lb");
    auto* font = go->AddComponent<toolkit::UIFont>();
    for (char32_t c = '!'; c <= '~'; ++c) {
      toolkit::BMGlyph g;
      g.id = static_cast<int>(c);
      g.width = g.advance = c == '.' ? 2 : 3;
      g.height = 12;
      font->glyphs.push_back(g);
    }
    font->MarkAsChanged();
    font->material = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
    label = go->AddComponent<toolkit::UILabel>();
    label->set_bitmapFont(font);
    label->set_overflowMethod(toolkit::UILabel::Overflow::ResizeHeight);
    label->SetDimensions(3 * kLabelText - 3, 20);
    for (int i = 0; i < kLabelText; ++i) {
      labelText += static_cast<char>('a' + i % 26);
      otherText += static_cast<char>('z' - i % 26);
    }
    labelObject = go;
  }
  std::unique_ptr<engine::Engine> ready;
  std::vector<std::string> texts;
  toolkit::UILabel* label = nullptr;
  engine::GameObject* labelObject = nullptr;
  std::string labelText, otherText;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_Strip_UITools(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state)
    for (const std::string& t : f.texts) benchmark::DoNotOptimize(UITools::StripSymbolExtents(t));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_Strip_UITools);

void BM_Strip_CharacterCopy(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state)
    for (const std::string& t : f.texts) {
      std::string out;
      out.reserve(t.size());
      for (char c : t) out += c;
      benchmark::DoNotOptimize(out);
    }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_Strip_CharacterCopy);

void BM_Ellipsis_UITools(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) UITools::SetChildEllipsisText(f.labelObject, "", f.labelText);
  if (f.label->text() != f.labelText.substr(0, kLabelText - 2) + "...") state.SkipWithError("the text was not cut");
}
BENCHMARK(BM_Ellipsis_UITools);

// Two texts in turn, so that each setting is a change the label lays out.
void BM_Ellipsis_SetTextOnce(benchmark::State& state) {
  Fixture& f = F();
  bool flip = false;
  for (auto _ : state) {
    f.label->set_text((flip = !flip) ? f.labelText : f.otherText);
    benchmark::DoNotOptimize(f.label->printedSize());
  }
}
BENCHMARK(BM_Ellipsis_SetTextOnce);

}  // namespace

BENCHMARK_MAIN();
