// A fling frame of the recycling grid (20 live items over 10,000 rows: the panel's move, the
// wrap pass over every item, the refills of the items that crossed an end, counted) against
// moving the same 20 item transforms by the same step in a plain loop; and a relayout of 100
// cells in three nested tables (measuring every cell's widgets, then placing) against placing
// the same rectangles from sizes computed beforehand; and the UI effect binders' late step (30
// effects of 10 renderers bound to the widgets of one panel: each binder reads its widget's draw
// call and writes queue and clip into every material) against writing the same queues and clip
// vectors into the same materials in a plain loop.// The rich-text widgets: an emoticon fill of a 200-character chat line with 10 emoticons, a
// chat-label SetText of 300 characters with text buttons, and a hyper-text build of 1,000
// characters in 10 text nodes, each against printing the same plain text once in a label of the
// same font; the mini-map's slow update (200 path dots, 50 markers, a quarter of them flagged, the
// player walking) and a carousel layout frame of 20 items, each against the same arithmetic over
// plain arrays; and the frame of 200 small progress widgets (66 countdown fills, 66 time sliders,
// 66 contest bars in their 0.2 s steps, a radar chart easing and three reels spinning) against
// their arithmetic on plain structs. The ratios are the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UIWidget.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "toolkit/UITexture.h"
#include "widgets/effects/UIEffectBinder.h"
#include "widgets/grid/UIBetterGrid.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "widgets/WidgetsPorts.h"
#include "widgets/carousel/UICircleGroup.h"
#include "widgets/chart/MeshUI.h"
#include "widgets/progress/ResourceProgressSlider.h"
#include "widgets/progress/TexFiller.h"
#include "widgets/progress/TimeSlider.h"
#include "widgets/reels/Slots.h"
#include "toolkit/UIProgressBar.h"
#include "widgets/minimap/MiniMap.h"
#include "widgets/layout/UITable.h"
#include "widgets/richtext/HyperText.h"
#include "widgets/richtext/QZUILable.h"
#include "widgets/richtext/RichLabelSupport.h"

#include "engine/font/FakeFontFace.h"
#include "engine/font/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UISpriteAnimation.h"
#include "ui/UITools.h"
#include "widgets/WidgetsModule.h"
#include "engine/core/Module.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

GameObject* Child(const char* name, GameObject* parent) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go;
}

void BM_GridFlingFrameOverPlainMove(benchmark::State& state) {
  engine::Engine engine;
  engine::Player player{engine};
  constexpr int kItems = 20, kRows = 10000, kItemSize = 40;
  constexpr float kStep = 45;  // a little more than an item a frame
  GameObject* viewGo = GameObject::Create("View");
  auto* panel = viewGo->AddComponent<toolkit::UIPanel>();
  panel->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
  panel->set_baseClipRegion(engine::Vector4(0, 0, 240, 600));
  auto* view = viewGo->AddComponent<toolkit::UIScrollView>();
  view->movement = toolkit::UIScrollView::Movement::Vertical;
  GameObject* gridGo = Child("Grid", viewGo);
  gridGo->transform()->set_localPosition(Vector3(0, 280, 0));
  for (int i = 0; i < kItems; ++i) Child("Item", gridGo)->AddComponent<toolkit::UIWidget>()->SetDimensions(220, 40);
  auto* grid = gridGo->AddComponent<UIBetterGrid>();
  grid->itemSize = kItemSize;
  int64_t fills = 0;
  grid->onInitializeItem = [&fills](GameObject* item, int, int row) {
    benchmark::DoNotOptimize(item);
    benchmark::DoNotOptimize(row);
    ++fills;
  };
  grid->SetItemCount(kRows);
  player.Step(1.0 / 60);

  // Forward until near the last row, then back, and so on.
  Transform* t = viewGo->transform();
  const float far = static_cast<float>(kRows * kItemSize) - 1000;
  float direction = 1;
  auto flingFrame = [&] {
    const float y = t->localPosition().y;
    if (y > far) direction = -1;
    else if (y < 1000 && direction < 0) direction = 1;
    view->MoveRelative(Vector3(0, kStep * direction, 0));
    return t->localPosition().y;
  };
  std::vector<Transform*> items;
  for (int i = 0; i < grid->GetActiveChildCount(); ++i) items.push_back(grid->GetActiveGO(i)->transform());
  float plainSign = 1;
  auto plainMove = [&] {
    const Vector3 step(0, kStep * plainSign, 0);
    for (Transform* item : items) item->set_localPosition(item->localPosition() + step);
    plainSign = -plainSign;
    return items.front()->localPosition().y;
  };
  for (int i = 0; i < 200; ++i) flingFrame();  // steady scrolling from here on
  fills = 0;
  bench::Clock::duration fling{}, plain{};
  int64_t frames = 0, flingAllocs = 0;
  for (auto _ : state) {
    bench::TimeBatch(plain, 64, plainMove);
    const int64_t a = bench::AllocationCount();
    bench::TimeBatch(fling, 64, flingFrame);
    flingAllocs += bench::AllocationCount() - a;
    frames += 64;
  }
  state.counters["fling/plain"] = bench::Ratio(fling, plain);
  state.counters["fills/frame"] = static_cast<double>(fills) / static_cast<double>(std::max<int64_t>(1, frames));
  // What a frame allocates comes from the items culling switches on and off (their widgets
  // leave and rejoin their panel), not from the wrap.
  state.counters["allocs/frame"] = static_cast<double>(flingAllocs) / static_cast<double>(std::max<int64_t>(1, frames));
}
BENCHMARK(BM_GridFlingFrameOverPlainMove);

// Three tables, one inside the next: the outer one a column of 20 cells and the middle table,
// the middle one rows of four of 30 cells and the inner table, the inner one rows of five of 50
// cells. Cells are single widgets of varied sizes centred on their origins.
struct NestedTables {
  std::vector<UITable*> innerFirst;            // inner, middle, outer: the order they lay out in
  std::vector<std::vector<Transform*>> cells;  // each table's children in sibling order
};

NestedTables MakeNestedTables(GameObject* root) {
  NestedTables out;
  GameObject* outer = Child("Outer", root);
  int n = 0;
  auto addCells = [&](GameObject* table, int count) {
    for (int i = 0; i < count; ++i, ++n) {
      GameObject* cell = Child("Cell", table);
      cell->AddComponent<toolkit::UIWidget>()->SetDimensions(40 + (n * 7) % 60, 20 + (n * 11) % 30);
    }
  };
  addCells(outer, 20);
  GameObject* middle = Child("Middle", outer);
  addCells(middle, 30);
  GameObject* inner = Child("Inner", middle);
  addCells(inner, 50);
  const std::pair<GameObject*, int> tables[] = {{inner, 5}, {middle, 4}, {outer, 1}};
  for (auto [go, columns] : tables) {
    auto* table = go->AddComponent<UITable>();
    table->columns = columns;
    out.innerFirst.push_back(table);
    std::vector<Transform*> children;
    for (int i = 0; i < go->transform()->childCount(); ++i) children.push_back(go->transform()->GetChild(i));
    out.cells.push_back(std::move(children));
  }
  return out;
}

// The plain placement: each table's cells in rows of `columns`, columns as wide as their widest
// cell and rows as tall as their tallest, each cell centred on its origin at its column's left
// edge and its row's top, from sizes known beforehand; a nested table's block is a cell whose
// origin is its top-left corner.
struct PlainTable {
  int columns;
  std::vector<Transform*> cells;
  std::vector<engine::Vector2> sizes;
  std::vector<bool> block;
  std::vector<float> widths, heights;
};

void PlaceFromSizes(PlainTable& t) {
  const size_t count = t.cells.size();
  const size_t perRow = static_cast<size_t>(t.columns);
  t.widths.assign(perRow, 0);
  t.heights.assign((count + perRow - 1) / perRow, 0);
  for (size_t i = 0; i < count; ++i) {
    t.widths[i % perRow] = std::max(t.widths[i % perRow], t.sizes[i].x);
    t.heights[i / perRow] = std::max(t.heights[i / perRow], t.sizes[i].y);
  }
  float x = 0, y = 0;
  for (size_t i = 0; i < count; ++i) {
    const engine::Vector2 s = t.sizes[i];
    const Vector3 at = t.block[i] ? Vector3(x, y, 0) : Vector3(x + s.x / 2, y - s.y / 2, 0);
    t.cells[i]->set_localPosition(at);
    x += t.widths[i % perRow];
    if ((i + 1) % perRow == 0) {
      x = 0;
      y -= t.heights[i / perRow];
    }
  }
}

void BM_NestedTableRelayoutOverPlacingKnownSizes(benchmark::State& state) {
  engine::Engine engine;
  engine::Player player{engine};
  GameObject* root = GameObject::Create("Root");
  root->AddComponent<toolkit::UIPanel>();
  NestedTables tables = MakeNestedTables(root);
  player.Step(1.0 / 60);  // the first-frame layouts
  auto relayout = [&] {
    for (UITable* table : tables.innerFirst) table->Reposition();
    return tables.cells.back().front()->localPosition().y;
  };

  // The same rectangles, measured once: a cell's widget size, a nested table's laid-out block.
  std::vector<PlainTable> plain;
  for (size_t k = 0; k < tables.innerFirst.size(); ++k) {
    PlainTable p{tables.innerFirst[k]->columns, tables.cells[k], {}, {}, {}, {}};
    for (Transform* cell : p.cells) {
      auto* widget = cell->GetComponent<toolkit::UIWidget>();
      const bool block = widget == nullptr;
      p.sizes.push_back(block ? engine::Vector2(0, 0) : widget->localSize());
      p.block.push_back(block);
    }
    if (k > 0) {  // the nested block's size, from the table below once placed
      PlaceFromSizes(plain.back());
      float w = 0, h = 0;
      for (float v : plain.back().widths) w += v;
      for (float v : plain.back().heights) h += v;
      for (size_t i = 0; i < p.block.size(); ++i)
        if (p.block[i]) p.sizes[i] = engine::Vector2(w, h);
    }
    plain.push_back(std::move(p));
  }
  auto place = [&] {
    for (PlainTable& p : plain) PlaceFromSizes(p);
    return plain.back().cells.front()->localPosition().y;
  };

  bench::Clock::duration tableTime{}, placeTime{};
  for (auto _ : state) {
    bench::TimeBatch(placeTime, 8, place);
    bench::TimeBatch(tableTime, 8, relayout);
  }
  state.counters["relayout/place"] = bench::Ratio(tableTime, placeTime);
}
BENCHMARK(BM_NestedTableRelayoutOverPlacingKnownSizes);

void BM_EffectBinderLateStepOverPlainMaterialWrites(benchmark::State& state) {
  engine::Engine engine;
  engine::Player player{engine};
  constexpr int kEffects = 30, kRenderers = 10;
  GameObject* root = GameObject::Create("Root");
  root->AddComponent<toolkit::UIPanel>();
  engine::Shader* shader = engine::Shader::Find("Unlit/Transparent Colored");
  std::vector<engine::Material*> plainMaterials;
  std::vector<UIEffectBinder*> binders;
  for (int e = 0; e < kEffects; ++e) {
    // A widget of its own material, so that each effect sits behind its own draw call.
    auto* widget = Child("Widget", root)->AddComponent<toolkit::UITexture>();
    widget->SetDimensions(40, 40);
    widget->set_depth(e);
    auto* m = engine::Object::New<engine::Material>(shader);
    m->set_mainTexture(engine::Object::New<engine::Texture2D>(4, 4));
    widget->set_material(m);
    GameObject* fx = Child("Effect", root);
    for (int r = 0; r < kRenderers; ++r) {
      auto* renderer = Child("Part", fx)->AddComponent<engine::MeshRenderer>();
      renderer->set_sharedMaterial(engine::Object::New<engine::Material>(shader));
    }
    auto* binder = fx->AddComponent<UIEffectBinder>();
    binder->SetParentUIWidget(widget);
    binders.push_back(binder);
  }
  player.Step(1.0 / 60);  // draw calls, queues and the materials' own instances
  std::vector<int> plainQueues;
  for (UIEffectBinder* b : binders)
    for (const auto& ref : b->comList) {
      plainMaterials.push_back(ref.get()->material());
      plainQueues.push_back(b->LastQueue + static_cast<int>(b->comList.size()));
    }
  const engine::Vector4 clip = binders.front()->Clip;
  auto binderStep = [&] {
    UIEffectBinder::UpdateAll();
    return plainMaterials.back()->renderQueue();
  };
  auto plainStep = [&] {
    for (std::size_t i = 0; i < plainMaterials.size(); ++i) {
      plainMaterials[i]->set_renderQueue(plainQueues[i]);
      plainMaterials[i]->SetVector("_Clip", clip);
    }
    return plainMaterials.back()->renderQueue();
  };
  bench::Clock::duration binderTime{}, plainTime{};
  int64_t steps = 0, binderAllocs = 0;
  for (auto _ : state) {
    bench::TimeBatch(plainTime, 64, plainStep);
    const int64_t a = bench::AllocationCount();
    bench::TimeBatch(binderTime, 64, binderStep);
    binderAllocs += bench::AllocationCount() - a;
    steps += 64;
  }
  state.counters["binders/plain"] = bench::Ratio(binderTime, plainTime);
  state.counters["allocs/step"] = static_cast<double>(binderAllocs) / static_cast<double>(std::max<int64_t>(1, steps));
}
BENCHMARK(BM_EffectBinderLateStepOverPlainMaterialWrites);

// ---- rich text -------------------------------------------------------------------------------

// A dynamic font of fixed metrics (ASCII 8 wide at 16, the blank 4), an atlas with the emoticon
// frames, and a label that prints in them.
struct RichTextBench {
  // The widgets' types and ports, before the engine that uses them.
  struct Registered {
    Registered() { engine::RegisterModules({&WidgetsModule()}); }
  } registered;
  RichTextBench() {
    auto face = std::make_unique<engine::FakeFontFace>(16);
    for (char32_t c = '!'; c <= '~'; ++c) face->Add(c, {8, 12, 0, 12, 8});
    face->Add(' ', {0, 0, 0, 0, 4});
    font = engine::Object::New<engine::Font>("fixed", std::move(face));
    auto* atlasGo = GameObject::Create("atlas");
    atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
    auto* m = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
    m->set_mainTexture(engine::Object::New<engine::Texture2D>(64, 64));
    atlas->spriteMaterial = m;
    atlas->spriteList.push_back({"22_0", 0, 0, 50, 50});
    atlas->MarkAsChanged();
  }
  toolkit::UILabel* Label(const char* name, int width, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    auto* label = go->AddComponent<toolkit::UILabel>();
    label->set_trueTypeFont(font);
    label->set_fontSize(16);
    label->set_pivot(toolkit::UIWidget::Pivot::TopLeft);
    label->set_overflowMethod(toolkit::UILabel::Overflow::ResizeHeight);
    label->SetDimensions(width, 16);
    return label;
  }
  // The plain form: the text set once and printed once, glyph quads and all.
  double PrintOnce(toolkit::UILabel* label, const std::string& text) {
    label->SetRawText(text);
    const std::string& printed = label->processedText();
    label->UpdatePrinterSettings();
    toolkit::TextPrinter::Prepare(printed);
    verts.clear();
    uvs.clear();
    cols.clear();
    toolkit::TextPrinter::Print(printed, verts, uvs, cols);
    return static_cast<double>(verts.size());
  }
  engine::Engine engine;
  engine::Player player{engine};
  engine::Font* font = nullptr;
  toolkit::UIAtlas* atlas = nullptr;
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uvs;
  std::vector<engine::Color> cols;
};

void BM_EmotionFillOverPlainPrint(benchmark::State& state) {
  RichTextBench world;
  toolkit::UILabel* label = world.Label("chat", 600);
  GameObject* tmpl = Child("emotion", label->gameObject());
  GameObject* spriteGo = Child("sprite", tmpl);
  auto* sprite = spriteGo->AddComponent<toolkit::UISprite>();
  sprite->set_atlas(world.atlas);
  sprite->SetDimensions(50, 50);
  spriteGo->AddComponent<toolkit::UISpriteAnimation>();
  tmpl->SetActive(false);
  std::string line;
  for (int i = 0; i < 10; ++i) line += "chat words here #022";  // 20 characters, one emoticon
  toolkit::UILabel* plainLabel = world.Label("plain", 600);
  bench::Clock::duration fill{}, plain{};
  for (auto _ : state) {
    bench::TimeBatch(plain, 4, [&] { return world.PrintOnce(plainLabel, line); });
    bench::TimeBatch(fill, 4, [&] {
      UITools::FillEmotionLabel(label->gameObject(), line, nullptr, false, false);
      return label->text().size();
    });
  }
  state.counters["fill/print"] = bench::Ratio(fill, plain);
}
BENCHMARK(BM_EmotionFillOverPlainPrint);

void BM_ChatLabelSetTextOverPlainPrint(benchmark::State& state) {
  RichTextBench world;
  GameObject* go = GameObject::Create("chat");
  world.Label("template", 400, go);
  auto* chat = go->AddComponent<QZUILable>();
  chat->Width = 400;
  std::string text;
  for (int i = 0; i < 10; ++i) text += "say hello to [[7#the keeper]]!";  // 30 characters, one button
  int clicks = 0;
  const QZUILable::CallBack callback([&clicks](std::string) { ++clicks; });
  toolkit::UILabel* plainLabel = world.Label("plain", 400);
  bench::Clock::duration set{}, plain{};
  for (auto _ : state) {
    bench::TimeBatch(plain, 4, [&] { return world.PrintOnce(plainLabel, text); });
    bench::TimeBatch(set, 4, [&] {
      chat->SetText(text, callback);
      return chat->elementList.size();
    });
  }
  benchmark::DoNotOptimize(clicks);
  state.counters["settext/print"] = bench::Ratio(set, plain);
}
BENCHMARK(BM_ChatLabelSetTextOverPlainPrint);

void BM_HyperTextBuildOverPlainPrint(benchmark::State& state) {
  RichTextBench world;
  GameObject* go = GameObject::Create("notice");
  auto* widget = go->AddComponent<toolkit::UIWidget>();
  widget->SetDimensions(400, 300);
  auto* hyper = go->AddComponent<HyperText>();
  const std::string words = "notice of the day: the keeper waits by the pond with a gift for every player. ";
  std::string run;
  while (run.size() < 100) run += words;
  run.resize(100);
  std::string json = R"({"notice":[)";
  std::string all;
  for (int i = 0; i < 10; ++i) {
    json += std::string(i ? "," : "") + R"({"Type":2,"Size":"16|0","Color":"#ffcc00","Text":")" + run + R"("})";
    all += run;
  }
  json += "]}";
  toolkit::UILabel* plainLabel = world.Label("plain", 400);
  bench::Clock::duration build{}, plain{};
  for (auto _ : state) {
    bench::TimeBatch(plain, 2, [&] { return world.PrintOnce(plainLabel, all); });
    bench::TimeBatch(build, 2, [&] {
      hyper->SetText(json);
      for (const auto& node : hyper->mContentList) {
        static_cast<TextNode*>(node.get())->m_pLabel->set_trueTypeFont(world.font);
        node->IsEnd = true;
      }
      hyper->BuildContent();
      return hyper->mContentList.size();
    });
  }
  state.counters["build/print"] = bench::Ratio(build, plain);
}
BENCHMARK(BM_HyperTextBuildOverPlainPrint);

// ---- the mini-map's slow update

class BenchController : public IWidgetMainPlayer {
 public:
  engine::Transform* Transform() override { return player; }
  engine::Transform* player = nullptr;
};

// The plain form: the same dots and markers as position arrays, the same nearest-dot search,
// visibility tests, edge points and angles, written to arrays.
struct PlainMarks {
  std::vector<engine::Vector2> dots, marks;
  std::vector<bool> flagged;
  std::vector<Vector3> dotAt, markAt, arrowAt;
  std::vector<float> arrowAngle;
  std::vector<bool> dotShown, markShown;
};

float PlainSlowUpdate(PlainMarks& m, engine::Vector2 p, float view, float pw, float ph, float scale) {
  auto map = [&](engine::Vector2 v) { return Vector3(pw * v.x / view, ph * v.y / view, 0); };
  int nearest = 0;
  float best = 3.4e38f;
  for (size_t i = 0; i < m.dots.size(); ++i) {
    const engine::Vector2 v = m.dots[i] - p;
    const float d = std::sqrt(v.x * v.x + v.y * v.y);
    if (d < best) best = d, nearest = static_cast<int>(i);
  }
  for (size_t i = 0; i < m.dots.size(); ++i) {
    const engine::Vector2 v = m.dots[i] - p;
    m.dotShown[i] = static_cast<int>(i) > nearest && std::fabs(v.x) < view && std::fabs(v.y) < view;
    if (m.dotShown[i]) m.dotAt[i] = map(v);
  }
  const float half = view / 2;
  for (size_t i = 0; i < m.marks.size(); ++i) {
    const engine::Vector2 v = (m.marks[i] - p) / scale;
    const float ax = std::fabs(v.x), ay = std::fabs(v.y);
    m.markShown[i] = !(ax >= half || ay >= half);
    if (m.markShown[i]) {
      m.markAt[i] = map(v);
    } else if (m.flagged[i]) {
      const engine::Vector2 edge = ax > ay ? v * (half / ax) : v * (half / ay);
      m.arrowAt[i] = map(edge);
      m.arrowAngle[i] = std::atan2(edge.y, edge.x) * 57.29578f;
    }
  }
  return m.dotAt.back().x + m.markAt.back().x + m.arrowAngle.back();
}

void BM_MiniMapSlowUpdateOverPlainArithmetic(benchmark::State& state) {
  engine::RegisterModules({&WidgetsModule()});
  engine::Engine engine;
  engine::Player player{engine};
  constexpr int kDots = 200, kMarkers = 50;
  auto* scene = GameObject::Create("SceneManager")->AddComponent<SceneManager>();
  scene->mCurSceneWidth = scene->mCurSceneHeight = 1000;
  BenchController controller;
  controller.player = GameObject::Create("MainPlayer")->transform();
  WidgetsPorts::SetMainPlayer(&controller);
  GameObject* mapGo = GameObject::Create("Map");
  GameObject* icons = Child("TipsIcon", mapGo);
  GameObject* point = Child("MapPoint", icons);
  point->AddComponent<toolkit::UISprite>()->SetDimensions(10, 10);
  point->SetActive(false);
  Child("ArrowMsg", icons)->AddComponent<toolkit::UISprite>()->SetDimensions(16, 8);
  mapGo->AddComponent<toolkit::UITexture>()->SetDimensions(200, 200);
  auto* map = mapGo->AddComponent<MiniMap>();

  // A path walked east through the window, markers around it; the player walks along it.
  PlainMarks plain;
  std::vector<engine::Vector2> path;
  for (int i = 0; i < kDots; ++i) path.emplace_back(300 + 2.0f * static_cast<float>(i), 500 + 20 * std::sin(0.1f * i));
  map->OnEventFindPath("dot", "flag", path);
  plain.dots = path;
  for (int i = 0; i < kMarkers; ++i) {
    const engine::Vector2 at(300 + 9.0f * static_cast<float>(i), 420 + 4.0f * static_cast<float>(i % 40));
    auto icon = map->AddTipsIconToMap("npc", at, TipsIcon::ePointType::eNpc, i);
    const bool flag = i % 4 == 0;
    if (flag) map->SetAlert(icon, true);
    plain.marks.push_back(at);
    plain.flagged.push_back(flag);
  }
  plain.dotAt.resize(kDots);
  plain.dotShown.resize(kDots);
  plain.markAt.resize(kMarkers);
  plain.arrowAt.resize(kMarkers);
  plain.arrowAngle.resize(kMarkers);
  plain.markShown.resize(kMarkers);

  float x = 300;
  auto walk = [&] {
    x = x > 700 ? 300 : x + 1.5f;
    return x;
  };
  auto update = [&] {
    const float at = walk();
    map->SlowUpdate(Vector3(at, 0, 500));
    return map->mPathIndex;
  };
  auto arithmetic = [&] {
    const float at = walk();
    return PlainSlowUpdate(plain, engine::Vector2(at, 500), map->mViewLength, map->mMapPixelWidth,
                           map->mMapPixelHeight, map->fScale);
  };
  for (int i = 0; i < 300; ++i) update();  // every arrow made, every icon settled
  bench::Clock::duration ours{}, baseline{};
  int64_t updates = 0, allocs = 0;
  for (auto _ : state) {
    bench::TimeBatch(baseline, 16, arithmetic);
    const int64_t a = bench::AllocationCount();
    bench::TimeBatch(ours, 16, update);
    allocs += bench::AllocationCount() - a;
    updates += 16;
  }
  state.counters["update/plain"] = bench::Ratio(ours, baseline);
  state.counters["allocs/update"] = static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(1, updates));
  WidgetsPorts::SetMainPlayer(nullptr);
}
BENCHMARK(BM_MiniMapSlowUpdateOverPlainArithmetic);

// ---- a carousel layout frame

// The plain form: the ellipse, scale, grey and depth order of the same items into arrays.
struct PlainRing {
  std::vector<Vector3> pos;
  std::vector<float> scale, grey;
  std::vector<int> depth;
  std::vector<int> order;
};

float PlainLayout(PlainRing& r, float angle, float step, float q) {
  const int n = static_cast<int>(r.pos.size());
  const float half = step / 2;
  int selected = 0;
  for (int i = 0; i < n; ++i) {
    float t = angle + static_cast<float>(i) * step;
    if (t < 0) t = std::fmod(t, 360.0f) + 360;
    if (t > 360) t = std::fmod(t, 360.0f);
    float a = t == 180 ? 180 : (t > 180 ? t - 360 : t) * q;
    if (a < 0) a += 360;
    const float rad = a * 3.14159265f / 180;
    const float c = std::cos(rad);
    r.pos[static_cast<size_t>(i)] = Vector3(700 * std::sin(rad), 100 * c, c);
    const float k = (c + 1) * 0.5f;
    float s = 0.5f + 0.5f * k;
    if (a < half || a > 360 - half) {
      const float d = a >= 360 - half ? 360 - a : a;
      const float f = 1 - d / half;
      s += 0.3f * f * f;
    }
    r.scale[static_cast<size_t>(i)] = s;
    r.grey[static_cast<size_t>(i)] = std::max(0.01f, -0.3f + k * 1.3f);
    if (s > r.scale[static_cast<size_t>(selected)]) selected = i;
  }
  r.order.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) r.order[static_cast<size_t>(i)] = i;
  int depth = 5;
  for (size_t left = r.order.size(); left > 0; --left) {
    size_t back = 0;
    for (size_t j = 1; j < left; ++j)
      if (r.pos[static_cast<size_t>(r.order[j])].z < r.pos[static_cast<size_t>(r.order[back])].z) back = j;
    depth += 20;
    r.depth[static_cast<size_t>(r.order[back])] = depth;
    r.order.erase(r.order.begin() + static_cast<std::ptrdiff_t>(back));
  }
  return r.scale[static_cast<size_t>(selected)];
}

void BM_CarouselLayoutFrameOverPlainArithmetic(benchmark::State& state) {
  engine::Engine engine;
  engine::Player player{engine};
  constexpr int kItems = 20;
  GameObject* ringGo = GameObject::Create("Ring");
  ringGo->AddComponent<toolkit::UIPanel>();
  for (int i = 0; i < kItems; ++i) {
    GameObject* item = Child("Item", ringGo);
    item->AddComponent<toolkit::UITexture>()->SetDimensions(100, 100);
    Child("Badge", item)->AddComponent<toolkit::UIWidget>()->SetDimensions(40, 10);
  }
  auto* ring = ringGo->AddComponent<UICircleGroup>();
  player.Step(1.0 / 60);
  PlainRing plain{std::vector<Vector3>(kItems), std::vector<float>(kItems), std::vector<float>(kItems),
                  std::vector<int>(kItems), {}};
  float angle = 0;
  auto layout = [&] {
    angle += 1.7f;
    ring->mfAngle = angle;
    ring->Caculate();
    return ring->mSelectItemGo.get();
  };
  auto arithmetic = [&] {
    angle += 1.7f;
    return PlainLayout(plain, angle, ring->mDetAngle, ring->mQ);
  };
  for (int i = 0; i < 100; ++i) layout();
  bench::Clock::duration ours{}, baseline{};
  int64_t frames = 0, allocs = 0;
  for (auto _ : state) {
    bench::TimeBatch(baseline, 64, arithmetic);
    const int64_t a = bench::AllocationCount();
    bench::TimeBatch(ours, 64, layout);
    allocs += bench::AllocationCount() - a;
    frames += 64;
  }
  state.counters["layout/plain"] = bench::Ratio(ours, baseline);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(1, frames));
}
BENCHMARK(BM_CarouselLayoutFrameOverPlainArithmetic);

// ---- a frame of small progress widgets

// The plain form of the same frame: fills and sliders as fractions of their times, bars stepping
// every 0.2 s, the chart easing six values into corners, reel items moving and wrapping.
struct PlainProgress {
  std::vector<float> fillTarget, fill, sliderDest, slider;
  std::vector<float> barProgress, barSince, barValue;
  std::array<float, 6> chartValue{}, chartTarget{};
  std::array<Vector3, 7> corners{};
  float chartElapsed = 0;
  std::vector<float> itemY;
  std::vector<int> wrap;
};

float PlainFrame(PlainProgress& p, float now, float dt) {
  float sum = 0;
  for (size_t i = 0; i < p.fill.size(); ++i) {
    p.fill[i] = 1 - (p.fillTarget[i] - now) / 1000;
    sum += p.fill[i];
  }
  for (size_t i = 0; i < p.slider.size(); ++i) {
    p.slider[i] = 1 - (p.sliderDest[i] - now) / 1000;
    sum += p.slider[i];
  }
  for (size_t i = 0; i < p.barValue.size(); ++i) {
    p.barSince[i] += dt;
    if (p.barSince[i] < 0.2f) continue;
    p.barProgress[i] += p.barSince[i] * 0.5f;
    p.barSince[i] = 0;
    p.barValue[i] = p.barProgress[i] / 100;
    if (std::fabs(p.barValue[i]) >= 1) p.barProgress[i] = -100;
    sum += p.barValue[i];
  }
  p.chartElapsed += dt;
  const float t = std::min(1.0f, p.chartElapsed / 0.8f);
  if (p.chartElapsed > 0.8f) {
    p.chartElapsed = 0;
    for (float& v : p.chartTarget) v = 1 - v;
  }
  const float y = 5.1961527f;
  const Vector3 unit[6] = {{-3, y, 0}, {3, y, 0}, {6, 0, 0}, {3, -y, 0}, {-3, -y, 0}, {-6, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    p.chartValue[i] += (p.chartTarget[i] - p.chartValue[i]) * t;
    p.corners[i] = unit[i] * p.chartValue[i];
  }
  for (size_t i = 0; i < p.itemY.size(); ++i) {
    if (p.itemY[i] - 50 > 150) {
      p.itemY[i] -= 400;
      p.wrap[i / 4] = (p.wrap[i / 4] + 1) % 10;
    }
    p.itemY[i] += dt * 2000;
  }
  return sum + p.corners[2].x + p.itemY[0];
}

void BM_ProgressWidgetsFrameOverPlainArithmetic(benchmark::State& state) {
  engine::Engine engine;
  engine::Player player{engine};
  constexpr int kEach = 66;
  constexpr float kDt = 1.0f / 30;
  GameObject* panel = GameObject::Create("Panel");
  panel->AddComponent<toolkit::UIPanel>();
  std::vector<TexFiller*> fills;
  std::vector<TimeSlider*> sliders;
  std::vector<ResourceProgressSlider*> bars;
  for (int i = 0; i < kEach; ++i) {
    GameObject* f = Child("Fill", panel);
    f->AddComponent<toolkit::UITexture>()->SetDimensions(100, 10);
    fills.push_back(f->AddComponent<TexFiller>());
    GameObject* s = Child("Slider", panel);
    auto* fg = Child("fg", s)->AddComponent<toolkit::UITexture>();
    fg->SetDimensions(100, 10);
    s->AddComponent<toolkit::UISlider>()->foregroundWidget = fg;
    sliders.push_back(s->AddComponent<TimeSlider>());
    GameObject* b = Child("Bar", panel);
    Child("neutral", b)->AddComponent<toolkit::UISprite>()->SetDimensions(10, 10);
    for (const char* side : {"leftBar", "rightBar"}) {
      GameObject* barGo = Child(side, b);
      auto* bfg = Child("Foreground", barGo)->AddComponent<toolkit::UISprite>();
      bfg->SetDimensions(100, 10);
      Child("Background", barGo)->AddComponent<toolkit::UISprite>()->SetDimensions(100, 10);
      barGo->AddComponent<toolkit::UIScrollBar>()->foregroundWidget = bfg;
    }
    Child("fdf", b);
    bars.push_back(b->AddComponent<ResourceProgressSlider>());
  }
  auto* chart = Child("Chart", panel)->AddComponent<MeshUI>();
  GameObject* reelsGo = Child("Reels", panel);
  auto* clip = reelsGo->AddComponent<toolkit::UIPanel>();
  clip->set_clipping(toolkit::UIPanel::Clipping::SoftClip);
  clip->set_baseClipRegion(engine::Vector4(0, 0, 300, 300));
  for (int c = 0; c < 3; ++c) {
    GameObject* column = Child("Col", reelsGo);
    for (int i = 0; i < 4; ++i) Child("Item", column)->transform()->set_localPosition(Vector3(0, -100.0f * i, 0));
  }
  auto* reels = reelsGo->AddComponent<Slots>();
  player.Step(kDt);
  for (int i = 0; i < kEach; ++i) {
    fills[static_cast<size_t>(i)]->SetValue(0, 1000, nullptr);
    sliders[static_cast<size_t>(i)]->SetValue(0, 1000, nullptr);
    bars[static_cast<size_t>(i)]->InitObj(false);
    bars[static_cast<size_t>(i)]->InitData(100, 10, i % 2 == 0);
    bars[static_cast<size_t>(i)]->DoAction(-100, 0.0005f);
  }
  reels->InitItemList(reelsGo, 100);
  reels->SetColDataMsg(10);
  player.Step(kDt);
  // One frame of the widgets' own bodies; spent ones start again, as a panel's scripts would.
  float shift = 0;
  auto frame = [&] {
    for (TexFiller* f : fills) f->LateUpdate();
    for (TimeSlider* s : sliders) s->LateUpdate();
    for (ResourceProgressSlider* b : bars) {
      b->Update();
      if (b->speed == 0) b->DoAction(-100, 0.0005f);
    }
    if (!chart->bUpdate) {
      shift = 1 - shift;
      chart->SetPointValue({shift, 0.5f, 1 - shift, 0.25f, shift, 0.75f});
    }
    chart->Update();
    if (reels->IsStop()) {
      reels->SetMoveTime(2);
      reels->StartMove();
    }
    reels->LateUpdate();
    return reels->mWarpIndexList[0];
  };
  PlainProgress plain;
  plain.fillTarget.assign(kEach, 1000);
  plain.fill.assign(kEach, 0);
  plain.sliderDest.assign(kEach, 1000);
  plain.slider.assign(kEach, 0);
  plain.barProgress.assign(kEach, -100);
  plain.barSince.assign(kEach, 0);
  plain.barValue.assign(kEach, 0);
  plain.itemY.assign(12, 0);
  plain.wrap.assign(3, 0);
  float now = 0;
  auto arithmetic = [&] {
    now += kDt;
    return PlainFrame(plain, now, kDt);
  };
  for (int i = 0; i < 100; ++i) frame();
  bench::Clock::duration ours{}, baseline{};
  int64_t frames = 0, allocs = 0;
  for (auto _ : state) {
    bench::TimeBatch(baseline, 64, arithmetic);
    const int64_t a = bench::AllocationCount();
    bench::TimeBatch(ours, 64, frame);
    allocs += bench::AllocationCount() - a;
    frames += 64;
  }
  state.counters["frame/plain"] = bench::Ratio(ours, baseline);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(1, frames));
}
BENCHMARK(BM_ProgressWidgetsFrameOverPlainArithmetic);

}  // namespace

BENCHMARK_MAIN();
