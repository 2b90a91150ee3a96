// UITools.FillLabel on 500 labels, each from its own styled row with two arguments (the row's
// style applied, the pieces formatted in, time tags looked for), against setting the same final
// texts on the same labels directly, in the same run. Panels fill their labels this way each time
// they open. The ratio of the two times is the figure: what the lookup, the style and the
// formatting cost on top of the text assignment itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GenericConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "toolkit/UILabel.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"

namespace {

constexpr int kLabels = 500;

std::string Key(int i) { return "label_" + std::to_string(i); }

// Two rounds of arguments, so that every fill changes the text as a panel's fresh open does.
struct Fixture {
  Fixture() {
    engine::RegisterModules({&UiModule()});
    engine = std::make_unique<engine::Engine>();
    std::string language = "ID\tKey\tText\tFontStyle\r\n";
    for (int i = 0; i < kLabels; ++i)
      language += std::to_string(i + 1) + "\t" + Key(i) + "\tItem " + std::to_string(i) + ": {0} of {1}\t" +
                  std::to_string(i % 3 + 1) + "\r\n";
    LanguageConfig::New()->LoadLanguageConfig(language);
    GenericConfig::New("FontStyleConfig")
        ->LoadConfig(
            "ID\tfontpath\tOutlineInfo\tShadowInfo\tFontSize\tFontSpacing\tgradientTop\tgradientBottom\tstyle\r\n"
            "1\t\t0|0|0|1|1\t\t22\t\t255|230|150\t\t1\r\n"
            "2\t\t\t0|0|0|2|2\t20\t1|1\t10|20|30\t40|50|60\t0\r\n"
            "3\t\t\t\t18\t\t\t\t2\r\n");
    for (int i = 0; i < kLabels; ++i) {
      keys.push_back(Key(i));
      labels.push_back(engine::GameObject::Create(Key(i))->AddComponent<toolkit::UILabel>());
      for (int round = 0; round < 2; ++round)
        appends[round].push_back(std::to_string(i + round) + "," + std::to_string(kLabels));
    }
    // The texts the fills end with, for the baseline.
    for (int round = 0; round < 2; ++round)
      for (int i = 0; i < kLabels; ++i) {
        UITools::FillLabel(labels[i], keys[i], appends[round][i]);
        finals[round].push_back(labels[i]->text());
      }
  }
  std::unique_ptr<engine::Engine> engine;
  std::vector<std::string> keys;
  std::vector<toolkit::UILabel*> labels;
  std::vector<std::string> appends[2], finals[2];
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_FillLabel_StyledRows(benchmark::State& state) {
  Fixture& f = Shared();
  int round = 0;
  for (auto _ : state) {
    round ^= 1;
    for (int i = 0; i < kLabels; ++i) UITools::FillLabel(f.labels[i], f.keys[i], f.appends[round][i]);
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_FillLabel_StyledRows);

void BM_FillLabel_DirectTexts(benchmark::State& state) {
  Fixture& f = Shared();
  int round = 0;
  for (auto _ : state) {
    round ^= 1;
    for (int i = 0; i < kLabels; ++i) f.labels[i]->set_text(f.finals[round][i]);
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_FillLabel_DirectTexts);

}  // namespace

BENCHMARK_MAIN();
