// The text block of a head display: the line styles chosen by the role's relation to the main
// player, and the name, guild and title lines built as one glyph mesh on "Text".
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/font/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/text/Format.h"
#include "engine/text/Utf.h"
#include "hud/GlyphCell.h"
#include "hud/HeadName.h"
#include "hud/HeadNameConfig.h"
#include "hud/HeadNameManager.h"
#include "resource/ResourceManager.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "ui/UITools.h"
#include "widgets/richtext/FontStyleConfig.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

using Type = HeadName::HeadType;

constexpr const char* kGlyphShader = "Brasko/RoleName";
// A line's lowest glyph sits on the line unless every glyph stands this many pixels or more
// above the baseline.
constexpr int32_t kMostMinY = 5;
// A left edge nearer to zero than this asks AddMesh to centre the line on x = 0 and is not taken
// as a position.
constexpr float kCentred = 0.0001f;

// The member pointer selects the column, so one lookup serves names, guilds and titles. Without
// the table or the row the result is style id 0.
int32_t StyleOf(Type row, int32_t HeadNameTab::*column) {
  const std::shared_ptr<HeadNameConfig>& table = HeadNameConfig::Instance.value();
  const std::shared_ptr<HeadNameTab> tab = table ? table->GetTab(static_cast<int32_t>(row)) : nullptr;
  return tab ? (*tab).*column : 0;
}

// Null when the table is not there or has no such id; callers then leave the line out.
std::shared_ptr<const FontstyleTab> FontStyle(int32_t id) {
  const std::shared_ptr<FontStyleConfig>& table = FontStyleConfig::Instance.value();
  return table ? table->GetTab(id) : nullptr;
}

// The line size of a style: its pixel size in local units of `Root`.
float LineSize(const FontstyleTab& tab) {
  // A style of 30 pixels gives exactly FontSizeWorld, one of 15 gives half of it.
  return static_cast<float>(tab.FontSize) * HeadName::FontSizeWorld / static_cast<float>(HeadNameManager::FontSize);
}

// `text` decoded into `out`, whose capacity is kept.
void DecodeInto(std::string_view text, std::u32string& out) {
  out.clear();
  engine::ForEachCodePoint(text, [&out](char32_t cp) { out.push_back(cp); });
}

// Colour codes are cut out of decoded text, while the colour parser is handed a byte string, so
// they are encoded back first.
std::string Encoded(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) engine::AppendUtf8(out, cp);
  return out;
}

}  // namespace

// ---- style choice --------------------------------------------------------------------------

void HeadName::RefreshNameFont() {
  RoleObject* r = roleObject.get();
  if (!r) return;
  const SceneManager* scene = SceneManager::Instance.get();
  const uint32_t mainUserId = scene ? scene->MainPlayerUserId : 0;
  const uint64_t mainRoleId = scene ? scene->MainPlayerRoleId : 0;
  Type row = Type::monsterNormal;
  if (r->IsPlayer) {
    // The first match wins, so a team member in the enemy camp is styled as an enemy. The dead and
    // self rows leave IsShowEnemyHp as it was; the other rows set it.
    if (r->Dead) {
      row = Type::playerDeadBody;
    } else if (r->UserId == mainUserId) {
      row = Type::playerSelf;
    } else if (r->EnemyCamp()) {
      row = Type::playerEnemy;
      IsShowEnemyHp = true;
    } else if (IsTeamMember) {
      row = Type::playerTeamer;
      IsShowEnemyHp = false;
    } else if (r->Friend() && IsGuildMember) {
      row = Type::guildMember;
      IsShowEnemyHp = false;
    } else {
      row = Type::playerNormal;
      IsShowEnemyHp = false;
    }
    // The guild line picks its row separately from the name, with guild before team. An enemy from
    // the player's own guild gets the enemy style for the name but the guild member style for the
    // guild.
    GuildStyle = StyleOf(IsGuildMember ? Type::guildMember : IsTeamMember ? Type::playerTeamer : Type::playerNormal,
                         &HeadNameTab::Guild);
    ShowTitle = true;
    ShowGuild = true;
  } else if (r->NpcType == ConstDefine::NpcType::Object || r->NpcType == ConstDefine::NpcType::Teleport) {
    // All three lines are switched off first, and the guild line comes back only for an object
    // that carries a guild name.
    ShowGuild = ShowHp = ShowTitle = false;
    if (!r->GuildName.empty()) {
      ShowGuild = true;
      GuildStyle = StyleOf(Type::playerNormal, &HeadNameTab::Guild);
    }
    row = Type::teleport;
  } else {
    IsShowEnemyHp = false;
    // mainRoleId is 0 without a scene manager, and so is the MasterId of a creature without owner.
    // This test keeps the two zeros from matching and turning such a creature into a friend.
    const bool owned = r->MasterId != 0;
    if (r->Dead) {
      // A dead creature keeps its name only while it has a gather flag.
      ShowName = GatherFlagType > 0;
      row = Type::monsterNormal;
    } else if (r->Friend() || (owned && (r->MasterId == mainRoleId || r->IsTeamMember))) {
      row = Type::monsterFriend;
    } else if (r->InBattleWithMainPlayer) {
      row = Type::monsterEnemy;
      IsShowEnemyHp = true;
    } else if (r->EnemyCamp()) {
      IsShowEnemyHp = true;
      // A missing monster row counts as not alert. An ownerless creature of the enemy camp with
      // Alert_Range 0 thus gets the inactive style, while an owned one gets the enemy style
      // whatever its range.
      const bool alert = r->monsterTab && r->monsterTab->Alert_Range >= 1;
      row = alert || owned ? Type::monsterEnemy : Type::monsterUnactive;
    } else {
      row = Type::monsterNormal;
    }
    ShowTitle = ShowGuild = false;
    if (!r->GuildName.empty()) {
      ShowGuild = true;
      GuildStyle = StyleOf(Type::playerNormal, &HeadNameTab::Guild);
    }
  }
  NameStyle = StyleOf(row, &HeadNameTab::Name);
  TitleStyle = StyleOf(row, &HeadNameTab::Title);
  // Comes last so that the style set for an NPC beats the one from the table; the title keeps the
  // table's style.
  if (m_bNpcUpdateNameStyle) NameStyle = m_iNPCNameType;
}

// ---- colour spans --------------------------------------------------------------------------

void HeadName::SetTextColor(std::u32string& text, ColorSpans& spans) {
  // Cuts the colour codes out of the text and records where they applied. Positions and colours
  // run in matching pairs: the even entry holds the start and the bottom colour, the odd one the
  // end, exclusive, and the top colour. Positions count code points of the stripped text, which is
  // how AddTextMesh indexes it.
  spans.colors.clear();
  spans.positions.clear();
  static constexpr std::u32string_view kClose = U"[-]";
  std::size_t s = 0;
  while (s < text.size()) {
    // An opening bracket without its closing bracket or without a later end code stops the scan,
    // and the rest stays in the text as plain characters.
    const std::size_t a = text.find(U'[', s);
    if (a == std::u32string::npos) break;
    const std::size_t e = text.find(U']', a);
    if (e == std::u32string::npos) break;
    const std::size_t b = text.find(kClose, e);
    if (b == std::u32string::npos) break;
    const std::u32string_view code(text.data() + a + 1, e - a - 1);
    const std::size_t comma = code.find(U',');
    if (comma == std::u32string_view::npos) {
      const Color c = UITools::ParseColor(Encoded(code));
      // A single colour is stored twice, as bottom and top, so that a span always has two entries.
      spans.colors.push_back(c);
      spans.colors.push_back(c);
    } else {
      // Without a second comma this is npos, and substr cuts the huge count down to the rest of
      // the code. With one, whatever follows it is ignored.
      const std::size_t second = code.find(U',', comma + 1);
      spans.colors.push_back(UITools::ParseColor(Encoded(code.substr(0, comma))));
      spans.colors.push_back(UITools::ParseColor(Encoded(code.substr(comma + 1, second - comma - 1))));
    }
    // The end of the coloured text once the opening code is gone. For "[x]Hi[-]!" a is 0, e is 2
    // and b is 5, so end is 5 - 2 - 1 = 2: the text becomes "Hi!" and the span covers 0 up to 2.
    const std::size_t end = b - (e - a) - 1;
    spans.positions.push_back(static_cast<int32_t>(a));
    spans.positions.push_back(static_cast<int32_t>(end));
    // The closing code first, then the opening one: the text before it keeps its places.
    text.erase(b, kClose.size());
    text.erase(a, e - a + 1);
    // The scan goes on behind the coloured text, so brackets inside a span are not read as codes
    // of their own.
    s = end;
  }
}

// ---- glyph mesh ----------------------------------------------------------------------------

engine::GameObject* HeadName::CreateTextMesh() {
  engine::GameObject* go = engine::GameObject::Create("Text");
  engine::Transform* t = go->transform();
  t->SetParent(Root.get(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
  BaseObject::SetLayer(t, GetRoleObjectLayer());
  // Mesh and material belong to this display alone. UploadText and ReBuildMeshUV later write into
  // these same objects and do not assign them to the filter or renderer again.
  TextMesh = engine::Object::New<engine::Mesh>();
  TextFilter = go->AddComponent<engine::MeshFilter>();
  TextFilter->set_sharedMesh(TextMesh.get());
  TextMaterial = engine::Object::New<engine::Material>(ResourceManager::FindShader(kGlyphShader));
  TextRender = go->AddComponent<engine::MeshRenderer>();
  TextRender->set_sharedMaterial(TextMaterial.get());
  TextRender->receiveShadows = false;
  TextRender->shadowCastingMode = engine::ShadowCastingMode::Off;
  TextObj = go;
  return go;
}

// Decides which lines are shown: slot 0 is the name, 1 the guild, 2 the title. A slot gets its
// text and its style together or stays empty, and the builders rely on this when they dereference
// the style of a slot whose text is not empty.
void HeadName::FillSlots() {
  for (std::string& text : textList) text.clear();
  for (auto& tab : tabList) tab.reset();
  // The slots are already cleared here, so an early return means no lines and not the old ones.
  if (!ShowNameText) return;
  RoleObject* r = roleObject.get();
  if (!r) return;
  if (CanShow(1) && !r->Name.empty()) {
    if (std::shared_ptr<const FontstyleTab> style = FontStyle(NameStyle)) {
      std::string& name = textList[0];
      name.assign(r->Name);
      const SceneManager* scene = SceneManager::Instance.get();
      // An owned creature of this type is named after its owner. If the owner is not among the
      // known players, it keeps its own name.
      if (r->MasterId != 0 && r->monsterTab && r->monsterTab->type == 5 && scene) {
        const engine::Ref<RoleObject>* owner = scene->allPlayersRoleId.Find(r->MasterId);
        if (owner && owner->get()) name = engine::Format(UITools::GetNaTilString("chongwu_name"), (*owner)->Name);
      }
      if (!r->MilitaryRank.empty()) name = engine::Format(UITools::GetNaTilString("junxian_name"), r->MilitaryRank);
      tabList[0] = std::move(style);
    }
  }
  if (ShowGuild && CanShow(2) && !r->GuildName.empty()) {
    if (std::shared_ptr<const FontstyleTab> style = FontStyle(GuildStyle)) {
      textList[1].assign(r->GuildName);
      tabList[1] = std::move(style);
    }
  }
  if (ShowTitle && CanShow(3) && !TitleText.empty()) {
    // A style given along with the title text goes before the one chosen by RefreshNameFont.
    if (std::shared_ptr<const FontstyleTab> style = FontStyle(TitleTextStyle > 0 ? TitleTextStyle : TitleStyle)) {
      textList[2].assign(TitleText);
      tabList[2] = std::move(style);
    }
  }
}

// Asks for the characters of every line before any coordinates are read, since a later request may
// rebuild the texture and move glyphs. Such a rebuild calls back into the displays; the lock makes
// ReBuildMeshUV return at once for this one, which would otherwise enter this method again from
// within.
void HeadName::RequestSlotCharacters(HeadNameManager& manager) {
  LockBuildText = true;
  for (const std::string& text : textList)
    if (!text.empty()) manager.RequestText(text);
  LockBuildText = false;
}

// Builds the whole text anew: choose the lines, request their characters, lay them out from the
// bottom up, upload the mesh, and then place the other parts above the height reached. If a needed
// object is absent it leaves everything as it is.
void HeadName::ReBuildTextMesh() {
  HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!TextObj.get() || !roleObject.get() || !TextMesh.get() || !manager || !manager->font.get() ||
      !SceneManager::Instance.get() || !FontStyleConfig::Instance.value())
    return;
  SetHpTexture();
  FillSlots();
  // Each line adds its height to this. It stays 0 when the name text is hidden, and LayoutParts
  // then starts from the bottom.
  float h = 0;
  if (ShowNameText) {
    RequestSlotCharacters(*manager);
    textVertex.clear();
    textTriangle.clear();
    textUvList.clear();
    textUvList2.clear();
    textColorList.clear();
    // Counts quads across all lines, so that the triangles of the second line point behind the
    // vertices of the first.
    int32_t n = 0;
    for (std::size_t i = 0; i < textList.size(); ++i) {
      if (textList[i].empty()) continue;
      const float w = AddMesh(*tabList[i], textList[i], h, n, 0);
      if (i == 0) NameWidth = w;
    }
    UploadText(*manager);
    SetActiveIfDiffers(TextObj.get(), IsHeadNameVisible());
  }
  LayoutParts(h);
}

// Takes the texture from the font's material at every upload, so the mesh is drawn with the
// texture its coordinates were read from. The mesh is cleared first so that old triangles cannot
// point past a shorter vertex list, and the vertices go in before the triangles that use them.
void HeadName::UploadText(const HeadNameManager& manager) {
  const engine::Material* fontMaterial = manager.font->material();
  TextMaterial->set_mainTexture(fontMaterial ? fontMaterial->mainTexture() : nullptr);
  engine::Mesh& mesh = *TextMesh;
  mesh.Clear();
  mesh.set_vertices(textVertex);
  mesh.set_uv(textUvList);
  mesh.set_uv2(textUvList2);
  mesh.set_colors(textColorList);
  mesh.SetTriangles(textTriangle, 0);
}

// Lays out one line in two passes: the first measures it, the second adds its quads. Returns the
// width and moves the height up by the line and its spacing. With line size s and glyph widths
// adding up to 48, the width is s * 48 / 30 = 1.6 s, and a centred line starts at -0.8 s.
float HeadName::AddMesh(const FontstyleTab& tab, std::string_view text, float& height, int32_t& allCount, float left) {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!manager) return 0;
  // A scratch buffer shared by the lines, as are the spans; its content holds only until the next
  // line is decoded.
  std::u32string& t = lineGlyphs_;
  DecodeInto(text, t);
  SetTextColor(t, lineSpans_);
  const float s = LineSize(tab);
  int32_t widths = 0;
  int32_t m = std::numeric_limits<int32_t>::max();
  engine::CharacterInfo g;
  for (char32_t ch : t) {
    // Characters the texture does not hold add no width here, just as AddTextMesh does not advance
    // for them, so the centring agrees with the drawn line.
    if (!manager->GetUV(ch, g)) continue;
    widths += g.glyphWidth;
    m = std::min(m, g.minY);
  }
  const float W = s * static_cast<float>(widths) / static_cast<float>(HeadNameManager::FontSize);
  const float x0 = std::abs(left) < kCentred ? -W / 2 : left;
  // With a lowest minY of -4 the line is raised by 4 pixels, so its descenders rest on it. With 12
  // it is not lowered, and the glyphs keep their height above the line. If no glyph was found, m
  // is still the largest integer and the result is 0.
  const int32_t miny = m <= kMostMinY ? m : 0;
  if (tab.effectType == LabelStyleRow::FontEffect::Outline) {
    // The outline is four copies of the line, shifted 1.5 font pixels right, left, up and down.
    // Each has its own depth so that they do not share a plane, and they come before the face in
    // the triangle list. They get no spans, so the outline keeps one colour under coloured text.
    const float d = 1.5f * s / static_cast<float>(HeadNameManager::FontSize);
    const Color c = tab.fontEffectInfo.color;
    for (const Vector3& offset : {Vector3(d, 0, 0.013f), Vector3(-d, 0, 0.012f), Vector3(0, d, 0.011f),
                                  Vector3(0, -d, 0.01f)})
      AddTextMesh(t, c, c, nullptr, s, x0, height, miny, allCount, offset);
  }
  AddTextMesh(t, tab.gradientBottom, tab.gradientTop, &lineSpans_, s, x0, height, miny, allCount, Vector3(0, 0, 0));
  height += s + LineSpace;
  return W;
}

// Adds one quad for every code point, even one without a glyph. Vertices, both coordinate sets and
// colours therefore stay equally long, and AddMeshUV can later replace the coordinates alone.
void HeadName::AddTextMesh(std::u32string_view t, Color bottom, Color top, const ColorSpans* spans, float size,
                           float x, float y, int32_t miny, int32_t& allCount, const Vector3& offset) {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  const float pixel = size / static_cast<float>(HeadNameManager::FontSize);
  engine::CharacterInfo g;
  for (std::size_t i = 0; i < t.size(); ++i) {
    Color cb = bottom, ct = top;
    if (spans) {
      for (std::size_t k = 0; k + 1 < spans->positions.size(); k += 2) {
        // The end is exclusive: a span of 0 and 2 colours characters 0 and 1.
        if (static_cast<int32_t>(i) >= spans->positions[k] && static_cast<int32_t>(i) < spans->positions[k + 1]) {
          cb = spans->colors[k];
          ct = spans->colors[k + 1];
        }
      }
    }
    if (manager && manager->GetUV(t[i], g)) {
      const float cw = static_cast<float>(g.glyphWidth) * pixel;
      // With miny at -4, a glyph whose minY is 0 stands 4 pixels above the line and one at -4
      // stands on it.
      const float b = static_cast<float>(g.minY - miny) * pixel + y;
      // The corners go bottom left, bottom right, top left, top right. The colours pushed below
      // follow this order, which is what makes the gradient vertical.
      textVertex.push_back(Vector3(x, b, 0) + offset);
      textVertex.push_back(Vector3(x + cw, b, 0) + offset);
      textVertex.push_back(Vector3(x, b + size, 0) + offset);
      textVertex.push_back(Vector3(x + cw, b + size, 0) + offset);
      const GlyphCellUV cell = GlyphCell(g, size, GlyphCellShape::Name, HeadNameManager::FontSize);
      textUvList.insert(textUvList.end(), cell.uv0.begin(), cell.uv0.end());
      textUvList2.insert(textUvList2.end(), cell.uv1.begin(), cell.uv1.end());
      x += cw;
    } else {
      // An empty quad at the origin takes the place of a missing glyph. It draws nothing and x
      // does not advance, but the count of four vertices per character holds.
      textVertex.insert(textVertex.end(), 4, Vector3(0, 0, 0));
      textUvList.insert(textUvList.end(), 4, Vector2(0, 0));
      textUvList2.insert(textUvList2.end(), 4, Vector2(0, 0));
    }
    textColorList.insert(textColorList.end(), {cb, cb, ct, ct});
    // The number is taken before it is raised, so the first quad is 0; quad 3 has its vertices
    // from 12 on.
    const auto tris = QuadTriangles(allCount++);
    textTriangle.insert(textTriangle.end(), tris.begin(), tris.end());
  }
}

// ---- texture coordinates only ----------------------------------------------------------------

void HeadName::ReBuildMeshUV() {
  // Replaces the coordinates after the font texture changed and keeps vertices, colours and
  // triangles. It must walk the lines, copies and characters in the same order as ReBuildTextMesh,
  // because coordinates meet their vertices by position alone.
  HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!TextObj.get() || LockBuildText || !ShowNameText || !manager || !TextMesh.get()) return;
  FillSlots();
  RequestSlotCharacters(*manager);
  textUvList.clear();
  textUvList2.clear();
  for (std::size_t i = 0; i < textList.size(); ++i)
    if (!textList[i].empty()) AddMeshUV(*tabList[i], textList[i]);
  if (TextMaterial.get() && manager->font.get()) {
    const engine::Material* fontMaterial = manager->font->material();
    TextMaterial->set_mainTexture(fontMaterial ? fontMaterial->mainTexture() : nullptr);
  }
  // A plain name of five characters has 20 vertices; if it has grown to six, 24 coordinates arrive
  // and must not be set.
  const std::size_t vertices = TextMesh->vertices().size();
  // Texts changed since the last build: the pending rebuild brings new coordinates.
  if (vertices != textUvList.size() || vertices != textUvList2.size()) return;
  TextMesh->set_uv(textUvList);
  TextMesh->set_uv2(textUvList2);
}

// Repeats the decoding and the removal of colour codes from AddMesh, since a code left in the text
// would add quads that the mesh does not have.
void HeadName::AddMeshUV(const FontstyleTab& tab, std::string_view text) {
  std::u32string& t = lineGlyphs_;
  DecodeInto(text, t);
  SetTextColor(t, lineSpans_);
  const float s = LineSize(tab);
  // Four outline copies and the face, as AddMesh builds them; the two must change together. An
  // outlined line of three characters thus gives 15 quads and 60 coordinates.
  const int copies = tab.effectType == LabelStyleRow::FontEffect::Outline ? 5 : 1;
  for (int i = 0; i < copies; ++i) AddTextMeshUV(t, s);
}

// Mirrors the coordinate part of AddTextMesh, with the same cell shape and size, and with four
// zeros for a missing glyph.
void HeadName::AddTextMeshUV(std::u32string_view t, float size) {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  engine::CharacterInfo g;
  for (char32_t ch : t) {
    if (manager && manager->GetUV(ch, g)) {
      const GlyphCellUV cell = GlyphCell(g, size, GlyphCellShape::Name, HeadNameManager::FontSize);
      textUvList.insert(textUvList.end(), cell.uv0.begin(), cell.uv0.end());
      textUvList2.insert(textUvList2.end(), cell.uv1.begin(), cell.uv1.end());
    } else {
      textUvList.insert(textUvList.end(), 4, Vector2(0, 0));
      textUvList2.insert(textUvList2.end(), 4, Vector2(0, 0));
    }
  }
}

// ---- a single line for a display without role ------------------------------------------------

void HeadName::StaticObjReTextBuildMesh(const std::string& name, int32_t nameStyle) {
  HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!Root.get() || !manager || !manager->font.get()) return;
  // The text object is made at the first call and reused afterwards.
  if (!TextObj.get()) CreateTextMesh();
  textVertex.clear();
  textTriangle.clear();
  textUvList.clear();
  textUvList2.clear();
  textColorList.clear();
  float h = 0;
  int32_t n = 0;
  // With an unknown style or an empty name the arrays stay empty, and the upload below then
  // removes the old text.
  if (std::shared_ptr<const FontstyleTab> style = FontStyle(nameStyle); style && !name.empty()) {
    // Has to come before AddMesh, which leaves out glyphs that the texture does not hold yet.
    manager->RequestText(name);
    AddMesh(*style, name, h, n, 0);
  }
  UploadText(*manager);
  TextObj->transform()->set_localPosition(Vector3(0, 0, 0));
}
