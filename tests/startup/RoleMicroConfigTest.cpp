// The role showcase's table, from its text and from the packed sample package's copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "startup/RoleMicroConfig.h"

namespace {

TEST(RoleMicroConfigTest, ReadsEveryColumnByProfessionAndTheNewestTableIsTheInstance) {
  auto first = NewConfigInstance<RoleMicroConfig>();
  // Each cell holds a different value, so swapped columns would show. The row ends in a carriage
  // return and line feed, and neither may remain in the last column, QBodyIcon.
  first->LoadConfig(
      "ID\tname\tdescribe\tcareer_anchor\thead_icon\tbody_icon\tq_head_icon\tq_body_icon\r\n"
      "3\tn3\td3\tc3\th3\tTex/body3.png\tqh3\tTex/qbody3.png\r\n");
  std::shared_ptr<RoleMicroTab> row = first->GetTab(3);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Name, "n3");
  EXPECT_EQ(row->Describe, "d3");
  EXPECT_EQ(row->CareerAnchor, "c3");
  EXPECT_EQ(row->HeadIcon, "h3");
  EXPECT_EQ(row->BodyIcon, "Tex/body3.png");
  EXPECT_EQ(row->QHeadIcon, "qh3");
  EXPECT_EQ(row->QBodyIcon, "Tex/qbody3.png");
  EXPECT_EQ(first->GetTab(4), nullptr);
  auto second = NewConfigInstance<RoleMicroConfig>();
  // Creating a table is enough to make it the instance; this one has loaded nothing.
  EXPECT_EQ(RoleMicroConfig::Instance.get(), second.get());
}

TEST(RoleMicroConfigTest, TheSampleTableHoldsAllEightProfessions) {
  // Binary mode hands the parser the file's line ends unchanged.
  std::ifstream in(std::filesystem::path(MM_SOURCE_DIR) / "sample" / "config" / "role_micro.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  auto table = NewConfigInstance<RoleMicroConfig>();
  table->LoadConfig(text.str());
  for (int id = 1; id <= 8; ++id) {
    // Asserted, since the next line dereferences the row.
    ASSERT_NE(table->GetTab(id), nullptr) << id;
    EXPECT_FALSE(table->GetTab(id)->BodyIcon.empty()) << id;
  }
}

}  // namespace
