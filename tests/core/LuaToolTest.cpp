#include "HostTestSupport.h"

#include "core/LuaTool.h"
#include "core/LuaZip.h"

using LuaToolTestHost = coretest::HostTest;  // this file's tests, named after it

using coretest::HostTest;

TEST(LuaToolTest, ShiftCountsWrapAtThirtyTwo) {
  LuaTool& t = *LuaTool::Instance();
  EXPECT_EQ(t.BitAnd(5, 32), t.BitAnd(5, 0));
  EXPECT_EQ(t.BitAnd(5, 0), 1);
  EXPECT_EQ(t.BitAnd(5, 1), 0);
  EXPECT_EQ(t.BitAnd(5, 34), 4);
  EXPECT_EQ(t.BitAnd(-1, 31), INT32_MIN);
  EXPECT_EQ(t.BitOr(0, 33), 2);
  EXPECT_EQ(t.BitOr(1, -1), INT32_MIN | 1);  // -1 mod 32 is 31
  EXPECT_EQ(t.And(0xF0F0u, 0xFF00u), 0xF000u);
  EXPECT_EQ(t.Or(0xF0u, 0x0Fu), 0xFFu);
  EXPECT_EQ(t.LowHighOr(0x1234u, 0xABCDu), 0xABCD1234u);
  EXPECT_EQ(t.LowHighOr(1u, 0x10000u), 1u);  // the high part's top bits fall off
  EXPECT_EQ(LuaTool::Instance(), LuaTool::Instance());
}

TEST(LuaToolTest, CellSourceByType) {
  struct Case {
    const char* text;
    const char* type;
    int layer;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"3", "number", 0, "3"},
      {"-2.5e3", "NUMBER", 0, "-2.5e3"},
      {"", "number", 0, "0"},
      {"", "number", 1, std::nullopt},  // an empty number inside a list is no number
      {"TRUE", "bool", 0, "true"},
      {"False", "Bool", 0, "false"},
      {"Sword", "string", 0, "\"Sword\""},
      {"", "string", 0, "\"\""},
      {"1;2|3", "[[number]]", 0, "{{1,2},{3}}"},
      {"", "[number]", 0, "{}"},
      {"1;2", "[number]", 1, "{1,2}"},
      {"1&2", "[number]", 2, "{1,2}"},
      {"a|b", "[string]", 0, "{\"a\",\"b\"}"},
      {"x", "[", 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LuaTool::GetCode(c.text, c.type, c.layer), c.code) << c.text << " " << c.type;
}

TEST(LuaToolTest, WellFormedRowsGiveTheExactSource) {
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tName", "number\tstring", {"3\tSword"}),
            "ItemConfig_fix[3] = {ID = 3,Name = \"Sword\"}\r\n");
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tName\tOn\tDrops", "number\tstring\tbool\t[[number]]",
                                       {"", "4\tShield\tTRUE\t1;2|3", "5\tBow\tfalse\t"}),
            "ItemConfig_fix[4] = {ID = 4,Name = \"Shield\",On = true,Drops = {{1,2},{3}}}\r\n"
            "ItemConfig_fix[5] = {ID = 5,Name = \"Bow\",On = false,Drops = {}}\r\n");
  // Rows with the wrong number of cells are skipped; nothing to do without titles, types or rows.
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tName", "number\tstring", {"3"}), "");
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "", "number", {"3"}), "");
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID", "", {"3"}), "");
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID", "number", {}), "");
}

TEST(LuaToolTest, CellsCannotBreakOutOfTheirLiterals) {
  engine::Engine engine;
  engine::ResetLogCounts();
  // A string cell with quotes, backslashes and line ends stays one literal.
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tName", "number\tstring", {"1\ta\"}os.exit()--\\\n"}),
            "ItemConfig_fix[1] = {ID = 1,Name = \"a\\\"}os.exit()--\\\\\\n\"}\r\n");
  // Number and bool cells must be what they claim; the row is dropped and reported otherwise.
  const char* badRows[] = {"2\tos.exit()", "2\t1 or os.exit()", "2\t0x10", "nine\t1", "2\t1|x"};
  for (const char* row : badRows)
    EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tCount", "number\t[number]", {row}), "") << row;
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tOn", "number\tbool", {"2\ttrue end os.exit()"}), "");
  EXPECT_EQ(engine::GetLogCounts().errors, 6);
  // The good rows around a bad one still apply.
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tOn", "number\tbool", {"1\ttrue", "2\tmaybe", "3\tfalse"}),
            "ItemConfig_fix[1] = {ID = 1,On = true}\r\nItemConfig_fix[3] = {ID = 3,On = false}\r\n");
  // The table name and titles are names, not code.
  EXPECT_EQ(LuaTool::BuildHotFixSource("x=os.exit() Item", "ID", "number", {"1"}), "");
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tend", "number\tnumber", {"1\t2"}),
            "ItemConfig_fix[1] = {ID = 1,[\"end\"] = 2}\r\n");
}

TEST(LuaToolTest, ListTypesNestAtMostSixtyFourDeep) {
  engine::Engine engine;
  std::vector<std::string> errors;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, engine::LogType t) {
    if (t == engine::LogType::Error) errors.push_back(m);
  };
  auto nested = [](int depth) { return std::string(depth, '[') + "number" + std::string(depth, ']'); };
  auto cell = [](int depth) { return std::string(depth, '{') + "7" + std::string(depth, '}'); };
  // 64 lists deep is read; 65, and the 16,000 that once overflowed the stack, refuse their rows,
  // each named, and the rows after them are still read.
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tDeep", "number\t" + nested(64), {"1\t7", "2\t7"}),
            "ItemConfig_fix[1] = {ID = 1,Deep = " + cell(64) + "}\r\nItemConfig_fix[2] = {ID = 2,Deep = " + cell(64) +
                "}\r\n");
  EXPECT_TRUE(errors.empty());
  for (int depth : {65, 16000}) {
    errors.clear();
    EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tDeep", "number\t" + nested(depth), {"1\t7", "", "3\t7"}), "")
        << depth;
    ASSERT_EQ(errors.size(), 2u) << depth;
    EXPECT_EQ(errors[0], "LuaTool.HotFixLuaConfig: Item row 1 column Deep has a type nesting lists deeper than 64; "
                         "the row is skipped");
    EXPECT_NE(errors[1].find("row 3 column Deep"), std::string::npos) << errors[1];
  }
  // A column of ordinary type beside a deep one is read as before.
  errors.clear();
  EXPECT_EQ(LuaTool::BuildHotFixSource("Item", "ID\tOn", "number\tbool", {"4\ttrue"}),
            "ItemConfig_fix[4] = {ID = 4,On = true}\r\n");
  // Called on its own, GetCode refuses the depth too.
  EXPECT_FALSE(LuaTool::GetCode("7", nested(16000), 0));
  EXPECT_TRUE(LuaTool::GetCode("7", nested(64), 0));
}

TEST_F(LuaToolTestHost, HotFixRunsTheRowsInTheState) {
  StartHost();
  Eval(R"(
    ItemConfig_fix = {}
    LuaTool.Instance:HotFixLuaConfig('Item', 'ID\tName\tDrops', 'number\tstring\t[[number]]',
                                     {'3\tSword\t1;2|3', '4\tit"s\t'})
  )");
  EXPECT_TRUE(True("ItemConfig_fix[3].ID == 3 and ItemConfig_fix[3].Name == 'Sword'"));
  EXPECT_TRUE(True("ItemConfig_fix[3].Drops[1][2] == 2 and ItemConfig_fix[3].Drops[2][1] == 3"));
  EXPECT_TRUE(True("ItemConfig_fix[4].Name == 'it\"s' and #ItemConfig_fix[4].Drops == 0"));
  EXPECT_EQ(Eval("return LuaTool.Instance:BitAnd(5, 32)").ToInt32(), 1);
}

TEST(LuaToolTest, ScramblingTwiceRestoresTheBytes) {
  LuaZipSettings s;
  for (int i = 0; i < 32; ++i) s.key[static_cast<std::size_t>(i)] = i * 7919 + 13;
  for (int i = 0; i < 256; ++i) s.stride[static_cast<std::size_t>(i)] = 1 + i % 3;
  s.addend = 5;
  LuaZip::Configure(s);
  std::vector<uint8_t> original(1000);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 31);
  std::vector<uint8_t> bytes = original;
  LuaZip::Zip(bytes);
  EXPECT_NE(bytes, original);
  LuaZip::ZipSrc(bytes);
  EXPECT_EQ(bytes, original);

  // Strides of 0 or less still move on, so a bad table cannot stop the loop.
  LuaZipSettings zero;
  LuaZip::Configure(zero);
  std::vector<uint8_t> small{1, 2, 3};
  LuaZip::Zip(small);
  LuaZip::Zip(small);
  EXPECT_EQ(small, (std::vector<uint8_t>{1, 2, 3}));
  std::vector<uint8_t> empty;
  EXPECT_TRUE(LuaZip::Zip(empty).empty());
  LuaZip::Configure(LuaZipSettings::Placeholder());
}
