// The name text of head displays: line styles by relation, the glyph mesh's layout, outline
// copies and colour spans, with the real scene manager, roles and tables.
#include <gtest/gtest.h>

#include "HudTextWorld.h"
#include "engine/render/Mesh.h"
#include "roles/MonsterTab.h"
#include "ui/LanguageConfig.h"

using engine::Color;
using engine::Vector3;
using namespace hudtest;

namespace {

constexpr float kEps = 1e-5f;

class HeadNameTextTest : public HudTextWorld {
 protected:
  // The display of `r` built once, in range.
  HeadName* Built(RoleObject* r) {
    HeadName* d = DisplayOf(r);
    EXPECT_TRUE(d);
    if (!d) return nullptr;
    d->SetRangeVisible(true);
    Seconds(0.25f);
    return d;
  }
};

std::u32string Stripped(std::u32string text, HeadName::ColorSpans& spans) {
  HeadName::SetTextColor(text, spans);
  return text;
}

}  // namespace

TEST_F(HeadNameTextTest, ColourSpansAreCutOutOfTheText) {
  HeadName::ColorSpans spans;
  EXPECT_EQ(Stripped(U"x[ff0000]ab[-]y", spans), U"xaby");
  ASSERT_EQ(spans.positions, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(spans.colors[0], Color(1, 0, 0, 1));
  EXPECT_EQ(spans.colors[1], Color(1, 0, 0, 1));

  EXPECT_EQ(Stripped(U"[ff0000,0000ff]ab[-]", spans), U"ab");
  EXPECT_EQ(spans.colors[0], Color(1, 0, 0, 1));  // bottom
  EXPECT_EQ(spans.colors[1], Color(0, 0, 1, 1));  // top

  EXPECT_EQ(Stripped(U"[ff0000]ab", spans), U"[ff0000]ab");
  EXPECT_TRUE(spans.positions.empty());

  // Spans do not nest: the first "[-]" closes, the inner code stays as text.
  EXPECT_EQ(Stripped(U"[ff0000]a[00ff00]b[-]c[-]", spans), U"a[00ff00]bc[-]");
  EXPECT_EQ(spans.positions, (std::vector<int32_t>{0, 10}));
}

TEST_F(HeadNameTextTest, LinesAreCentredStackedAndOutlinedBehindTheText) {
  MainPlayerAt(Vector3(0, 0, -10));
  RoleObject* r = NamedPlayer(2, "ab");
  r->GuildName = "ab";
  // The name style of the plain row (4) is 30 px; its guild style 30 px.
  HeadName* d = DisplayOf(r);
  d->SetRangeVisible(true);
  Seconds(0.25f);
  ASSERT_TRUE(d->TextMesh);
  // Two glyphs of 15 and 17 px in a 30 px style: 0.17 x 32 / 30 wide, centred.
  EXPECT_NEAR(d->NameWidth, 0.17f * 32 / 30, kEps);
  EXPECT_NEAR(d->textVertex[0].x, -0.17f * 32 / 30 / 2, kEps);
  // The guild line stands on the name line: 0.17 + 0.04; the block is two lines high, and the
  // title holder stands on it.
  EXPECT_NEAR(d->textVertex[8].y, 0.21f, kEps);
  d->SetTitle("Prefab/Effect/title.prefab", "", 0, false);
  Seconds(0.25f);
  ASSERT_TRUE(d->TitleParent);
  EXPECT_NEAR(d->TitleParent->localPosition().y, 0.42f, kEps);

  // An outlined style: five quads a character, the four copies first and further back.
  d->NameStyle = 2;
  d->textVertex.clear();
  d->textTriangle.clear();
  d->textUvList.clear();
  d->textUvList2.clear();
  d->textColorList.clear();
  float h = 0;
  int32_t n = 0;
  const auto style = FontStyleConfig::Instance.value()->GetTab(2);
  d->AddMesh(*style, "a", h, n, 0);
  EXPECT_EQ(n, 5);
  const float s = 0.17f, dd = 1.5f * s / 30;
  const float x0 = -0.17f * 15 / 30 / 2;
  const Vector3 offsets[4] = {{dd, 0, 0.013f}, {-dd, 0, 0.012f}, {0, dd, 0.011f}, {0, -dd, 0.01f}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(d->textVertex[4 * c].x, x0 + offsets[c].x, kEps) << c;
    EXPECT_NEAR(d->textVertex[4 * c].y, offsets[c].y, kEps) << c;
    EXPECT_NEAR(d->textVertex[4 * c].z, offsets[c].z, kEps) << c;
    EXPECT_EQ(d->textColorList[4 * c], Color(1, 0, 0, 1)) << c;
  }
  EXPECT_NEAR(d->textVertex[16].z, 0, kEps);
  EXPECT_NEAR(h, 0.21f, kEps);
}

TEST_F(HeadNameTextTest, StylesFollowTheRelationToTheMainPlayer) {
  MainPlayerAt(Vector3(0, 0, -10));
  struct Case {
    const char* what;
    bool player;
    RoleObject::Relation relation;
    bool team, guild;
    uint64_t master;
    HeadName::HeadType row;
    bool enemyHp;
  };
  const Case cases[] = {
      {"a hostile team mate", true, RoleObject::Relation::Enemy, true, false, 0, HeadName::HeadType::playerEnemy, true},
      {"a friend outside the guild", true, RoleObject::Relation::Friend, false, false, 0, HeadName::HeadType::playerNormal, false},
      {"a friend in the guild", true, RoleObject::Relation::Friend, false, true, 0, HeadName::HeadType::guildMember, false},
      {"a team mate", true, RoleObject::Relation::Neutral, true, false, 0, HeadName::HeadType::playerTeamer, false},
      {"a hostile monster of the main player", false, RoleObject::Relation::Enemy, false, false, 101,
       HeadName::HeadType::monsterFriend, false},
      {"a hostile monster", false, RoleObject::Relation::Enemy, false, false, 0, HeadName::HeadType::monsterUnactive, true},
  };
  Row(7, "boar")->ShowName = true;
  uint32_t id = 10;
  for (const Case& c : cases) {
    RoleObject* r = c.player ? NamedPlayer(++id, "ab") : AddMonster(++id, 7, 0, 0);
    HeadName* d = DisplayOf(r);
    if (!d) {
      ADD_FAILURE() << c.what << ": no display";
      continue;
    }
    r->RelationVal = c.relation;
    r->MasterId = c.master;
    d->IsTeamMember = c.team;
    d->IsGuildMember = c.guild;
    d->RefreshNameFont();
    EXPECT_EQ(d->NameStyle, 100 + static_cast<int32_t>(c.row)) << c.what;
    EXPECT_EQ(d->IsShowEnemyHp, c.enemyHp) << c.what;
  }
}

TEST_F(HeadNameTextTest, ADeadMonsterWithoutAGatherFlagHidesItsName) {
  Row(7, "boar")->ShowName = true;
  RoleObject* r = AddMonster(40, 7, 0, 0);
  HeadName* d = DisplayOf(r);
  ASSERT_TRUE(d);
  r->Dead = true;
  d->RefreshNameFont();
  EXPECT_FALSE(d->ShowName);
  d->ShowName = true;
  d->GatherFlagType = 1;
  d->RefreshNameFont();
  EXPECT_TRUE(d->ShowName);
  EXPECT_EQ(d->NameStyle, 105);
}

TEST_F(HeadNameTextTest, APetWhoseOwnerIsInTheSceneShowsTheOwnersName) {
  LanguageConfig::New()->LoadLanguageConfig("ID\tKey\tText\tFontStyle\r\n1\tchongwu_name\t{0}'s pet\t0\r\n"
                                            "2\tjunxian_name\tRank {0}\t0\r\n");
  MainPlayerAt(Vector3(0, 0, -10));
  NamedPlayer(2, "ab");
  std::shared_ptr<MonsterTab> pets = Row(8, "boar");
  pets->type = 5;
  pets->ShowName = true;
  RoleObject* pet = AddMonster(50, 8, 0, 0);
  RoleObject* stray = AddMonster(51, 8, 0, 0);
  ASSERT_TRUE(pet && stray);
  pet->Name = stray->Name = "boar";
  pet->MasterId = 1002;  // the owner's role id
  stray->MasterId = 999;  // an owner outside the scene
  HeadName* d = Built(pet);
  HeadName* alone = Built(stray);
  ASSERT_TRUE(d && alone);
  EXPECT_EQ(d->textList[0], "ab's pet");
  EXPECT_EQ(alone->textList[0], "boar");

  // A rank replaces any name.
  pet->MilitaryRank = "3";
  d->ReBuildTextMesh();
  EXPECT_EQ(d->textList[0], "Rank 3");
}

TEST_F(HeadNameTextTest, NewCoordinatesWaitForTheRebuildWhenTheTextChangedLength) {
  MainPlayerAt(Vector3(0, 0, -10));
  RoleObject* r = NamedPlayer(2, "ab");
  HeadName* d = Built(r);
  ASSERT_TRUE(d && d->TextMesh);
  const std::vector<engine::Vector2> before = d->TextMesh->uv();
  ASSERT_EQ(before.size(), 8u);
  r->Name = "abx";
  d->ReBuildMeshUV();
  EXPECT_EQ(d->TextMesh->uv(), before);
  // Same length: the coordinates are taken anew.
  r->Name = "ba";
  d->ReBuildMeshUV();
  EXPECT_NE(d->TextMesh->uv(), before);
  EXPECT_EQ(d->TextMesh->uv().size(), 8u);
}
