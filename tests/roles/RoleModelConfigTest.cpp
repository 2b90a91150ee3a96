/*
 * Checks how object descriptions are loaded, cached by path and handed to callbacks. A first
 * request is answered later, while the test settles the resource loads, and a request for a cached
 * path is answered inside the call. Each callback also receives the number passed with its
 * request. Failed loads answer null and leave no entry behind. The last test is separate and reads
 * buff rows from table text.
 */
#include <gtest/gtest.h>

#include "resource/ResourceTestSupport.h"
#include "roles/BaseObjectTab.h"
#include "roles/BuffConfig.h"
#include "roles/ModelObjectTab.h"
#include "roles/RoleModelConfig.h"

namespace {

// A well-formed model description of nine tab-separated columns, some of them empty. The broken
// ones further down differ in the last two: a flag of "maybe", and a vector with two parts instead
// of three.
const char* kSword = "sword\tRole/sword.mesh\t\tRole/sword.mat\t\t\thand_r\tfalse\t0|0|1";

class RoleModelConfigTest : public restest::ResourceTest {
 protected:
  // One shared instance serves every test, so the entry counts of 1 and 0 checked below hold only
  // when a test starts with an empty cache.
  RoleModelConfig& cache() { return RoleModelConfig::Instance(); }
};

}  // namespace

TEST_F(RoleModelConfigTest, ACachedDescriptionAnswersInsideTheCall) {
  Single("Role/hero.txt", "hero\tbone.prefab\troot\t\t\tbody.txt");
  std::vector<int32_t> tickets;
  std::shared_ptr<BaseObjectTab> first;
  cache().LoadRoleTab("Role/hero.txt", 7, [&](std::shared_ptr<BaseObjectTab> t, int32_t n) {
    first = t;
    tickets.push_back(n);
  });
  // Nothing may have arrived yet: the first load completes during Settle.
  EXPECT_TRUE(tickets.empty());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(first);
  EXPECT_EQ(*first->BonePath, "bone.prefab");
  bool called = false;
  // The path differs from the first request in case alone and still finds the same object, this
  // time before the call returns.
  cache().LoadRoleTab("ROLE/Hero.txt", 8, [&](std::shared_ptr<BaseObjectTab> t, int32_t n) {
    called = true;
    EXPECT_EQ(t, first);
    EXPECT_EQ(n, 8);
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(cache().GetRoleTab("role/hero.txt"), first);
  // A scene change drops the cached entry, while the description held in first stays alive through
  // its shared pointer.
  cache().ChangeScene();
  EXPECT_EQ(cache().GetRoleTab("Role/hero.txt"), nullptr);
}

TEST_F(RoleModelConfigTest, TwoFirstRequestsParseTwiceAndTheLaterStays) {
  Single("Role/sword.txt", kSword);
  std::vector<std::shared_ptr<ModelObjectTab>> got;
  // Both requests go out before either is answered, so neither finds a cached entry and each
  // parses its own copy. The copies are equal in content but are different objects, and the second
  // replaces the first under the one path.
  for (int i = 0; i < 2; ++i)
    cache().LoadModelTab("Role/sword.txt", i, [&](std::shared_ptr<ModelObjectTab> t, int32_t) { got.push_back(t); });
  ASSERT_TRUE(Settle());
  ASSERT_EQ(got.size(), 2u);
  ASSERT_TRUE(got[0] && got[1]);
  EXPECT_NE(got[0], got[1]);
  EXPECT_EQ(*got[0], *got[1]);
  EXPECT_EQ(cache().GetModelTab("Role/sword.txt"), got[1]);
  EXPECT_EQ(cache().ModelTabCount(), 1u);
}

TEST_F(RoleModelConfigTest, PathsWithoutADotAnswerNullAtOnce) {
  Single("Role/sword.txt", kSword);
  bool loaded = false;
  // The real description is cached first, so "Role/sword" below shows that a path without its
  // extension does not fall back to the entry for "Role/sword.txt".
  cache().LoadModelTab("Role/sword.txt", 0, [&](std::shared_ptr<ModelObjectTab> t, int32_t) { loaded = t != nullptr; });
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(loaded);
  for (const char* path : {"", "Role/sword"}) {
    bool called = false;
    cache().LoadModelTab(path, 3, [&](std::shared_ptr<ModelObjectTab> t, int32_t n) {
      called = true;
      EXPECT_EQ(t, nullptr);
      EXPECT_EQ(n, 3);
    });
    EXPECT_TRUE(called) << path;
    EXPECT_EQ(cache().GetModelTab(path), nullptr) << path;
  }
  EXPECT_EQ(cache().GetRoleTab(""), nullptr);
}

TEST_F(RoleModelConfigTest, MissingAndMalformedDescriptionsAnswerNullAndCacheNothing) {
  Single("Role/bad.txt", "bad\tm.mesh\t\tm.mat\t\t\thand\tmaybe\t0|0|0");
  Single("Role/short.txt", "short\tm.mesh\t\tm.mat\t\t\thand\tfalse\t1|2");
  int answers = 0;
  // One path has no resource and two have text that does not parse. All three callbacks must still
  // run, and the two parse errors name the description by its first column.
  for (const char* path : {"Role/missing.txt", "Role/bad.txt", "Role/short.txt"})
    cache().LoadModelTab(path, 1, [&](std::shared_ptr<ModelObjectTab> t, int32_t) {
      ++answers;
      EXPECT_EQ(t, nullptr);
    });
  ASSERT_TRUE(Settle());
  EXPECT_EQ(answers, 3);
  EXPECT_EQ(cache().ModelTabCount(), 0u);
  EXPECT_TRUE(HasError("\"bad\""));
  EXPECT_TRUE(HasError("\"short\""));
}

// A plain test outside the fixture, so it creates its own engine before the table.
TEST(RoleModelConfigTestBuffConfig, RowsReadTheirColumnsAndListsStayAbsentWhenEmpty) {
  engine::Engine engine;
  auto table = NewConfigInstance<BuffConfig>();
  table->LoadConfig(
      "ID\tActionId\tSpecActionId\tWarning\tWarningRadius\tWarningMat\r\n"
      "1\t3|x\t\t1\t2.5\tMaterial/ring.mat\r\n"
      "2\t\t7|8\tTRUE\t\t\r\n"
      "3\t4\t\tno\t\t\r\n");
  EXPECT_EQ(BuffConfig::Instance.get(), table.get());
  auto one = table->GetTab(1);
  ASSERT_TRUE(one);
  // In "3|x" the unreadable part becomes 0 and keeps its place in the list.
  EXPECT_EQ(*one->ActionId, (std::vector<int32_t>{3, 0}));
  EXPECT_FALSE(one->SpActionId);
  EXPECT_TRUE(one->Warning);
  EXPECT_FLOAT_EQ(one->WarningRadius, 2.5f);
  EXPECT_EQ(one->WarningMat, "Material/ring.mat");
  auto two = table->GetTab(2);
  EXPECT_FALSE(two->ActionId);
  EXPECT_EQ(*two->SpActionId, (std::vector<int32_t>{7, 8}));
  // "TRUE" counts as set just like "1", while "no" in row 3 counts as not set.
  EXPECT_TRUE(two->Warning);
  EXPECT_FALSE(table->GetTab(3)->Warning);
  EXPECT_EQ(table->GetTab(99), nullptr);
}
