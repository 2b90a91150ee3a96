// The speech bubble of a head display: the emoticon markup, the word wrap and the line cut, the
// glyph and emoticon meshes, the framed background with its tail, the per-frame animation step
// and the hold below the top of the screen.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/font/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/text/Utf.h"
#include "hud/GlyphCell.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObject.h"
#include "roles/RoleObject.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UIAtlas.h"
#include "ui/LanguageManager.h"
#include "widgets/richtext/FontStyleConfig.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kFrameShader = "Brasko/RoleIcon";
constexpr const char* kGlyphShader = "Brasko/RoleName";
constexpr const char* kEmotionShader = "Unlit/Transparent Colored_Emotion";
constexpr const char* kEmotionAtlas = "GUIResource/UIAtlas/expression.prefab";
constexpr float kBubbleObjectScale = 1.2f;
constexpr float kBubbleDepth = -0.1f;
// Added to the line size for the height of a glyph when CutBubbleLines measures a line.
constexpr float kGlyphExtraHeight = 0.08f;
// Texture size in pixels at which an emoticon is drawn at exactly the style's EmotionSize.
constexpr float kEmotionPixels = 64;
// Viewport height, with 1 as the top of the screen, to which CheckBubbleInScrenn pulls down a
// bubble that sticks out.
constexpr float kScreenTop = 0.9f;
// A build asked for again from inside its own font request runs at most this often in a row.
constexpr int kBubbleBuildPasses = 3;

// Null while the style table is absent. ExplainBubbleText then leaves emoticon codes as plain
// text, and BuildBubbleText builds nothing.
std::shared_ptr<const FontstyleTab> BubbleStyle() {
  const std::shared_ptr<FontStyleConfig>& table = FontStyleConfig::Instance.value();
  return table ? table->GetTab(ConstDefine::ConstValue::BubbleFontStyle) : nullptr;
}

// Converts the style's font size to world units: a style with the manager's own font size gives
// FontSizeWorld, one with half of it gives half.
float LineSize(const FontstyleTab& tab) {
  return static_cast<float>(tab.FontSize) * HeadName::FontSizeWorld / static_cast<float>(HeadNameManager::FontSize);
}

bool IsBlank(char32_t c) { return c == U' ' || (c >= U'\t' && c <= U'\r'); }

// The integer parse of an emoticon code: blanks around it and a leading sign are allowed.
bool ParsesAsInteger(std::u32string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  if (a < b && (s[a] == U'+' || s[a] == U'-')) ++a;
  // Nothing is left after the blanks and the sign, as with three blanks or a lone plus.
  if (a == b) return false;
  for (std::size_t i = a; i < b; ++i)
    if (s[i] < U'0' || s[i] > U'9') return false;
  return true;
}

// The bubble text is kept as code points so that positions count characters. UTF-8 is made from it
// only where a string has to be passed on.
std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) engine::AppendUtf8(out, cp);
  return out;
}

// The end of the label markup code that starts at `i`, or `i` when none starts there.
std::size_t MarkupEnd(std::u32string_view text, std::size_t i) {
  if (i >= text.size() || text[i] != U'[') return i;
  // ParseSymbol moves the position it is given, so it gets a copy. Callers compare the result with
  // i to learn whether a code was found, and the copy keeps i unchanged when it was not.
  std::size_t end = i;
  if (!toolkit::TextPrinter::ParseSymbol(std::span<const char32_t>(text.data(), text.size()), end, nullptr)) return i;
  return end;
}

void SetQuadPositions(engine::Transform* t, const Vector3& p) {
  if (t) t->set_localPosition(p);
}

}  // namespace

// ---- markup ----------------------------------------------------------------------------------

void HeadName::ExplainBubbleText(const std::string& text) {
  // A code is a # followed by three characters that parse as an integer. The # stays in bubbleText
  // as a placeholder, the three characters are dropped, and a record keeps the name, the size and
  // the position of the #. "hi#012ok" becomes "hi#ok" with a record named 012 at index 2.
  emotionDatas.clear();
  bubbleText.clear();
  // The scratch buffer is also the output of WrapBubbleText, so its content does not last beyond
  // this method.
  std::u32string& rest = bubbleScratch_;
  rest.clear();
  engine::ForEachCodePoint(text, [&rest](char32_t cp) { rest.push_back(cp); });
  if (rest.find(U'#') == std::u32string::npos) {
    bubbleText = rest;
    return;
  }
  const std::shared_ptr<const FontstyleTab> style = BubbleStyle();
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  std::size_t from = 0;
  for (;;) {
    const std::size_t p = rest.find(U'#', from);
    // Fewer than three characters follow this #, and any later one has fewer still, so the search
    // can stop. The rest is appended as plain text below.
    if (p == std::u32string::npos || rest.size() < p + 4) break;
    const std::u32string_view code(rest.data() + p + 1, 3);
    bool made = false;
    if (ParsesAsInteger(code) && style) {
      SEmotionData record;
      record.name = Utf8(code);
      // World size of a 64-pixel side. A texture of 128 by 64 pixels becomes 2k wide and k high;
      // without a manager the size is zero.
      const float k = static_cast<float>(style->EmotionSize) * FontSizeWorld / static_cast<float>(HeadNameManager::FontSize);
      const Vector2 pixels = manager ? manager->GetEmotionTextureSize(record.name) : Vector2(0, 0);
      record.size = Vector2(k * pixels.x / kEmotionPixels, k * pixels.y / kEmotionPixels);
      // Counted in bubbleText, not in the input. It must be taken before the append below, while
      // bubbleText still ends where this stretch begins. For "#001#002" the indexes are 0 and 1.
      record.index = static_cast<int32_t>(bubbleText.size() + (p - from));
      emotionDatas.push_back(std::move(record));
      made = true;
    }
    bubbleText.append(rest, from, p + 1 - from);
    // After a failed code only the # is skipped, so the characters behind it are searched again.
    // In "##001" the first # fails on "#00", and the second one still becomes an emoticon.
    from = made ? p + 4 : p + 1;
  }
  bubbleText.append(rest, from, std::u32string::npos);
}

bool HeadName::CheckIndexInEmotionDatas(int32_t index) const {
  for (const SEmotionData& r : emotionDatas)
    if (r.index == index) return true;
  return false;
}

// A null result means that a # at this position is ordinary text. The pointer leads into
// emotionDatas and is good only until that list changes.
const HeadName::SEmotionData* HeadName::EmotionAt(int32_t index) const {
  for (const SEmotionData& r : emotionDatas)
    if (r.index == index) return &r;
  return nullptr;
}

// The places where WrapBubbleText may break a line: the plain space, the thin and hair spaces and
// the zero-width space. This is a different set from IsBlank, which serves the code parser.
bool HeadName::IsSpace(int32_t ch) { return ch == 0x20 || ch == 0x2009 || ch == 0x200A || ch == 0x200B; }

std::string HeadName::BubbleTextUtf8() const { return Utf8(bubbleText); }

// ---- showing and hiding --------------------------------------------------------------------

void HeadName::ShowBubbleTextEmotion(const std::string& text, float time) {
  if (!BubbleRoot.get()) {
    LogManager::LogError("HeadName.ShowBubbleTextEmotion: the display has no bubble root; call Create first");
    return;
  }
  // The three objects are created together, so testing one of them is enough.
  if (!BubbleGlyphs.obj.get()) {
    CreateBubbleTextMesh();
    CreateBubbleEmotionMesh();
    CreateBubbleRectMesh();
  }
  mDelta = 0;
  mIndex = 0;
  // Has to be set before the build, because BuildBubbleText refuses to work once the end time has
  // passed.
  bubbleEndTime = engine::Time::time() + time;
  ExplainBubbleText(text);
  UpdateBubbleTextEmotion();
}

void HeadName::HideBubbleTextEmotion() {
  // The lowest float ends the bubble at once and also stops a later font rebuild from building its
  // text again.
  bubbleEndTime = std::numeric_limits<float>::lowest();
  // UpdateBubble calls this on every frame without a running bubble, so the object is switched off
  // only while it is still active.
  if (BubbleRoot.get() && BubbleRoot->gameObject()->activeInHierarchy()) BubbleRoot->gameObject()->SetActive(false);
}

bool HeadName::IsBubbleShowing() const { return engine::Time::time() < bubbleEndTime; }

void HeadName::CheckAndCreateBubble() {
  if (!BubbleRoot.get()) Create(roleObject.get());
}

void HeadName::UpdateBubbleTextEmotion() {
  // The order matters: the text build sets bubbleTextWidth and bubbleTextHeight, from which the
  // frame is then made. Finally all three objects go to the same point, which keeps frame, glyphs
  // and emoticons lined up.
  for (HeadQuad* q : {&BubbleFrame, &BubbleGlyphs, &BubbleEmotion})
    if (q->obj.get()) q->obj->SetActive(true);
  useTextColor = false;
  ReBuildBubbleTextEmotion();
  ReBuildBubbleRect();
  const Vector3 at(0, GetBuddleObjHegiht(), kBubbleDepth);
  for (HeadQuad* q : {&BubbleFrame, &BubbleGlyphs, &BubbleEmotion})
    if (q->obj.get()) SetQuadPositions(q->obj->transform(), at);
}

// Estimates how far the visible parts reach. With name and HP shown it gives 0.21 + 0.14 - 0.05 =
// 0.30; with nothing shown, -0.05. These numbers are separate from the sizes LayoutParts uses, so
// a changed bar size has to be carried over here by hand.
float HeadName::GetBuddleObjHegiht() {
  float h = 0;
  if (ShowCombo) h += 0.14f;
  if (ShowDkEnergy) h += 0.49f;
  if (ShowName) h += 0.21f;
  if (ShowHp) h += 0.14f;
  return h - 0.05f;
}

// ---- the three objects ------------------------------------------------------------------------

GameObject* HeadName::BuildBubbleQuad(HeadQuad& q, const char* name) {
  // Like BuildQuad, but under BubbleRoot, with the larger scale and without a material, which each
  // caller adds itself.
  GameObject* go = GameObject::Create(name);
  engine::Transform* t = go->transform();
  t->SetParent(BubbleRoot.get(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localRotation(engine::Quaternion::identity());
  t->set_localScale(Vector3(kBubbleObjectScale, kBubbleObjectScale, kBubbleObjectScale));
  BaseObject::SetLayer(t, GetRoleObjectLayer());
  q.obj = go;
  q.mesh = engine::Object::New<engine::Mesh>();
  q.filter = go->AddComponent<engine::MeshFilter>();
  q.filter->set_sharedMesh(q.mesh.get());
  q.render = go->AddComponent<engine::MeshRenderer>();
  q.render->receiveShadows = false;
  q.render->shadowCastingMode = engine::ShadowCastingMode::Off;
  return go;
}

GameObject* HeadName::CreateBubbleRectMesh() {
  GameObject* go = BuildBubbleQuad(BubbleFrame, "bubble");
  BubbleFrame.material = engine::Object::New<engine::Material>(ResourceManager::FindShader(kFrameShader));
  if (const HeadNameManager* m = HeadNameManager::Instance.get())
    BubbleFrame.material->SetTexture("_MainTex", m->BubbleRect.get());
  BubbleFrame.render->set_sharedMaterial(BubbleFrame.material.get());
  return go;
}

// The material gets no texture here; BuildBubbleText sets the font's texture on each build.
GameObject* HeadName::CreateBubbleTextMesh() {
  GameObject* go = BuildBubbleQuad(BubbleGlyphs, "bubbletext");
  BubbleGlyphs.material = engine::Object::New<engine::Material>(ResourceManager::FindShader(kGlyphShader));
  BubbleGlyphs.render->set_sharedMaterial(BubbleGlyphs.material.get());
  return go;
}

GameObject* HeadName::CreateBubbleEmotionMesh() {
  GameObject* go = BuildBubbleQuad(BubbleEmotion, "bubbleemotion");
  // The emoticon shader ships in the shader bundle; a copy already loaded is taken first.
  engine::Shader* shader = engine::Shader::Find(kEmotionShader);
  BubbleEmotion.material = engine::Object::New<engine::Material>(shader ? shader : ResourceManager::FindShader(kEmotionShader));
  // The start-up preload keeps the emoticon atlas in the object cache; without it the emoticons
  // draw untextured.
  const ResourceManager* resources = ResourceManager::Instance.get();
  const auto* atlasObject = dynamic_cast<const GameObject*>(resources ? resources->LoadFromCache(kEmotionAtlas) : nullptr);
  const toolkit::UIAtlas* atlas = atlasObject ? atlasObject->GetComponent<toolkit::UIAtlas>() : nullptr;
  if (atlas) {
    BubbleEmotion.material->set_mainTexture(atlas->texture());
  } else {
    LogManager::LogWarning(std::string("HeadName: the emoticon atlas ") + kEmotionAtlas + " is not in the object cache");
  }
  BubbleEmotion.render->set_sharedMaterial(BubbleEmotion.material.get());
  return go;
}

// Frees meshes and materials but leaves the game objects alone. The build methods test for a null
// mesh and then skip the upload.
void HeadName::DestoryBubble() {
  for (HeadQuad* q : {&BubbleFrame, &BubbleGlyphs, &BubbleEmotion}) {
    if (q->mesh.get()) engine::Object::Destroy(q->mesh.get());
    if (q->material.get()) engine::Object::Destroy(q->material.get());
    q->mesh = nullptr;
    q->material = nullptr;
  }
}

// ---- the text build ---------------------------------------------------------------------------

void HeadName::ReBuildBubbleTextEmotion() {
  // A font-texture rebuild raised by this build's own request lands here: the build runs again
  // once the current one is done, so its lists never mix two builds.
  if (LockBuildBubble) {
    bubbleRebuildAsked_ = true;
    return;
  }
  // Clears the flag however the build ends, including its early returns. A flag left set would
  // turn every later rebuild into a mere request.
  struct Lock {
    bool& flag;
    explicit Lock(bool& f) : flag(f) { flag = true; }
    ~Lock() { flag = false; }
  };
  for (int pass = 0; pass < kBubbleBuildPasses; ++pass) {
    // Cleared before each pass, so that afterwards it tells only of requests raised during that
    // pass.
    bubbleRebuildAsked_ = false;
    bool built = false;
    {
      // The inner block ends the lock before the result is tested and before the next pass takes
      // it again.
      Lock lock(LockBuildBubble);
      built = BuildBubbleText();
    }
    if (!built || !bubbleRebuildAsked_) return;
  }
}

bool HeadName::BuildBubbleText() {
  // Returning false means there was nothing to build, which also ends the loop of passes in the
  // caller.
  if (!BubbleEmotion.obj.get() || engine::Time::time() > bubbleEndTime) return false;
  const std::shared_ptr<const FontstyleTab> style = BubbleStyle();
  HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!style || !manager || !manager->font.get()) return false;
  const float u = LineSize(*style);
  vertex.clear();
  triangle.clear();
  uvList.clear();
  uvList2.clear();
  color.clear();
  bubbleUtf8_ = Utf8(bubbleText);
  // Has to come before the wrap and the cut. Both measure through GetUV and step over a character
  // it has no glyph for, so text that was not requested could be measured too short.
  manager->RequestText(bubbleUtf8_);
  // Only other languages are wrapped at spaces. Chinese text goes straight to CutBubbleLines,
  // which can break before any character.
  if (LanguageManager::CurLanguage != "Chinese") WrapBubbleText(*manager, u);
  CutBubbleLines(*manager, u);

  float height = bubbleTextHeight;
  int32_t allCount = 0, emotionIndex = 0, textIndex = 0;
  for (const std::u32string& line : bubbleLines_)
    AddTextEmotionMesh(*style, line, height, allCount, emotionIndex, textIndex, -bubbleTextWidth / 2);
  if (engine::Mesh* mesh = BubbleGlyphs.mesh.get()) {
    const engine::Material* fontMaterial = manager->font->material();
    // Read from the font again on each build, so that the glyph coordinates and the texture they
    // refer to belong together.
    if (BubbleGlyphs.material.get()) BubbleGlyphs.material->set_mainTexture(fontMaterial ? fontMaterial->mainTexture() : nullptr);
    // Emptied first, so that old triangles never point past the end of a shorter new vertex list.
    mesh->Clear();
    mesh->set_vertices(vertex);
    mesh->set_uv(uvList);
    mesh->set_uv2(uvList2);
    mesh->set_colors(color);
    mesh->SetTriangles(triangle, 0);
  }

  // The emoticon mesh uses the same shared lists, so the glyph mesh must be uploaded before they
  // are emptied here.
  vertex.clear();
  triangle.clear();
  uvList.clear();
  uvList2.clear();
  color.clear();
  // The second walk covers the same lines from the start, so its counters start again as well.
  emotionIndex = textIndex = 0;
  for (const std::u32string& line : bubbleLines_) AddEmotionMesh(line, emotionIndex, textIndex);
  if (engine::Mesh* mesh = BubbleEmotion.mesh.get()) {
    mesh->Clear();
    mesh->set_vertices(vertex);
    mesh->set_uv(uvList);
    mesh->SetTriangles(triangle, 0);
  }
  return true;
}

// Inserts line feeds where a line would reach BubbleTextMaxWidth. s is the start of the part not
// yet copied, i the character being measured. With a width of 1 per character and a maximum of 5,
// "ab cdef" overflows at d and is cut after the space, which gives "ab " and "cdef".
void HeadName::WrapBubbleText(const HeadNameManager& manager, float u) {
  const std::u32string& t = bubbleText;
  std::u32string& out = bubbleScratch_;
  out.clear();
  // Where line feeds went in, in positions of the text before the wrap.
  std::vector<int32_t> breaks;
  engine::CharacterInfo g;
  float sum = 0;
  std::size_t s = 0;
  // The last space of the current line; none yet when below `s`.
  std::size_t q = 0;
  bool spaced = false;
  std::size_t i = 0;
  while (i < t.size()) {
    const char32_t ch = t[i];
    float width = 0;
    if (ch == U'\n') {
      out.append(t, s, i + 1 - s);
      s = i + 1;
      sum = 0;
      spaced = false;
      ++i;
      continue;
    }
    if (const SEmotionData* r = ch == U'#' ? EmotionAt(static_cast<int32_t>(i)) : nullptr) {
      width = r->size.x;
    } else if (const std::size_t end = MarkupEnd(t, i); end != i) {
      // Markup codes take up no width, and skipping them whole keeps a cut from falling inside
      // one.
      i = end;
      continue;
    } else if (manager.GetUV(ch, g)) {
      width = u * static_cast<float>(g.advance) / static_cast<float>(HeadNameManager::FontSize);
    } else {
      ++i;
      continue;
    }
    sum += width;
    // A line that exactly reaches the maximum is broken too. CutBubbleLines uses the same
    // comparison, and the two should stay alike.
    if (sum >= BubbleTextMaxWidth) {
      // After the last space of the line; without one, before the overflowing character, or
      // after it when it opens the line.
      const std::size_t cut = spaced ? q + 1 : i > s ? i : i + 1;
      out.append(t, s, cut - s);
      out.push_back(U'\n');
      breaks.push_back(static_cast<int32_t>(cut));
      // Measuring resumes at the cut, so characters after the last space are counted again for the
      // new line. The cut always lies beyond s, so each turn makes progress.
      s = i = cut;
      sum = 0;
      spaced = false;
      continue;
    }
    if (IsSpace(static_cast<int32_t>(ch))) {
      q = i;
      spaced = true;
    }
    ++i;
  }
  if (s < t.size()) out.append(t, s, std::u32string::npos);
  // Nothing was inserted, so bubbleText and the emoticon indexes stay as they are.
  if (breaks.empty()) return;
  // Each inserted line feed moves the emoticons after it one place on.
  for (SEmotionData& r : emotionDatas) {
    // The breaks are in rising order, as the binary search needs. With one break at 3, an emoticon
    // at index 3 moves to 4 and one at index 2 stays.
    const auto before = std::upper_bound(breaks.begin(), breaks.end(), r.index) - breaks.begin();
    r.index += static_cast<int32_t>(before);
  }
  // t refers to bubbleText, so it must not be read as the old text after this swap.
  bubbleText.swap(out);
}

// Splits the text into bubbleLines_ and measures it. The lines join up to exactly bubbleText, with
// nothing dropped, so emoticon positions counted in the whole text remain valid when the lines are
// walked in order.
void HeadName::CutBubbleLines(const HeadNameManager& manager, float u) {
  const std::u32string& t = bubbleText;
  std::size_t lines = 0;
  // Overwrites strings left from an earlier build where it can, which reuses their storage. The
  // resize at the end removes those that are left over.
  const auto emit = [this, &t, &lines](std::size_t from, std::size_t to) {
    if (bubbleLines_.size() <= lines) bubbleLines_.emplace_back();
    bubbleLines_[lines++].assign(t, from, to - from);
  };
  engine::CharacterInfo g;
  float lw = 0, tallest = 0, H = 0, W = 0;
  std::size_t s = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    const char32_t ch = t[i];
    if (ch == U'\n') {
      emit(s, i);
      H += tallest;
      lw = 0;
      // The line feed is kept as the first character of the next line: "ab", a line feed and "cd"
      // give one line of two characters and one of three.
      s = i;
      ++i;
      continue;
    }
    float w = 0, h = 0;
    if (const SEmotionData* r = ch == U'#' ? EmotionAt(static_cast<int32_t>(i)) : nullptr) {
      w = r->size.x;
      h = r->size.y;
    } else if (const std::size_t end = MarkupEnd(t, i); end != i) {
      i = end;
      continue;
    } else if (manager.GetUV(ch, g)) {
      w = u * static_cast<float>(g.advance) / static_cast<float>(HeadNameManager::FontSize);
      h = u + kGlyphExtraHeight;
    } else {
      ++i;
      continue;
    }
    lw += w;
    if (lw >= BubbleTextMaxWidth) {
      emit(s, i);
      H += tallest;
      // The overflowing character opens the new line, so its width is already part of it.
      lw = w;
      s = i;
    }
    W += w;
    tallest = std::max(tallest, h);
    ++i;
  }
  // Empty text produces no lines, a height of 0 and the minimum width.
  if (!t.empty()) {
    emit(s, t.size());
    H += tallest;
  }
  bubbleLines_.resize(lines);
  // W adds up the whole text, not one line. Short text gets a frame of its own width, and text
  // whose widths add up to the maximum or more gets the full width.
  bubbleTextWidth = std::clamp(W, BubbleTextMinWidth, BubbleTextMaxWidth);
  bubbleTextHeight = H;
}

// ---- the frame ------------------------------------------------------------------------------

void HeadName::ReBuildBubbleRect() {
  // Builds the frame from twelve quads: the centre, four corners, the left, top and right edges, a
  // bottom edge in three pieces and the tail under its middle piece. Only the inner area follows
  // the text size; the border keeps the thickness BubbleRect.
  engine::Mesh* mesh = BubbleFrame.mesh.get();
  if (!mesh) return;
  const float w = bubbleTextWidth, h = bubbleTextHeight, L = -w / 2, R = w / 2, b = BubbleRect;
  // L is -R, so this comes to minus half the tail width and centres the tail. With w = 2 and a
  // tail width of 0.4, it is -1 + (1 - 0.2) = -0.2, and the right side is 0.2.
  const float tailLeft = L + (R - BubbleTriWidth / 2), tailRight = tailLeft + BubbleTriWidth;
  const float cu = 0.0714286f, v0 = 0.484375f, v1 = 0.65625f, edge = 0.75f, tu0 = 0.324675f, tu1 = 0.545454f;
  struct Quad {
    float x0, x1, y0, y1;
    Vector2 uv[4];
  };
  // Each row gives the area and then the texture coordinates for bottom left, bottom right, top
  // left and top right, the order in which the vertices are added below. The right-hand corners
  // swap u and the lower ones swap v, so a single corner image serves all four. The centre uses
  // one texture point throughout and can stretch freely.
  const Quad quads[] = {
      {L, R, 0, h, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}}},
      {L - b, L, h, h + b, {{0, v1}, {cu, v1}, {0, v0}, {cu, v0}}},
      {R, R + b, h, h + b, {{cu, v1}, {0, v1}, {cu, v0}, {0, v0}}},
      {L - b, L, -b, 0, {{0, v0}, {cu, v0}, {0, v1}, {cu, v1}}},
      {R, R + b, -b, 0, {{cu, v0}, {0, v0}, {cu, v1}, {0, v1}}},
      {L - b, L, 0, h, {{0, edge}, {cu, edge}, {0, edge}, {cu, edge}}},
      {L, R, h, h + b, {{cu, edge}, {cu, edge}, {0, edge}, {0, edge}}},
      {R, R + b, 0, h, {{cu, edge}, {0, edge}, {cu, edge}, {0, edge}}},
      {L, tailLeft, -b, 0, {{cu, v0}, {cu, v0}, {cu, v1}, {cu, v1}}},
      {tailRight, R, -b, 0, {{cu, v0}, {cu, v0}, {cu, v1}, {cu, v1}}},
      {tailLeft, tailRight, -b, 0, {{tu0, v0}, {tu1, v0}, {tu0, v1}, {tu1, v1}}},
      {tailLeft, tailRight, -b - BubbleTriHeight, -b, {{tu0, 0}, {tu1, 0}, {tu0, v0}, {tu1, v0}}},
  };
  vertex.clear();
  uvList.clear();
  triangle.clear();
  int32_t n = 0;
  for (const Quad& q : quads) {
    vertex.insert(vertex.end(), {Vector3(q.x0, q.y0, 0), Vector3(q.x1, q.y0, 0), Vector3(q.x0, q.y1, 0),
                                 Vector3(q.x1, q.y1, 0)});
    uvList.insert(uvList.end(), std::begin(q.uv), std::end(q.uv));
    const auto tris = QuadTriangles(n++);
    triangle.insert(triangle.end(), tris.begin(), tris.end());
  }
  mesh->Clear();
  mesh->set_vertices(vertex);
  mesh->set_uv(uvList);
  mesh->SetTriangles(triangle, 0);
  // Replaces the frame's own bounds with those of the glyph mesh, which is one more reason why the
  // text has to be built first.
  if (const engine::Mesh* glyphs = BubbleGlyphs.mesh.get()) mesh->set_bounds(glyphs->bounds());
}

// ---- the per-frame step ------------------------------------------------------------------------

void HeadName::UpdateBubble() {
  // The emoticon refresh and the screen check run only while the bubble has time left.
  if (engine::Time::time() < bubbleEndTime) {
    RefreshEmotionUV();
    CheckBubbleInScrenn();
  } else {
    HideBubbleTextEmotion();
  }
}

void HeadName::CheckBubbleInScrenn() {
  const float h = GetBuddleObjHegiht();
  engine::Camera* camera = engine::Camera::main();
  if (!camera || !BubbleRoot.get()) return;
  // The top is worked out from the unshifted height, not from where the objects stand now, so the
  // shift of one frame does not feed into the next.
  const Vector3 top = BubbleRoot->position() + Vector3(0, h, kBubbleDepth) + Vector3(0, bubbleTextHeight, 0);
  const Vector3 view = camera->WorldToViewportPoint(top);
  float d = 0;
  // The point at viewport height 0.9 is taken at the same depth, view.z, to get a world distance
  // that fits the bubble. If the top is at y = 5 and that point at 4.2, d is -0.8 and the bubble
  // moves down by that much.
  if (view.y > 1) d = camera->ViewportToWorldPoint(Vector3(view.x, kScreenTop, view.z)).y - top.y;
  // Set on every frame, also when d is 0, so the bubble returns to its usual place as soon as its
  // top is back on the screen.
  const Vector3 at(0, h + d, kBubbleDepth);
  for (HeadQuad* q : {&BubbleFrame, &BubbleGlyphs, &BubbleEmotion})
    if (q->obj.get()) SetQuadPositions(q->obj->transform(), at);
}
