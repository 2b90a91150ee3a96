// Speech bubbles of head displays: the emoticon markup, the wrap and the line cut, the glyph,
// emoticon and frame meshes, the frame animation, the hold below the screen top, the font
// checks and the rebuild raised from inside a bubble's own build, with a font of fixed metrics,
// an emoticon index set by the test, the real scene manager and its roles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HudTextWorld.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "hud/BubbleTime.h"
#include "ui/LanguageManager.h"
#include "ui/UITools.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using namespace hudtest;

namespace {

constexpr float kEps = 1e-4f;
// Style 9 draws at 30 px: a line is 0.17 high and a 30 px advance 0.17 wide.
constexpr float kU = 0.17f;

class HeadNameBubbleTest : public HudTextWorld {
 protected:
  void SetUp() override {
    HudTextWorld::SetUp();
    language = LanguageManager::CurLanguage;
    manager->font = BubbleFont(512);
    auto styles = std::make_shared<FontStyleConfig>();
    // 9 the bubble style: 30 px, emoticons at 30 px, white bottom and yellow top; 10 the same
    // outlined in black.
    styles->LoadConfig(
        "ID\tFontSize\tOutlineInfo\tgradientTop\tgradientBottom\tEmotionSize\r\n"
        "9\t30\t\t255|255|0\t255|255|255\t30\r\n"
        "10\t30\t0|0|0|1|-1\t255|255|0\t255|255|255\t30\r\n");
    FontStyleConfig::Instance = styles;
  }
  void TearDown() override {
    LanguageManager::CurLanguage = language;
    HudTextWorld::TearDown();
  }

  // Letters advance 30 px (0.17 units), stand 20 px high on the baseline; 'T' is 45 px high;
  // Chinese characters advance 60 px.
  engine::Font* BubbleFont(int size) {
    auto face = std::make_unique<engine::FakeFontFace>(30);
    for (char32_t c = U'a'; c <= U'z'; ++c) face->Add(c, {15, 20, 0, 20, 30});
    face->Add(U'T', {15, 45, 0, 45, 30});
    face->Add(U'#', {15, 20, 0, 20, 30});
    face->Add(U' ', {0, 0, 0, 0, 30});
    face->Add(U'\u4e2d', {28, 28, 0, 24, 60});
    engine::FontAtlasOptions options;
    options.initialSize = size;
    options.maxSize = size;
    return engine::Object::New<engine::Font>("bubble", std::move(face), options);
  }

  // A display without a role under an object of its own.
  HeadName* BareDisplay() {
    auto* d = engine::GameObject::Create("HeadName")->AddComponent<HeadName>();
    d->Create(nullptr);
    return d;
  }
  // A display showing `text` for 10 s.
  HeadName* Showing(const std::string& text) {
    HeadName* d = BareDisplay();
    d->ShowBubbleTextEmotion(text, 10);
    return d;
  }
  // Emoticon `name` with `frames` frames of w x h px at x = 10 f in a 100 px atlas.
  void Emoticon(const std::string& name, int frames, int w, int h) {
    std::vector<toolkit::UISpriteData>& list = manager->allEmotionInfos[name];
    list.clear();
    for (int f = 0; f < frames; ++f) {
      toolkit::UISpriteData s;
      s.name = name + "_" + std::to_string(f);
      s.x = 10 * f;
      s.width = w;
      s.height = h;
      list.push_back(s);
    }
    manager->emotionTextureWid = manager->emotionTextureHei = 100;
  }
  static std::vector<std::u32string> Lines(const HeadName& d) {
    std::vector<std::u32string> out;
    for (std::u32string line : d.BubbleLines()) {
      if (!line.empty() && line[0] == U'\n') line.erase(0, 1);
      out.push_back(line);
    }
    return out;
  }
  static std::vector<Vector3> Vertices(const HeadQuad& q) { return q.mesh->vertices(); }

  std::string language;
};

TEST_F(HeadNameBubbleTest, EmoticonCodesBecomePlaceholders) {
  struct Case {
    const char* text;
    std::u32string bubble;
    std::vector<std::pair<std::string, int32_t>> records;
  } cases[] = {
      {"abcde#001", U"abcde#", {{"001", 5}}},
      {"##001", U"##", {{"001", 1}}},
      {"ab#01", U"ab#01", {}},
      {"#a01 x", U"#a01 x", {}},
      {"no code", U"no code", {}},
      {"#001#002 x#003", U"## x#", {{"001", 0}, {"002", 1}, {"003", 4}}},
      {"# 12+x", U"#+x", {{" 12", 0}}},
      {"#-1 x", U"#x", {{"-1 ", 0}}},
  };
  HeadName* d = BareDisplay();
  for (const Case& c : cases) {
    d->ExplainBubbleText(c.text);
    EXPECT_EQ(d->bubbleText, c.bubble) << c.text;
    ASSERT_EQ(d->emotionDatas.size(), c.records.size()) << c.text;
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(d->emotionDatas[i].name, c.records[i].first) << c.text;
      EXPECT_EQ(d->emotionDatas[i].index, c.records[i].second) << c.text;
    }
  }
  // An emoticon's size follows its first frame: 64 px at an emoticon size of 30 px is 0.17.
  Emoticon("1", 2, 64, 32);
  d->ExplainBubbleText("#001");
  ASSERT_EQ(d->emotionDatas.size(), 1u);
  EXPECT_NEAR(d->emotionDatas[0].size.x, kU, kEps);
  EXPECT_NEAR(d->emotionDatas[0].size.y, kU / 2, kEps);
  // Without the bubble style no code is cut.
  FontStyleConfig::Instance = std::make_shared<FontStyleConfig>();
  d->ExplainBubbleText("abcde#001");
  EXPECT_EQ(d->bubbleText, U"abcde#001");
  EXPECT_TRUE(d->emotionDatas.empty());
}

TEST_F(HeadNameBubbleTest, FrameHasTwelveQuadsAroundTheTextAndATail) {
  HeadName* d = Showing("");
  EXPECT_NEAR(d->bubbleTextWidth, 0.1f, kEps);
  EXPECT_NEAR(d->bubbleTextHeight, 0, kEps);
  const std::vector<Vector3> v = Vertices(d->BubbleFrame);
  const std::vector<Vector2>& uv = d->BubbleFrame.mesh->uv();
  ASSERT_EQ(v.size(), 48u);
  ASSERT_EQ(uv.size(), 48u);
  EXPECT_EQ(d->BubbleFrame.mesh->triangles().size(), 72u);
  // Quad 1, the top-left corner: from the text block's left edge out by the border.
  EXPECT_NEAR(v[4].x, -0.05f - 0.1f, kEps);
  EXPECT_NEAR(v[7].y, 0.1f, kEps);
  const Vector2 corner[] = {{0, 0.65625f}, {0.0714286f, 0.65625f}, {0, 0.484375f}, {0.0714286f, 0.484375f}};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR((uv[4 + k] - corner[k]).magnitude(), 0, kEps) << k;
  // Quad 10 above the tail and quad 11 the tail: 0.2 wide around x = 0, the tail 0.25 long
  // below the border.
  const Vector2 tail[] = {{0.324675f, 0}, {0.545454f, 0}, {0.324675f, 0.484375f}, {0.545454f, 0.484375f}};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR((uv[44 + k] - tail[k]).magnitude(), 0, kEps) << k;
  EXPECT_NEAR(v[44].x, -0.1f, kEps);
  EXPECT_NEAR(v[45].x, 0.1f, kEps);
  EXPECT_NEAR(v[44].y, -0.35f, kEps);
  EXPECT_NEAR(v[46].y, -0.1f, kEps);
  EXPECT_NEAR((uv[40] - Vector2(0.324675f, 0.484375f)).magnitude(), 0, kEps);
  // The centre takes the fill colour.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR((uv[k] - Vector2(0.5f, 1)).magnitude(), 0, kEps);

  // A text of one line: the frame grows around it.
  d->ShowBubbleTextEmotion("abc", 10);
  EXPECT_NEAR(d->bubbleTextWidth, 3 * kU, kEps);
  EXPECT_NEAR(d->bubbleTextHeight, kU + 0.08f, kEps);
  const std::vector<Vector3> w = Vertices(d->BubbleFrame);
  EXPECT_NEAR(w[0].x, -1.5f * kU, kEps);
  EXPECT_NEAR(w[3].y, kU + 0.08f, kEps);
}

TEST_F(HeadNameBubbleTest, BubbleStandsAboveTheLinesItsDisplayShows) {
  HeadName* d = BareDisplay();
  d->ShowName = true;
  d->ShowHp = true;
  d->ShowBubbleTextEmotion("abc", 10);
  for (const HeadQuad* q : {&d->BubbleFrame, &d->BubbleGlyphs, &d->BubbleEmotion}) {
    EXPECT_NEAR(q->obj->transform()->localPosition().y, 0.30f, kEps);
    EXPECT_NEAR(q->obj->transform()->localPosition().z, -0.1f, kEps);
    EXPECT_NEAR(q->obj->transform()->localScale().x, 1.2f, kEps);
  }
  d->ShowName = d->ShowHp = false;
  d->ShowCombo = d->ShowDkEnergy = true;
  EXPECT_NEAR(d->GetBuddleObjHegiht(), 0.14f + 0.49f - 0.05f, kEps);
}

TEST_F(HeadNameBubbleTest, BubblePassingTheScreenTopIsLowered) {
  auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  camera->gameObject()->set_tag("MainCamera");
  camera->transform()->set_position(Vector3(0, 0, -10));
  HeadName* d = Showing("abc");
  const float h = d->GetBuddleObjHegiht();
  const auto textTop = [&] {
    return d->BubbleRoot->position() + Vector3(0, d->BubbleGlyphs.obj->transform()->localPosition().y, -0.1f) +
           Vector3(0, d->bubbleTextHeight, 0);
  };
  // Well inside the screen: left where the placing put it.
  d->UpdateBubble();
  EXPECT_NEAR(d->BubbleGlyphs.obj->transform()->localPosition().y, h, kEps);
  // Above the top: lowered until the text top stands at 0.9 of the viewport.
  d->BubbleRoot->set_position(Vector3(0, 40, 0));
  d->UpdateBubble();
  EXPECT_LT(d->BubbleGlyphs.obj->transform()->localPosition().y, h);
  EXPECT_NEAR(camera->WorldToViewportPoint(textTop()).y, 0.9f, 1e-3f);
  for (const HeadQuad* q : {&d->BubbleFrame, &d->BubbleEmotion})
    EXPECT_NEAR(q->obj->transform()->localPosition().y, d->BubbleGlyphs.obj->transform()->localPosition().y, kEps);
  // Without a main camera nothing moves.
  camera->gameObject()->SetActive(false);
  d->BubbleRoot->set_position(Vector3(0, 80, 0));
  const float before = d->BubbleGlyphs.obj->transform()->localPosition().y;
  d->UpdateBubble();
  EXPECT_NEAR(d->BubbleGlyphs.obj->transform()->localPosition().y, before, kEps);
}

TEST_F(HeadNameBubbleTest, WrapBreaksAfterTheLastSpaceOrPerCharacterInChinese) {
  // 12 letters reach 2.04: the break goes after the last space, which stays on the upper line.
  HeadName* d = Showing("aaaa bbbb cccc");
  EXPECT_EQ(d->bubbleText, U"aaaa bbbb \ncccc");
  EXPECT_EQ(Lines(*d), (std::vector<std::u32string>{U"aaaa bbbb ", U"cccc"}));
  // The block is as wide as all items together (at most 2.0) and two lines high.
  EXPECT_NEAR(d->bubbleTextWidth, 2.0f, kEps);
  EXPECT_NEAR(d->bubbleTextHeight, 2 * (kU + 0.08f), kEps);
  // Rebuilt (as a font-texture rebuild does), the wrapped text gives the same lines.
  d->ReBuildBubbleTextEmotion();
  EXPECT_EQ(d->bubbleText, U"aaaa bbbb \ncccc");
  EXPECT_EQ(Lines(*d), (std::vector<std::u32string>{U"aaaa bbbb ", U"cccc"}));

  // A word longer than the line breaks before the character that overflows, so the wrap always
  // moves on.
  d->ShowBubbleTextEmotion(std::string(30, 'a'), 10);
  EXPECT_EQ(Lines(*d), (std::vector<std::u32string>{std::u32string(11, U'a'), std::u32string(11, U'a'),
                                                    std::u32string(8, U'a')}));
  d->ShowBubbleTextEmotion("ab " + std::string(14, 'c'), 10);
  EXPECT_EQ(Lines(*d), (std::vector<std::u32string>{U"ab ", std::u32string(11, U'c'), U"ccc"}));

  // In Chinese nothing is inserted: the character that brings a line to 2.0 opens the next.
  LanguageManager::CurLanguage = "Chinese";
  d->ShowBubbleTextEmotion("\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d", 10);
  EXPECT_EQ(d->bubbleText.size(), 8u);
  EXPECT_EQ(Lines(*d), (std::vector<std::u32string>{U"\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d", U"\u4e2d\u4e2d\u4e2d"}));
}

TEST_F(HeadNameBubbleTest, EmoticonsAfterAWrapKeepTheirPlaceholders) {
  Emoticon("1", 1, 64, 64);
  HeadName* d = Showing("aaaa bbbb cccc #001 dd");
  // The inserted line feed moves the emoticon one place on: still a gap, not a "#" glyph.
  ASSERT_EQ(d->emotionDatas.size(), 1u);
  EXPECT_EQ(d->bubbleText[static_cast<std::size_t>(d->emotionDatas[0].index)], U'#');
  EXPECT_EQ(d->BubbleEmotion.mesh->vertices().size(), 4u);
  const std::vector<Vector3>& e = d->BubbleEmotion.mesh->vertices();
  // Second line: "cccc " then the gap.
  EXPECT_NEAR(e[0].x, -d->bubbleTextWidth / 2 + 5 * kU, kEps);
  EXPECT_NEAR(e[1].x - e[0].x, kU, kEps);
}

TEST_F(HeadNameBubbleTest, LinesDropByTheirTallestItemAndLeaveGapsForEmoticons) {
  HeadName* d = Showing("x");
  const auto placeholder = [&](Vector2 size) {
    d->bubbleText = U"a#b";
    d->emotionDatas.assign(1, HeadName::SEmotionData{"001", {}, {}, {}, {}, size, 1});
    d->ReBuildBubbleTextEmotion();
    return d->emotionDatas[0];
  };
  // A placeholder of (0.2, 0.25): a gap 0.2 wide, a quad 0.25 high standing on the line.
  HeadName::SEmotionData r = placeholder(Vector2(0.2f, 0.25f));
  const float left = -d->bubbleTextWidth / 2;
  EXPECT_NEAR(d->bubbleTextWidth, 2 * kU + 0.2f, kEps);
  EXPECT_NEAR(d->bubbleTextHeight, 0.25f, kEps);  // the tallest item: the emoticon
  // The first line lowers the cursor by the tallest of u, its glyphs and its emoticons, + 0.04.
  const float line = d->bubbleTextHeight - (0.25f + 0.04f);
  EXPECT_NEAR(r.v1.x, left + kU, kEps);
  EXPECT_NEAR(r.v2.x - r.v1.x, 0.2f, kEps);
  EXPECT_NEAR(r.v1.y, line, kEps);
  EXPECT_NEAR(r.v3.y - r.v1.y, 0.25f, kEps);
  const std::vector<Vector3>& g = d->BubbleGlyphs.mesh->vertices();
  ASSERT_EQ(g.size(), 8u);  // a and b; no glyph for the "#"
  EXPECT_NEAR(g[4].x, left + kU + 0.2f, kEps);
  EXPECT_NEAR(g[0].y, line, kEps);
  EXPECT_NEAR(g[2].y - g[0].y, kU, kEps);
  ASSERT_EQ(d->BubbleEmotion.mesh->vertices().size(), 4u);
  EXPECT_NEAR(d->BubbleEmotion.mesh->vertices()[3].y, r.v4.y, kEps);
  // A flat one: the quad is a line high.
  r = placeholder(Vector2(0.2f, 0.1f));
  EXPECT_NEAR(r.v3.y - r.v1.y, kU, kEps);

  // A tall glyph: the first line drops by its height + 0.04, a later line by its height + 0.08,
  // and no line by less than u + 0.04.
  d->ShowBubbleTextEmotion("Ta\nTa\naa", 10);
  const float tall = 45 * kU / 30;
  const std::vector<Vector3>& t = d->BubbleGlyphs.mesh->vertices();
  const float top = d->bubbleTextHeight;
  // Quads: T a | \n T a | \n a a.
  ASSERT_EQ(t.size(), 32u);
  EXPECT_NEAR(t[0].y, top - (tall + 0.04f), kEps);
  EXPECT_NEAR(t[12].y, top - (tall + 0.04f) - (tall + 0.08f), kEps);
  EXPECT_NEAR(t[24].y, top - (tall + 0.04f) - (tall + 0.08f) - (kU + 0.04f), kEps);
}

TEST_F(HeadNameBubbleTest, ColourCodesColourTheirGlyphsAndTakeNoWidth) {
  HeadName* d = Showing("ab[ff0000]cd[-]ef");
  const std::vector<Vector3>& v = d->BubbleGlyphs.mesh->vertices();
  const std::vector<Color>& c = d->BubbleGlyphs.mesh->colors();
  ASSERT_EQ(v.size(), 24u);  // six glyphs, nothing for the codes
  EXPECT_NEAR(d->bubbleTextWidth, 6 * kU, kEps);
  const Color red(1, 0, 0, 1), white(1, 1, 1, 1), yellow(1, 1, 0, 1);
  for (int q = 0; q < 6; ++q) {
    const bool inCode = q == 2 || q == 3;
    EXPECT_EQ(c[4 * q], inCode ? red : white) << q;
    EXPECT_EQ(c[4 * q + 3], inCode ? red : yellow) << q;
    EXPECT_NEAR(v[4 * q].x, -3 * kU + q * kU, kEps) << q;
  }
  // A code left open colours the following lines of the build, and a style code of six
  // characters leaves the colour alone.
  d->ShowBubbleTextEmotion("a[00ff00]b[/sub]\nc", 10);
  const std::vector<Color>& open = d->BubbleGlyphs.mesh->colors();
  ASSERT_EQ(open.size(), 16u);  // a b | \n c
  EXPECT_EQ(open[4], Color(0, 1, 0, 1));
  EXPECT_EQ(open[12], Color(0, 1, 0, 1));
  EXPECT_EQ(open[15], Color(0, 1, 0, 1));
  // The next bubble starts in the style's colours again.
  d->ShowBubbleTextEmotion("a", 10);
  EXPECT_EQ(d->BubbleGlyphs.mesh->colors()[0], white);
}

TEST_F(HeadNameBubbleTest, OutlineCopiesLeaveTheSameGaps) {
  FontStyleConfig::Instance.value()->GetTab(9)->effectType = LabelStyleRow::FontEffect::Outline;
  Emoticon("1", 1, 64, 64);
  HeadName* d = Showing("a#001[ff0000]b");
  const std::vector<Vector3>& v = d->BubbleGlyphs.mesh->vertices();
  ASSERT_EQ(v.size(), 5u * 2 * 4);  // four copies and the main glyphs, two glyphs each
  const float dd = 1.5f * kU / 30;
  const float mainB = v[32 + 4].x;
  EXPECT_NEAR(mainB, -d->bubbleTextWidth / 2 + kU + kU, kEps);
  EXPECT_NEAR(v[4].x, mainB + dd, kEps);       // the first copy, offset right
  EXPECT_NEAR(v[12].x, mainB - dd, kEps);      // the second, left
  EXPECT_NEAR(v[4].z, 0.013f, kEps);
  EXPECT_NEAR(v[32].z, -0.01f, kEps);
}

TEST_F(HeadNameBubbleTest, EmoticonsStepTogetherEveryFifthOfASecond) {
  Emoticon("1", 3, 8, 8);
  Emoticon("2", 2, 8, 8);
  HeadName* d = Showing("#001 a #002");
  const auto frames = [&] {
    const std::vector<Vector2>& uv = d->BubbleEmotion.mesh->uv();
    EXPECT_EQ(uv.size(), 8u);
    return std::pair<int, int>(static_cast<int>(std::lround(uv[0].x * 10)), static_cast<int>(std::lround(uv[4].x * 10)));
  };
  EXPECT_EQ(frames(), std::make_pair(0, 0));
  // Frame 0 shows for 0.4 s, then each frame 0.2 s, modulo each emoticon's frame count.
  const std::pair<float, std::pair<int, int>> steps[] = {
      {0.1f, {0, 0}}, {0.2f, {0, 0}}, {0.3f, {0, 0}}, {0.4f, {1, 1}}, {0.5f, {1, 1}},
      {0.6f, {2, 0}}, {0.8f, {0, 1}}, {1.0f, {1, 0}},
  };
  float at = 0;
  for (const auto& [time, expected] : steps) {
    for (; at < time - 1e-4f; at += 0.1f) player->Step(0.1f);
    EXPECT_EQ(frames(), expected) << time;
  }
  EXPECT_EQ(d->mIndex, 5);
  // A new bubble starts again at frame 0.
  d->ShowBubbleTextEmotion("#002", 10);
  EXPECT_EQ(d->mIndex, 0);
}

TEST_F(HeadNameBubbleTest, BubbleEndsOnTimeAndHidesItsRoot) {
  HeadName* d = Showing("abc");
  d->ShowBubbleTextEmotion("abc", 1);
  Seconds(0.5f);
  EXPECT_TRUE(d->IsBubbleShowing());
  EXPECT_TRUE(d->BubbleRoot->gameObject()->activeSelf());
  Seconds(0.75f);
  EXPECT_FALSE(d->IsBubbleShowing());
  EXPECT_FALSE(d->BubbleRoot->gameObject()->activeSelf());
  // A duration of 0 shows nothing past its own frame; a negative one builds no text.
  d->ShowBubbleTextEmotion("zz", 0);
  player->Step(0.1f);
  EXPECT_FALSE(d->BubbleRoot->gameObject()->activeSelf());
  d->ShowBubbleTextEmotion("abcdef", -1);
  EXPECT_NEAR(d->bubbleTextWidth, 2 * kU, kEps);  // still "zz"
  // Hidden at once on request.
  d->ShowBubbleTextEmotion("abc", 5);
  player->Step(0.1f);
  d->HideBubbleTextEmotion();
  EXPECT_FALSE(d->IsBubbleShowing());
  EXPECT_FALSE(d->BubbleRoot->gameObject()->activeSelf());
}

TEST_F(HeadNameBubbleTest, WithoutTheFontOrTheStyleTheFrameKeepsItsSize) {
  HeadName* d = Showing("abcd");
  const std::vector<Vector3> frame = Vertices(d->BubbleFrame);
  const std::size_t glyphs = d->BubbleGlyphs.mesh->vertices().size();
  manager->font = nullptr;
  d->ShowBubbleTextEmotion("abcdefgh", 10);
  EXPECT_NEAR(d->bubbleTextWidth, 4 * kU, kEps);
  EXPECT_EQ(Vertices(d->BubbleFrame), frame);
  EXPECT_EQ(d->BubbleGlyphs.mesh->vertices().size(), glyphs);
  manager->font = BubbleFont(512);
  FontStyleConfig::Instance = std::make_shared<FontStyleConfig>();
  d->ShowBubbleTextEmotion("abcdefgh", 10);
  EXPECT_EQ(Vertices(d->BubbleFrame), frame);
  // A display that was never created logs and shows nothing.
  auto* loose = engine::GameObject::Create("HeadName")->AddComponent<HeadName>();
  loose->ShowBubbleTextEmotion("abc", 5);
  EXPECT_FALSE(loose->BubbleGlyphs.obj);
}

TEST_F(HeadNameBubbleTest, FontRebuildInsideTheBubbleBuildRunsTheBuildOnceMore) {
  // A texture that holds few glyphs: the bubble's own request rebuilds it.
  manager->font = BubbleFont(64);
  RoleObject* r = NamedPlayer(2, "");
  HeadName* d = DisplayOf(r);
  ASSERT_TRUE(d);
  manager->RequestText("abcdefghij");
  player->Step(0.1f);
  const int rebuilds = manager->font->rebuildCount();
  Emoticon("1", 1, 64, 64);
  d->ShowBubbleTextEmotion("klmn#001opqr", 10);
  EXPECT_GT(manager->font->rebuildCount(), rebuilds);
  EXPECT_EQ(d->BubbleEmotion.mesh->vertices().size(), 4u);
  const std::vector<Vector3> vertices = d->BubbleGlyphs.mesh->vertices();
  const std::vector<Vector2> uvs = d->BubbleGlyphs.mesh->uv();
  EXPECT_EQ(vertices.size(), 8u * 4);
  EXPECT_FALSE(d->LockBuildBubble);
  // A build with nothing rebuilt gives the same mesh.
  d->ReBuildBubbleTextEmotion();
  EXPECT_EQ(d->BubbleGlyphs.mesh->vertices(), vertices);
  EXPECT_EQ(d->BubbleGlyphs.mesh->uv(), uvs);

  // Once the bubble has ended a rebuild leaves its meshes alone.
  Seconds(10.5f);
  manager->RequestText("stuvwxyzabcdefghij");
  EXPECT_EQ(d->BubbleGlyphs.mesh->vertices(), vertices);
}

TEST_F(HeadNameBubbleTest, SpacesOfTheWrap) {
  for (int32_t ch : {0x20, 0x2009, 0x200A, 0x200B}) EXPECT_TRUE(HeadName::IsSpace(ch)) << ch;
  for (int32_t ch : {0xA0, 0x3000, int32_t{'a'}, int32_t{'\n'}}) EXPECT_FALSE(HeadName::IsSpace(ch)) << ch;
}

TEST_F(HeadNameBubbleTest, SceneManagerBubblesReachTheRolesDisplay) {
  RoleObject* r = NamedPlayer(2, "Brin");
  HeadName* d = DisplayOf(r);
  ASSERT_TRUE(d);
  sm->ShowBubbleText(2, "hi@05 there@00", 5);
  EXPECT_EQ(d->BubbleTextUtf8(), "hi there@00");
  EXPECT_TRUE(d->IsBubbleShowing());
  sm->ClearBubbleText(2);
  EXPECT_FALSE(d->IsBubbleShowing());
  sm->ShowBubbleTextRoleId(1002, "a@15b@05", 5);
  EXPECT_EQ(d->BubbleTextUtf8(), "ab");
  // Hidden roles show no bubble by unique id.
  r->IsHide = true;
  sm->ShowBubbleText(2, "again", 5);
  EXPECT_EQ(d->BubbleTextUtf8(), "ab");
  // A time bubble puts its ticking component on the role's object.
  sm->AddBubbleTime(2, 3, 1);
  EXPECT_TRUE(r->gameObject()->GetComponent<BubbleTime>());
  EXPECT_EQ(d->BubbleTextUtf8(), UITools::FormatTimeString(3, false));
}

}  // namespace
