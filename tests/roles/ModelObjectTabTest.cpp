/*
 * Turns tab-separated lines into ModelObjectTab values and back, and checks what is kept, refused
 * or dropped on the way. Cells joins a list into a line, and SwordCells gives the full line from
 * which the refusal, writing and saving tests start. ReadText answers false and logs an error when
 * a cell is malformed. TabToString writes a line that ReadText takes back, and SaveToFile puts
 * that same text on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "roles/ModelObjectTab.h"

using engine::Vector3;

namespace {

// Puts a tab between cells and none after the last, so n cells give n - 1 tabs and an empty cell
// still keeps its place.
std::string Cells(std::vector<std::string> cols) {
  std::string out;
  for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? "\t" : "") + cols[i];
  return out;
}

// A full line: a rigid sword with two textures and two clips.
std::vector<std::string> SwordCells() {
  // Tests address these 26 cells by index from 0: 4 and 5 hold texture keys and textures, 7 the
  // skinned flag, 8 the offset, 9 the slot mask, 18 the scale, 19 the rotation, 22 and 23 clip
  // names and clip paths. The junk in 16 and 17 reads without an error.
  return {"sword", "Assets/Role/sword.mesh", "Role/sword_fx.prefab", "Role/sword.mat", "_MainTex|_Mask",
          "Role/sword.png|Role/sword_mask.png", "hand_r", "False", "0.5|0|-2.25", "6", "3", "True", "Role/sword_low.mesh",
          "False", "Brasko/Weapon", "", "junk", "junk", "1|1.2", "0|90|0", "false", "TRUE", "swing|idle",
          "Role/swing.clip|Role/idle.clip", "", "true"};
}

// The ok flag is ReadText's expected answer and also fixes the number of logged errors: none if
// true, one if false.
struct ReadCase {
  const char* what;
  std::vector<std::string> cells;
  bool ok;
};

}  // namespace

TEST(ModelObjectTabTest, LinesReadAsTheirColumnsSay) {
  engine::Engine engine;
  // Eight cells read nothing, whatever they hold.
  ModelObjectTab eight;
  // The eighth cell is the skinned flag, yet "nonsense" passes here, while a full line with a bad
  // flag is refused.
  ASSERT_TRUE(eight.ReadText(Cells({"a", "b", "c", "d", "e", "f", "g", "nonsense"})));
  EXPECT_EQ(eight, ModelObjectTab{});
  EXPECT_EQ(*eight.Scale, std::vector<float>{1});
  EXPECT_TRUE(eight.IsRotationState);

  // A line ending after column 9 sets the slots and nothing later.
  ModelObjectTab nine;
  ASSERT_TRUE(nine.ReadText(Cells({"body", "m.mesh", "b.txt", "", "", "", "", "TRUE", "", "-9223372036854775807"})));
  EXPECT_EQ(nine.Name, "body");
  EXPECT_TRUE(nine.Skine);
  EXPECT_TRUE(nine.MatResPath.empty());
  // An empty cell leaves the list unset, which differs from a list with no items.
  EXPECT_FALSE(nine.MatKeyList);
  // One above the lowest signed 64-bit number, so the read must keep all 64 bits.
  EXPECT_EQ(nine.ModelPosition, -9223372036854775807LL);
  EXPECT_EQ(nine.Weight, 0);
  EXPECT_EQ(*nine.Scale, std::vector<float>{1});
  EXPECT_TRUE(nine.IsRotationState);

  ModelObjectTab sword;
  ASSERT_TRUE(sword.ReadText(Cells(SwordCells())));
  EXPECT_EQ(sword.MeshResPath, "Assets/Role/sword.mesh");
  EXPECT_EQ(*sword.TexResPathList, (std::vector<std::string>{"Role/sword.png", "Role/sword_mask.png"}));
  EXPECT_EQ(sword.Offset, Vector3(0.5f, 0, -2.25f));
  EXPECT_EQ(sword.Rotation, Vector3(0, 90, 0));
  EXPECT_EQ(sword.ModelPosition, 6);
  EXPECT_EQ(sword.Weight, 3);
  EXPECT_TRUE(sword.SkinColor);
  EXPECT_EQ(*sword.Scale, (std::vector<float>{1, 1.2f}));
  EXPECT_FALSE(sword.IsRotationState);
  EXPECT_TRUE(sword.ForceShowEffect);
  EXPECT_TRUE(sword.IsEffectMesh);
  EXPECT_EQ(sword.MatShaderName, "Brasko/Weapon");
  EXPECT_TRUE(sword.AnimBone.empty());
}

TEST(ModelObjectTabTest, MalformedLinesAreRefusedWithTheReasonLogged) {
  engine::Engine engine;
  std::vector<std::string> errors;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, engine::LogType t) {
    if (t == engine::LogType::Error) errors.push_back(m);
  };
  // Changes one cell of a line that otherwise reads well, so a refusal can come from that cell
  // alone.
  auto with = [](std::size_t col, std::string value) {
    std::vector<std::string> c = SwordCells();
    c[col] = std::move(value);
    return c;
  };
  // Paired lists may be uneven in one direction: a texture needs a key and a clip name needs a
  // path, but spare keys and spare paths pass. The mask 9223372036854775808 is 2^63, one past the
  // largest signed 64-bit value.
  const std::vector<ReadCase> cases = {
      {"a bad skinned flag", with(7, "yes"), false},
      {"an empty skinned flag", with(7, ""), false},
      {"a two-item offset", with(8, "1|2"), false},
      {"a word in the offset", with(8, "1|x|2"), false},
      {"a bad bool", with(20, "1"), false},
      {"a slot mask beyond 64 bits", with(9, "9223372036854775808"), false},
      {"a word as scale", with(18, "1|big"), false},
      {"a rotation of two", with(19, "0|90"), false},
      {"a texture without a key", with(4, "_MainTex"), false},
      {"a clip name without a path", with(23, "Role/swing.clip"), false},
      {"more keys than textures", with(4, "_MainTex|_Mask|_Extra"), true},
      {"more clip paths than names", with(22, "swing"), true},
      {"an empty offset keeps its default", with(8, ""), true},
      {"an extra offset item is ignored", with(8, "1|2|3|4"), true},
  };
  for (const ReadCase& c : cases) {
    errors.clear();
    ModelObjectTab tab;
    EXPECT_EQ(tab.ReadText(Cells(c.cells)), c.ok) << c.what;
    EXPECT_EQ(errors.size(), c.ok ? 0u : 1u) << c.what;
    if (!c.ok && !errors.empty()) {
      // The message has to quote the part's name, so that the bad line can be found among many.
      EXPECT_NE(errors[0].find("\"sword\""), std::string::npos) << errors[0];
    }
  }
}

TEST(ModelObjectTabTest, AWrittenLineDropsAssetsPrefixesAndReadsBackEqual) {
  engine::Engine engine;
  ModelObjectTab sword;
  ASSERT_TRUE(sword.ReadText(Cells(SwordCells())));
  sword.AnimBone = "Assets/Role/tail.prefab";
  sword.HangPoint = "Assets/hand";
  const std::string line = sword.TabToString();
  EXPECT_EQ(line.find("Assets/"), std::string::npos);
  EXPECT_EQ(line.back(), '\t');
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string c; std::getline(in, c, '\t');) cells.push_back(c);
  // getline yields nothing after the closing tab, so 26 cells mean 26 tabs, with empty cells
  // counted too.
  ASSERT_EQ(cells.size(), 26u);
  // The two flags are written in different spellings, lower case here and a capital in cell 11;
  // the reader takes both.
  EXPECT_EQ(cells[7], "false");
  EXPECT_EQ(cells[8], "0.5|0|-2.25");
  EXPECT_EQ(cells[11], "True");
  EXPECT_EQ(cells[16], "");
  EXPECT_EQ(cells[17], "");
  EXPECT_EQ(cells[18], "1|1.2");

  ModelObjectTab back;
  ASSERT_TRUE(back.ReadText(line));
  ModelObjectTab expected;
  // The comparison needs a changed clone, because the three prefixes dropped in writing do not
  // come back on reading.
  expected.Clone(sword);
  expected.MeshResPath = "Role/sword.mesh";
  expected.AnimBone = "Role/tail.prefab";
  expected.HangPoint = "hand";
  EXPECT_EQ(back, expected);
  // The defaults write and read back as they are.
  ModelObjectTab empty, emptyBack;
  ASSERT_TRUE(emptyBack.ReadText(empty.TabToString()));
  EXPECT_EQ(emptyBack, empty);
}

TEST(ModelObjectTabTest, SaveToFileWritesTheLineWithoutALineEnd) {
  engine::Engine engine;
  // A folder of this process's own: the suite runs in several processes at once.
  const auto dir = std::filesystem::temp_directory_path() / ("mm_model_tab_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "sword.txt";
  ModelObjectTab sword;
  ASSERT_TRUE(sword.ReadText(Cells(SwordCells())));
  ASSERT_TRUE(sword.SaveToFile(path.string()));
  // Binary mode keeps the bytes as they are, so an added line end would show in the comparison.
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, sword.TabToString());
  EXPECT_FALSE(sword.SaveToFile((dir / "no_such_dir" / "x.txt").string()));
  std::filesystem::remove_all(dir);
}

TEST(ModelObjectTabTest, CloneCopiesListsAsNewLists) {
  ModelObjectTab a;
  a.AnimNameList = std::vector<std::string>{"swing"};
  ModelObjectTab b;
  b.Clone(a);
  // Growing the source after the clone shows whether the two share a list: b must stay at one
  // name.
  a.AnimNameList->push_back("idle");
  EXPECT_EQ(b.AnimNameList->size(), 1u);
}

TEST(ModelObjectTabTest, BoneListsSkipEmptyLines) {
  EXPECT_EQ(ReadBoneList("hips\r\nchest\r\n\r\nhead\r\n"), (std::vector<std::string>{"hips", "chest", "head"}));
  EXPECT_TRUE(ReadBoneList("").empty());
}
