// The late step of 100, 300 and 1,000 head displays (every one on screen or every second one off
// screen; crowd mode on or off) against a plain loop doing the same visibility test and placement
// maths over an array of structs. Pair each BM_LateStep/<args> with BM_PlainLoop/<args>.
// The text of the displays, on the real font of the sample package: the rebuild of a 20-character
// name line in an outlined 30 px style (five quads a character) against filling the same five
// lists from glyph records looked up before the loop, with the allocations of a rebuild after
// warm-up; and the re-texturing of 500 such displays after a font-texture rebuild against
// recomputing the same texture coordinates from glyph records in a plain loop. Both report
// "<form>/plain" ratios measured in alternating batches.
// The speech bubbles on the same font: a bubble build of 100 characters with 5 emoticons (markup,
// wrap, line cut, glyph, emoticon and frame meshes) against filling the same arrays from glyph
// records and lines found before; and the per-frame step of 200 showing bubbles (time test,
// emoticon frame, screen-top hold) against a loop of one time test and one projection each.
// The toasts: 100 messages (five keys with ten argument lists, so the limit of three refuses some)
// queued through the same-message check and stepped frame by frame until every one has shown and
// left, against a plain vector queue with the same checks and spacing ("toasts/plain"); and the
// screen-edge arrows' check over 50 tracked roles against the same sector calls in a loop
// ("check/plain").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "presentation/AutoSystemSetting.h"
#include "BenchSupport.h"
#include "engine/font/Font.h"
#include "engine/render/Mesh.h"
#include "hud/GlyphCell.h"
#include "hud/HeadNameManager.h"
#include "scene/SceneManager.h"
#include "widgets/richtext/FontStyleConfig.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "hud/HeadName.h"
#include "hud/HudModule.h"
#include "hud/UIArrowPromptMgr.h"
#include "hud/VerticalMsgManager.h"
#include "toolkit/UIWidget.h"
#include "roles/RoleObject.h"

namespace {

using engine::Vector3;


// Role i stands on a ring 6 to 26 units from the camera; every second one is off screen when asked.
Vector3 Spot(int i) {
  // The angle grows by 0.37 radians a role, and the radius runs from 6 to 25 and starts again
  // every 20 roles: role 23 gets radius 9 at 8.51 radians. The ring is centred on the origin, and
  // World's camera stands above that point.
  const float a = static_cast<float>(i) * 0.37f;
  const float r = 6.0f + static_cast<float>(i % 20);
  return Vector3(r * std::cos(a), 0, r * std::sin(a));
}

// The scene of the late-step benchmark. The engine is the first member, so it exists before the
// constructor body creates objects and is destroyed after the other members. The caller registers
// the modules before it makes a World.
struct World {
  explicit World(int n, bool halfOff, bool crowdMode) {
    engine::GameObject::Create("crowd mode")->AddComponent<RoleLowQuality>()->IsLowQuality = crowdMode;
    camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->transform()->set_position(Vector3(0, 3, 0));
    for (int i = 0; i < n; ++i) {
      auto* role = engine::GameObject::Create("role")->AddComponent<RoleObject>();
      role->IsPlayer = true;
      // With halfOff the odd roles are off screen, so 100 roles give 50 displays on screen.
      // BM_PlainLoop follows the same rule.
      role->IsInScreen = !(halfOff && i % 2 == 1);
      role->transform()->set_position(Spot(i));
      auto* holder = engine::GameObject::Create("HeadName");
      holder->transform()->SetParent(role->transform(), false);
      auto* d = holder->AddComponent<HeadName>();
      d->Create(role);
      d->set_ShowCamera(camera);
      d->SetRangeVisible(true);
      d->IsDirty = false;
      displays.push_back(d);
    }
  }

  engine::Engine engine;
  engine::Camera* camera = nullptr;
  std::vector<HeadName*> displays;
};

// The same state a display reads, as plain data.
struct PlainDisplay {
  Vector3 anchor;
  float bodyRadius = 0.7f;
  // lastInScreen starts true, so a display that begins off screen changes its layer once, in the
  // first frame it is placed.
  bool inScreen = true, lastInScreen = true, visible = true, player = true, mainPlayer = false;
  int layer = 0;
  // Far enough in the past that the first frame places the display even in crowd mode, where the
  // test is now < lastPlaced + 2.
  float lastPlaced = -1e30f;
  Vector3 forward, root, bubble;
  float rootScale = 1, bubbleScale = 1;
};

// Gives 1 between the two distances and a straight ratio outside them, without a jump at either
// end. With 7 and 15, a distance of 3.5 gives 0.5, 10 gives 1 and 30 gives 2.
float Factor(float m, float nearDistance, float farDistance) {
  if (m > farDistance) return m / farDistance;
  if (m < nearDistance) return m / nearDistance;
  return 1;
}

// Calls LateUpdate on each display directly instead of stepping a player, so the time holds the
// displays' own work and no other phase of a frame.
void BM_LateStep(benchmark::State& state) {
  engine::RegisterModules({&HudModule()});
  World world(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
  for (auto _ : state) {
    // The count is reached through a static function and so is shared by all displays. No frame
    // loop runs here to start it again, so each round sets it to zero by hand.
    HeadName::CreateCountThisFrame() = 0;
    for (HeadName* d : world.displays) d->LateUpdate();
    benchmark::DoNotOptimize(world.displays.back()->Root->localScale());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Takes its spots, its on-screen rule and its camera position from the same values as World, so
// equal arguments give both benchmarks the same layout. The anchor lies 2 above the role's spot.
void BM_PlainLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool halfOff = state.range(1) != 0, crowd = state.range(2) != 0;
  std::vector<PlainDisplay> displays(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    displays[static_cast<std::size_t>(i)].anchor = Spot(i) + Vector3(0, 2, 0);
    displays[static_cast<std::size_t>(i)].inScreen = !(halfOff && i % 2 == 1);
  }
  const Vector3 cam(0, 3, 0), camForward(0, 0, 1);
  float now = 0;
  for (auto _ : state) {
    // A round counts as a frame of 0.02 s. In crowd mode the wait of 2 s therefore lets a display
    // through to the placement about once in a hundred rounds.
    now += 0.02f;
    for (PlainDisplay& d : displays) {
      if (!d.visible) continue;
      // A display that is still waiting only turns with the camera. It must leave lastPlaced
      // alone, since renewing it here would keep the wait from ever running out.
      if (d.player && !d.mainPlayer && crowd && now < d.lastPlaced + 2) {
        d.forward = camForward;
        continue;
      }
      d.lastPlaced = now;
      // The layer is written only when the state changes, and this stands before the off-screen
      // exit so that a display which has just left the screen still gets layer 0.
      if (d.inScreen != d.lastInScreen) {
        d.layer = d.inScreen ? 14 : 0;
        d.lastInScreen = d.inScreen;
      }
      if (!d.inScreen) continue;
      d.forward = camForward;
      const Vector3 dv = cam - d.anchor;
      const float r = d.bodyRadius + 0.1f;
      // The distance is measured from a sphere of radius r around the anchor, and the floor of
      // 0.01 keeps it above zero when the camera is inside. Display 0 has its anchor at (6, 2, 0):
      // the camera is 6.083 away, r is 0.8 and m is 5.283.
      const float m = std::max(dv.magnitude() - r, 0.01f);
      // The two scales part only beyond 10. At m = 12 the root keeps scale 1, while o is 1.2 and
      // the bubble scale becomes 1.8.
      const float t = Factor(m, 7, 15), o = Factor(m, 7, 10);
      // While the floor is not in force, r + m is the full length of dv, so the point lies exactly
      // r from the anchor towards the camera. Display 0 lands near (5.21, 2.13, 0).
      const Vector3 p = d.anchor + dv * (r / (r + m));
      d.root = p;
      d.bubble = p + Vector3(0, 0.4f, 0);
      d.rootScale = t;
      d.bubbleScale = o * 1.5f;
    }
    benchmark::DoNotOptimize(displays.back().rootScale);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Registers twelve cases. The order of the three numbers is a contract with the benchmarks, which
// read them as range(0), range(1) and range(2).
void Args(benchmark::internal::Benchmark* b) {
  for (int n : {100, 300, 1000})
    for (int off : {0, 1})
      for (int crowd : {0, 1}) b->Args({n, off, crowd});
}

BENCHMARK(BM_LateStep)->Apply(Args);
BENCHMARK(BM_PlainLoop)->Apply(Args);

// ---- name text ----------------------------------------------------------------------------

constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kName = "Brin of Riverwatch I";  // 20 characters
// Must equal the ID in the style row that TextWorld loads.
constexpr int kOutlineStyle = 1;
constexpr int kBatch = 20;

// A file that cannot be opened yields an empty vector, not an error.
std::vector<uint8_t> FontBytes() {
  std::ifstream in(kFontPath, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An engine with the scene and head-display managers, the real font, one outlined 30 px label
// style, and `n` players named kName whose displays built their text once.
struct TextWorld {
  // Returns early when the font cannot be made, which leaves `font` null and `displays` empty.
  // Callers must test `font` before they take a display.
  explicit TextWorld(int n) {
    std::string error;
    const std::vector<uint8_t> bytes = FontBytes();
    font = engine::Font::FromBytes("names", bytes, error);
    if (!font) return;
    engine::GameObject* managers = engine::GameObject::Create("GameEnter");
    managers->AddComponent<SceneManager>();
    manager = managers->AddComponent<HeadNameManager>();
    // The font and the style table are put in place before the first display, because the loop
    // below builds text at once.
    manager->font = font;
    auto styles = std::make_shared<FontStyleConfig>();
    // Top and bottom colours are equal, so the gradient is flat. 255|230|120 is about (1, 0.9,
    // 0.47), the text colour handed to the plain fill.
    styles->LoadConfig("ID\tFontSize\tOutlineInfo\tgradientTop\tgradientBottom\r\n"
                       "1\t30\t0|0|0|1|-1\t255|230|120\t255|230|120\r\n");
    // The instance is static, so this table takes the place of the one an earlier world left.
    FontStyleConfig::Instance = styles;
    for (int i = 0; i < n; ++i) {
      auto* role = engine::GameObject::Create("role")->AddComponent<RoleObject>();
      role->IsPlayer = true;
      role->Name = kName;
      auto* holder = engine::GameObject::Create("HeadName");
      holder->transform()->SetParent(role->transform(), false);
      auto* d = holder->AddComponent<HeadName>();
      d->Create(role);
      // The style is chosen before the build, so the first mesh already has the outline copies.
      d->NameStyle = kOutlineStyle;
      d->CreateTextMesh();
      d->ReBuildTextMesh();
      displays.push_back(d);
    }
  }

  engine::Engine engine;
  engine::Font* font = nullptr;
  HeadNameManager* manager = nullptr;
  std::vector<HeadName*> displays;
};

// The five lists of one outlined line, filled from glyph records found before: what a rebuild
// must produce at the least.
struct PlainLine {
  // One record per character in text order, repeated letters included. Fill reads only these and
  // does not ask the font.
  std::vector<engine::CharacterInfo> glyphs;
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uv0, uv1;
  std::vector<engine::Color> colors;
  std::vector<int> triangles;

  // Writes the line at height s, centred on x = 0. Clearing a vector keeps its capacity, so once a
  // first call has sized the lists, later calls with the same glyphs need no new memory.
  void Fill(float s, engine::Color text, engine::Color outline) {
    vertices.clear();
    uv0.clear();
    uv1.clear();
    colors.clear();
    triangles.clear();
    int widths = 0;
    for (const engine::CharacterInfo& g : glyphs) widths += g.glyphWidth;
    // Styles are 30 px high, so a pixel is s / 30: at s = 0.17 it is about 0.00567 units, and the
    // outline shift d of 1.5 pixels is 0.0085.
    const float pixel = s / 30, d = 1.5f * pixel;
    const float x0 = -pixel * static_cast<float>(widths) / 2;
    // Four outline copies are moved right, left, up and down, and the text itself comes last
    // without an offset. Each copy has its own z, so no two lie in one plane.
    const engine::Vector3 offsets[5] = {{d, 0, 0.013f}, {-d, 0, 0.012f}, {0, d, 0.011f}, {0, -d, 0.01f}, {0, 0, 0}};
    int n = 0;
    for (int copy = 0; copy < 5; ++copy) {
      const engine::Color c = copy < 4 ? outline : text;
      float x = x0;
      for (const engine::CharacterInfo& g : glyphs) {
        const float cw = static_cast<float>(g.glyphWidth) * pixel;
        const float b = static_cast<float>(g.minY) * pixel;
        const engine::Vector3& o = offsets[copy];
        // The corner order is bottom left, bottom right, top left, top right, and the texture
        // coordinates and colours must be appended in step with it. The cell is s high whatever
        // the glyph's own height is.
        vertices.push_back(engine::Vector3(x, b, 0) + o);
        vertices.push_back(engine::Vector3(x + cw, b, 0) + o);
        vertices.push_back(engine::Vector3(x, b + s, 0) + o);
        vertices.push_back(engine::Vector3(x + cw, b + s, 0) + o);
        const GlyphCellUV cell = GlyphCell(g, s, GlyphCellShape::Name);
        uv0.insert(uv0.end(), cell.uv0.begin(), cell.uv0.end());
        uv1.insert(uv1.end(), cell.uv1.begin(), cell.uv1.end());
        colors.insert(colors.end(), {c, c, c, c});
        // n counts quads across all five copies and is not reset per copy, because they share one
        // vertex list. Twenty glyphs make 100 quads and 400 vertices.
        const auto tris = QuadTriangles(n++);
        triangles.insert(triangles.end(), tris.begin(), tris.end());
        x += cw;
      }
    }
  }
};

// Reads the name byte by byte, which is right only while kName is plain ASCII. A character without
// a record is left out, and the vertex counts compared after the timing would then show the gap.
PlainLine PlainOf(const HeadNameManager& manager) {
  PlainLine line;
  for (const char* c = kName; *c; ++c) {
    engine::CharacterInfo g;
    if (manager.GetUV(static_cast<char32_t>(*c), g)) line.glyphs.push_back(g);
  }
  return line;
}

void BM_NameTextRebuild(benchmark::State& state) {
  engine::RegisterModules({&HudModule()});
  TextWorld world(1);
  if (!world.font) {
    state.SkipWithError("cannot open the font");
    return;
  }
  HeadName* d = world.displays.front();
  PlainLine plain = PlainOf(*world.manager);
  // One fill and one rebuild before timing bring the lists to their full size, so the allocation
  // count covers repeated rebuilds only.
  plain.Fill(0.17f, engine::Color(1, 0.9f, 0.47f, 1), engine::Color(0, 0, 0, 1));  // warm-up
  d->ReBuildTextMesh();
  // Noted after the warm-up. A texture rebuild during the loop would add its own cost and outdate
  // the records copied into `plain`, so a changed count rejects the run.
  const int rebuilds = world.font->rebuildCount();
  bench::Clock::duration rebuildTime{}, plainTime{};
  long long allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    // The two forms take turns in batches of 20, so a slow spell of the machine falls on both and
    // the ratio suffers less than the separate times.
    bench::TimeBatch(rebuildTime, kBatch, [d] {
      d->ReBuildTextMesh();
      return d->TextMesh->vertexCount();
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, kBatch, [&plain] {
      plain.Fill(0.17f, engine::Color(1, 0.9f, 0.47f, 1), engine::Color(0, 0, 0, 1));
      return plain.vertices.size();
    });
  }
  const double builds = static_cast<double>(state.iterations()) * kBatch;
  state.counters["rebuild/plain"] = bench::Ratio(rebuildTime, plainTime);
  state.counters["allocs/rebuild"] = static_cast<double>(allocs) / builds;
  state.counters["rebuild_ns"] = std::chrono::duration<double, std::nano>(rebuildTime).count() / builds;
  state.counters["plain_ns"] = std::chrono::duration<double, std::nano>(plainTime).count() / builds;
  // The ratio means something only if both forms make the same amount of mesh.
  if (d->TextMesh->vertexCount() != static_cast<int>(plain.vertices.size()))
    state.SkipWithError("the rebuild and the plain fill made meshes of other sizes");
  if (world.font->rebuildCount() != rebuilds) state.SkipWithError("the font texture was rebuilt in the loop");
}

// Times the manager's answer to a font-texture rebuild over n displays that all show the same
// name, against writing the coordinates of as many plain lines.
void BM_FontRebuildReTexture(benchmark::State& state) {
  engine::RegisterModules({&HudModule()});
  const int n = static_cast<int>(state.range(0));
  TextWorld world(n);
  if (!world.font) {
    state.SkipWithError("cannot open the font");
    return;
  }
  const PlainLine records = PlainOf(*world.manager);
  std::vector<PlainLine> plain(static_cast<std::size_t>(n), records);
  // Touches only the two coordinate lists, since positions, colours and triangles do not depend on
  // where a glyph sits in the texture. For 500 lines of 20 glyphs in five copies that is 50,000
  // cells a round.
  const auto retexture = [&plain] {
    std::size_t total = 0;
    for (PlainLine& line : plain) {
      line.uv0.clear();
      line.uv1.clear();
      for (int copy = 0; copy < 5; ++copy)
        for (const engine::CharacterInfo& g : line.glyphs) {
          const GlyphCellUV cell = GlyphCell(g, 0.17f, GlyphCellShape::Name);
          line.uv0.insert(line.uv0.end(), cell.uv0.begin(), cell.uv0.end());
          line.uv1.insert(line.uv1.end(), cell.uv1.begin(), cell.uv1.end());
        }
      total += line.uv0.size();
    }
    return total;
  };
  retexture();
  // The handler is called directly, so no new glyph has to be requested to set it off.
  world.manager->OnRebuildFontTexture(world.font);  // warm-up
  bench::Clock::duration rebuildTime{}, plainTime{};
  long long allocs = 0;
  // Two rounds a batch are enough, as a single round already goes through all n displays.
  constexpr int kFew = 2;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(rebuildTime, kFew, [&world] {
      world.manager->OnRebuildFontTexture(world.font);
      return world.displays.back()->TextMesh->uv().size();
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, kFew, retexture);
  }
  const double rounds = static_cast<double>(state.iterations()) * kFew;
  state.counters["retexture/plain"] = bench::Ratio(rebuildTime, plainTime);
  // Divided by n as well as by the rounds, so the figure is for one display in one round.
  state.counters["allocs/display"] = static_cast<double>(allocs) / rounds / n;
  state.counters["retexture_us"] = std::chrono::duration<double, std::micro>(rebuildTime).count() / rounds;
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plainTime).count() / rounds;
}

BENCHMARK(BM_NameTextRebuild);
BENCHMARK(BM_FontRebuildReTexture)->Arg(500);

// ---- speech bubbles -------------------------------------------------------------------------

// 100 characters, 5 of them emoticons.
constexpr const char* kBubbleText =
    "Meet me #001 by the pond at dusk, #001 bring the old map and #001 the lantern, we #001 leave at "
    "once #001";

// Bubble displays on the real font with the bubble style (30 px) and a three-frame emoticon.
struct BubbleWorld {
  // Follows TextWorld in leaving `font` null and `displays` empty on failure, so the same test is
  // due before use.
  explicit BubbleWorld(int n) {
    std::string error;
    const std::vector<uint8_t> bytes = FontBytes();
    font = engine::Font::FromBytes("bubbles", bytes, error);
    if (!font) return;
    engine::GameObject* managers = engine::GameObject::Create("GameEnter");
    manager = managers->AddComponent<HeadNameManager>();
    manager->font = font;
    auto styles = std::make_shared<FontStyleConfig>();
    styles->LoadConfig("ID\tFontSize\tgradientTop\tgradientBottom\tEmotionSize\r\n"
                       "9\t30\t40|40|40\t40|40|40\t30\r\n");
    FontStyleConfig::Instance = styles;
    // Three frames of 32 px lie side by side in a 96 x 32 texture, at x = 0, 32 and 64. One frame
    // is thus a third of the width, the 1.0f / 3 in the plain fill.
    std::vector<toolkit::UISpriteData>& frames = manager->allEmotionInfos["1"];
    for (int f = 0; f < 3; ++f) frames.push_back({"1_" + std::to_string(f), 32 * f, 0, 32, 32});
    manager->emotionTextureWid = 96;
    manager->emotionTextureHei = 32;
    camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    // Unlike in World, no display is handed this camera; it is only marked with the tag.
    camera->gameObject()->set_tag("MainCamera");
    camera->transform()->set_position(Vector3(0, 3, -12));
    for (int i = 0; i < n; ++i) {
      auto* d = engine::GameObject::Create("HeadName")->AddComponent<HeadName>();
      // There is no role behind these displays, so each is placed through its own transform,
      // before its bubble is shown.
      d->Create(nullptr);
      d->transform()->set_position(Spot(i) + Vector3(0, 2, 0));
      // The very long duration keeps the bubbles showing throughout the benchmark.
      d->ShowBubbleTextEmotion(kBubbleText, 1e6f);
      displays.push_back(d);
    }
  }

  engine::Engine engine;
  engine::Font* font = nullptr;
  HeadNameManager* manager = nullptr;
  engine::Camera* camera = nullptr;
  std::vector<HeadName*> displays;
};

// What a bubble build must produce at the least: its glyph cells, emoticon quads and frame
// quads, filled from glyph records found before, on lines cut before.
struct PlainBubble {
  struct Item {
    // Filled only for a character with a glyph; an emoticon keeps the default record.
    engine::CharacterInfo g;
    bool emoticon = false, empty = false;
    int line = 0;
  };
  std::vector<Item> items;
  int lines = 0;
  std::vector<engine::Vector3> vertices, emoticonVertices, frameVertices;
  std::vector<engine::Vector2> uv0, uv1, emoticonUv, frameUv;
  std::vector<engine::Color> colors;
  std::vector<int> triangles, emoticonTriangles, frameTriangles;

  // Writes text lines of height u, all starting at -width / 2. Glyphs, emoticons and frame go to
  // separate lists, as they form separate meshes, and each set numbers its quads from zero.
  void Fill(float u, engine::Vector2 emoticon, float width) {
    for (auto* v : {&vertices, &emoticonVertices, &frameVertices}) v->clear();
    for (auto* v : {&uv0, &uv1, &emoticonUv, &frameUv}) v->clear();
    for (auto* v : {&triangles, &emoticonTriangles, &frameTriangles}) v->clear();
    colors.clear();
    const engine::Color c(0.16f, 0.16f, 0.16f, 1);
    float x = -width / 2, y = 0;
    // Starting at -1 makes the first item open a line like any other. With u = 0.17 a line step is
    // 0.25, so the lines stand at y = -0.25, -0.5 and so on.
    int line = -1, n = 0, e = 0;
    for (const Item& it : items) {
      if (it.line != line) {
        line = it.line;
        x = -width / 2;
        y -= u + 0.08f;
      }
      // An emoticon moves x on by its own width but does not raise n, because its indices point
      // into the emoticon vertices.
      if (it.emoticon) {
        emoticonVertices.insert(emoticonVertices.end(), {Vector3(x, y, 0), Vector3(x + emoticon.x, y, 0),
                                                         Vector3(x, y + emoticon.y, 0), Vector3(x + emoticon.x, y + emoticon.y, 0)});
        emoticonUv.insert(emoticonUv.end(), {{0, 0}, {1.0f / 3, 0}, {0, 1}, {1.0f / 3, 1}});
        const auto tris = QuadTriangles(e++);
        emoticonTriangles.insert(emoticonTriangles.end(), tris.begin(), tris.end());
        x += emoticon.x;
        continue;
      }
      // A character without a glyph still gets a quad, folded to a point at the origin, so the
      // mesh keeps one quad for each item that is not an emoticon. x stays where it is.
      if (it.empty) {
        vertices.insert(vertices.end(), 4, Vector3(0, 0, 0));
        uv0.insert(uv0.end(), 4, engine::Vector2(0, 0));
        uv1.insert(uv1.end(), 4, engine::Vector2(0, 0));
        colors.insert(colors.end(), {c, c, c, c});
        const auto tris = QuadTriangles(n++);
        triangles.insert(triangles.end(), tris.begin(), tris.end());
        continue;
      }
      // The width comes from the advance, not from glyphWidth as in the name line: an advance of
      // 15 px at u = 0.17 gives 0.085.
      const float cw = static_cast<float>(it.g.advance) * u / 30;
      vertices.insert(vertices.end(), {Vector3(x, y, 0), Vector3(x + cw, y, 0), Vector3(x, y + u, 0), Vector3(x + cw, y + u, 0)});
      const GlyphCellUV cell = GlyphCell(it.g, u, GlyphCellShape::Bubble);
      uv0.insert(uv0.end(), cell.uv0.begin(), cell.uv0.end());
      uv1.insert(uv1.end(), cell.uv1.begin(), cell.uv1.end());
      colors.insert(colors.end(), {c, c, c, c});
      const auto tris = QuadTriangles(n++);
      triangles.insert(triangles.end(), tris.begin(), tris.end());
      x += cw;
    }
    // Twelve equal quads in a row, 48 vertices in all. They stand for the amount of work in a
    // frame and do not follow the bubble's real outline.
    for (int q = 0; q < 12; ++q) {
      const float f = static_cast<float>(q) * 0.1f;
      frameVertices.insert(frameVertices.end(), {Vector3(f, 0, 0), Vector3(f + 0.1f, 0, 0), Vector3(f, 0.1f, 0), Vector3(f + 0.1f, 0.1f, 0)});
      frameUv.insert(frameUv.end(), {{0, 0}, {0.07f, 0}, {0, 0.65f}, {0.07f, 0.65f}});
      const auto tris = QuadTriangles(q);
      frameTriangles.insert(frameTriangles.end(), tris.begin(), tris.end());
    }
  }
};

// The glyph records and line of each item of the display's last build.
PlainBubble PlainOf(const HeadName& d, const HeadNameManager& manager) {
  // Needs a display that has already built a bubble, since it walks the lines that build left
  // behind.
  PlainBubble plain;
  // Runs on across the lines without a reset, because the emoticon check takes a position in the
  // whole text and not in a line.
  int32_t p = 0;
  for (const std::u32string& line : d.BubbleLines()) {
    for (char32_t ch : line) {
      PlainBubble::Item it;
      it.line = plain.lines;
      it.emoticon = d.CheckIndexInEmotionDatas(p++);
      // The emoticon test goes first, so the font is not asked for a character that an emoticon
      // replaces.
      it.empty = !it.emoticon && !manager.GetUV(ch, it.g);
      plain.items.push_back(it);
    }
    ++plain.lines;
  }
  return plain;
}

void BM_BubbleBuild(benchmark::State& state) {
  engine::RegisterModules({&HudModule()});
  BubbleWorld world(1);
  if (!world.font) {
    state.SkipWithError("cannot open the font");
    return;
  }
  HeadName* d = world.displays.front();
  // Without emoticons the size falls back to zero, so that front() is not called on an empty list.
  // The count of 5 is checked after the loop.
  const engine::Vector2 emoticon = d->emotionDatas.empty() ? engine::Vector2(0, 0) : d->emotionDatas.front().size;
  PlainBubble plain = PlainOf(*d, *world.manager);
  // The width is taken from the display's own build, so the plain lines start where a line of that
  // width would.
  const float u = 0.17f, width = d->bubbleTextWidth;
  plain.Fill(u, emoticon, width);  // warm-up
  // The same text is built again before timing, so the loop measures repeats and not first-time
  // growth.
  d->ShowBubbleTextEmotion(kBubbleText, 1e6f);
  const int rebuilds = world.font->rebuildCount();
  bench::Clock::duration buildTime{}, plainTime{};
  long long allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(buildTime, kBatch, [d] {
      d->ShowBubbleTextEmotion(kBubbleText, 1e6f);
      return d->BubbleGlyphs.mesh->vertexCount();
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, kBatch, [&] {
      plain.Fill(u, emoticon, width);
      return plain.vertices.size();
    });
  }
  const double builds = static_cast<double>(state.iterations()) * kBatch;
  state.counters["build/plain"] = bench::Ratio(buildTime, plainTime);
  state.counters["allocs/build"] = static_cast<double>(allocs) / builds;
  state.counters["build_us"] = std::chrono::duration<double, std::micro>(buildTime).count() / builds;
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plainTime).count() / builds;
  if (d->emotionDatas.size() != 5) state.SkipWithError("the text does not hold 5 emoticons");
  // Only glyph quads are compared; the emoticon and frame meshes are not part of this check.
  if (d->BubbleGlyphs.mesh->vertexCount() != static_cast<int>(plain.vertices.size()))
    state.SkipWithError("the build and the plain fill made glyph meshes of other sizes");
  if (world.font->rebuildCount() != rebuilds) state.SkipWithError("the font texture was rebuilt in the loop");
}

// Times UpdateBubble on n displays whose bubbles stay open, ten passes a batch, against the least
// such a step needs: one comparison and one projection a bubble.
void BM_BubbleFrameStep(benchmark::State& state) {
  engine::RegisterModules({&HudModule()});
  const int n = static_cast<int>(state.range(0));
  BubbleWorld world(n);
  if (!world.font) {
    state.SkipWithError("cannot open the font");
    return;
  }
  struct Plain {
    float end;
    Vector3 top;
  };
  std::vector<Plain> plain;
  // The top point is worked out once, before the timing, which is enough because nothing in the
  // loop moves the displays.
  for (const HeadName* d : world.displays)
    plain.push_back({d->bubbleEndTime, d->BubbleRoot->position() + Vector3(0, d->bubbleTextHeight, -0.1f)});
  const engine::Camera* camera = world.camera;
  bench::Clock::duration stepTime{}, plainTime{};
  long long allocs = 0;
  constexpr int kFrames = 10;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(stepTime, kFrames, [&world] {
      for (HeadName* d : world.displays) d->UpdateBubble();
      return world.displays.back()->mIndex;
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, kFrames, [&plain, camera] {
      const float now = engine::Time::time();
      // The sum depends on each projection, so returning it gives the batch a result that needs
      // them all.
      float sum = 0;
      for (const Plain& p : plain)
        if (now < p.end) sum += camera->WorldToViewportPoint(p.top).y;
      return sum;
    });
  }
  const double frames = static_cast<double>(state.iterations()) * kFrames;
  state.counters["step/plain"] = bench::Ratio(stepTime, plainTime);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / frames;
  state.counters["step_us"] = std::chrono::duration<double, std::micro>(stepTime).count() / frames;
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plainTime).count() / frames;
}

BENCHMARK(BM_BubbleBuild);
BENCHMARK(BM_BubbleFrameStep)->Arg(200);

// ---- toasts and arrows --------------------------------------------------------------------

// The 100 messages: key i % 5, arguments (i % 10, "item").
std::vector<std::pair<std::string, engine::VariantArray>> ToastMessages() {
  // i % 10 also fixes i % 5, so there are ten different messages and each comes ten times.
  // Messages 0 and 5 share a key but differ in the first argument.
  std::vector<std::pair<std::string, engine::VariantArray>> out;
  for (int i = 0; i < 100; ++i)
    out.push_back({"toast_" + std::to_string(i % 5), {engine::Variant(i % 10), engine::Variant("item")}});
  return out;
}

// The same queue as plain structs: the same-message check, one hand-out a frame spaced by a
// fixed height, ageing and removal.
struct PlainToasts {
  struct Entry {
    std::string key;
    engine::VariantArray args;
    bool shown = false;
    float time = 0;
  };
  std::vector<Entry> queue;
  // Time since the last hand-out. It means nothing until `last` is set by the first one.
  float lastTime = 0;
  bool last = false;
  int labelHeight = 36;
  long shown = 0;

  // Counts the queued entries that match and adds the message only if there are fewer than three.
  // All 100 messages arrive before the first frame, so ten different ones leave 30 entries and 70
  // are refused.
  void Add(const std::string& key, const engine::VariantArray& args) {
    int same = 0;
    for (const Entry& e : queue) {
      if (e.key != key) continue;
      // With equal keys, an empty argument list on either side or lists of different length
      // already count as the same message. Only lists of equal length are compared value by value.
      bool match = e.args.empty() || args.empty() || e.args.size() != args.size();
      if (!match) {
        match = true;
        for (std::size_t i = 0; i < args.size(); ++i) match = match && e.args[i] == args[i];
      }
      same += match;
    }
    if (same < 3) queue.push_back({key, args, false, 0});
  }
  void Frame(float dt) {
    // The first entry goes out at once; later ones wait for both bounds. The height is divided as
    // an integer, so 36 / 20 = 1 gives 0.1 s and the fixed 0.2 s decides, while a height of 100
    // would ask for 0.5 s.
    if (!queue.empty() && (!last || (lastTime > 0.2f && lastTime > static_cast<float>(labelHeight / 20) * 0.1f))) {
      for (Entry& e : queue)
        if (!e.shown) {
          e.shown = true;
          last = true;
          lastTime = 0;
          ++shown;
          break;
        }
    }
    // Runs in the hand-out frame too, so the spacing and the new entry's age both start at dt
    // rather than zero.
    lastTime += dt;
    for (Entry& e : queue)
      if (e.shown) e.time += dt;
    // Waiting entries do not age, so none is dropped before it has been shown. At 0.02 s a frame,
    // a shown entry stays for about 65 frames.
    std::erase_if(queue, [](const Entry& e) { return e.shown && e.time >= 1.3f; });
  }
};

// One batch is a whole run: queue 100 messages, then step frames until the queue is empty. Both
// forms start each run with nothing queued.
void BM_ToastQueue(benchmark::State& state) {
  engine::RegisterModules({&HudModule()});
  engine::Engine engine;
  engine::GameObject* panel = engine::GameObject::Create("VerticalMsg");
  engine::GameObject* label = engine::GameObject::Create("go_msgRoot");
  label->transform()->SetParent(panel->transform(), false);
  // The height of 36 matches labelHeight in PlainToasts; the two must be changed together.
  label->AddComponent<toolkit::UIWidget>()->SetDimensions(300, 36);
  auto* m = panel->AddComponent<VerticalMsgManager>();
  // Called by hand, and only after the label has been attached under the panel.
  m->Start();
  const auto messages = ToastMessages();
  constexpr float kDt = 0.02f;
  bench::Clock::duration toastTime{}, plainTime{};
  long managerShown = 0, plainShown = 0;
  for (auto _ : state) {
    bench::TimeBatch(toastTime, 1, [&] {
      // The record keeps adding up over the runs, so the messages of one run are the difference to
      // this value.
      const long before = VerticalMsgManager::Record.value().shown;
      for (const auto& [key, args] : messages) m->AddVerticalMsg(key, args);
      // No player steps the engine here, so the frame length is set directly. LateUpdate then runs
      // with the same 0.02 s as the plain queue.
      engine.time.deltaTime = kDt;
      while (!m->li_msg.empty()) {
        m->LateUpdate();
        // The panel's scripts give each label back: the pool stays at one.
        while (!m->li_label.empty()) m->ReturnPool(m->li_label.back().go.get());
      }
      managerShown = VerticalMsgManager::Record.value().shown - before;
      return managerShown;
    });
    bench::TimeBatch(plainTime, 1, [&] {
      // A new queue for each run, so its growth and release are part of the plain time.
      PlainToasts plain;
      for (const auto& [key, args] : messages) plain.Add(key, args);
      while (!plain.queue.empty()) plain.Frame(kDt);
      plainShown = plain.shown;
      return plainShown;
    });
  }
  state.counters["toasts/plain"] = bench::Ratio(toastTime, plainTime);
  state.counters["shown"] = static_cast<double>(managerShown);
  // Equal counts show that both forms refused as many messages; the plain queue shows 30. Only the
  // last run is compared.
  if (managerShown != plainShown) state.SkipWithError("the manager and the plain queue showed different counts");
}

// Role queries as calls, as the scene manager's are: not inlined into either loop.
struct SectorRoles : IArrowRoleQueries {
  // Of the ids 1 to 50, the 16 multiples of three are on screen and the other 34 are not.
  [[gnu::noinline]] bool IsRoleInScreen(uint32_t id) override { return id % 3 == 0; }
  [[gnu::noinline]] int32_t GetRoleUIArea(uint32_t id) override { return static_cast<int32_t>(id % 8); }
};

// Times the check over 50 roles with one arrow object for each of eight sectors. The roles never
// change, so after the first check the set of occupied sectors stays the same.
void BM_ArrowCheck(benchmark::State& state) {
  engine::RegisterModules({&HudModule()});
  engine::Engine engine;
  SectorRoles roles;
  UIArrowPromptMgr& arrows = *UIArrowPromptMgr::GetInstance();
  // The manager keeps a plain pointer to this local object, so it has to be cleared before the
  // function returns.
  arrows.roleQueries = &roles;
  std::vector<engine::GameObject*> objects;
  for (int32_t sector = 0; sector < 8; ++sector) {
    objects.push_back(engine::GameObject::Create("arrow"));
    arrows.AddArrow(sector, objects.back());
  }
  for (uint32_t id = 1; id <= 50; ++id) arrows.AddRoleId(id);
  constexpr int kChecks = 100;
  bench::Clock::duration checkTime{}, plainTime{};
  long long allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(checkTime, kChecks, [&] {
      arrows.mLastUpdateTime = -1;  // every call checks
      arrows.UpdateArrowPrompt();
      return objects[1]->activeSelf();
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, kChecks, [&] {
      // The same calls into the role queries, through the same interface as the manager's.
      IArrowRoleQueries& q = *arrows.roleQueries;
      // Filled before any arrow is touched, so each object is switched once a check however many
      // roles share its sector.
      bool occupied[8] = {};
      for (uint32_t id = 1; id <= 50; ++id)
        if (!q.IsRoleInScreen(id)) {
          const int32_t s = q.GetRoleUIArea(id);
          if (s >= 0 && s < 8) occupied[s] = true;
        }
      // Sector 3 gets no arrow even when occupied: id 11 is off screen and 11 % 8 = 3, yet its
      // arrow stays off. The other seven sectors are occupied as well, so seven arrows are on.
      for (int32_t s = 0; s < 8; ++s) objects[static_cast<std::size_t>(s)]->SetActive(occupied[s] && s != 3);
      return objects[1]->activeSelf();
    });
  }
  const double checks = static_cast<double>(state.iterations()) * kChecks;
  state.counters["check/plain"] = bench::Ratio(checkTime, plainTime);
  state.counters["allocs/check"] = static_cast<double>(allocs) / checks;
  // The manager is reached through GetInstance and is not owned here, while `roles` ends with this
  // function, so the pointer must not be left behind.
  arrows.roleQueries = nullptr;
}

BENCHMARK(BM_ToastQueue);
BENCHMARK(BM_ArrowCheck);

}  // namespace

BENCHMARK_MAIN();
