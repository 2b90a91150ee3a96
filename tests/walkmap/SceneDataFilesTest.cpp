/*
 * Checks the readers and writers of the walk-map files, largely by round trip. Baked() turns the
 * text field into a fresh SceneData, a writer makes bytes of it, and either a reader gives back a
 * second SceneData to compare or the bytes are held against a sequence spelled out with
 * BinaryWriter. The baked field has five areas, indexed in text order from the outline at 0 to the
 * house floor at 4, and five way points; indices and counts further down rely on both. The fixture
 * gives a test its own temporary directory, emptied before and removed after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/files/BinaryWriter.h"
#include "engine/log/CapturedLog.h"
#include "engine/render/Texture.h"
#include "tools/walkmap_bake/WalkMapBake.h"
#include "walkmap/SceneData.h"
#include "walkmap/tools/OutlineText.h"
#include "walkmap/tools/SceneDataFiles.h"
#include "walkmap/tools/ToolFiles.h"

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;

namespace {

// A field with a rock, a door, a jump pad and a house floor, and a ring of way points.
const char* kField =
    "map 40 30\n"
    "area Move 0  0.3 0.2  39.6 0.4  39.8 29.7  20.3 29.1  0.2 29.9  1.1 15.2\n"
    "area CannotMove 0  8.1 14.2  11.3 14.1  11.2 17.4  8.3 17.3\n"
    "area Door 3  14.1 2.2  16.3 2.1  16.2 4.4  14.2 4.3\n"
    "area Jump 0  30.1 5.2  34.3 5.4  34.2 9.7  30.3 9.9\n"
    "area MultiLayer House  2.1 2.2  6.3 2.1  6.2 6.4  2.2 6.3\n"
    "waypoint 4 10\nwaypoint 14 10\nwaypoint 24 10\nwaypoint 24 22\nwaypoint 4 22\n"
    "waylink 0 1\nwaylink 1 2\nwaylink 2 3\nwaylink 3 4\nwaylink 4 0\n";

SceneData Baked() {
  std::vector<uint8_t> bytes;
  std::string error;
  SceneData baked;
  EXPECT_TRUE(walkbake::Bake(kField, bytes, error, &baked)) << error;
  return baked;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  // Binary mode keeps the bytes unchanged where line ends are translated. A missing file gives an
  // empty vector, which the comparisons then show.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SceneDataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("scene_data_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name can repeat from run to run, so leftovers of an aborted run are removed; a test that
    // counts the files in the directory relies on an empty start.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// Bytes of the walk map up to its way points, as the server file starts.
std::size_t WayPointsEnd(const SceneData& d) {
  // Adds up the layout by hand, so a change to the fields before the way points has to be repeated
  // here.
  std::size_t n = 8 + 2 + d.Triangles.size() * (48 + 1) + d.Triangles.size() * 6 + 5;
  // A cell takes one byte and two more per triangle in it, so three triangles take 7.
  for (int32_t i = 0; i < d.TriangleRects.SizeX; ++i)
    for (int32_t j = 0; j < d.TriangleRects.SizeY; ++j) n += 1 + 2 * d.TriangleRects.Cell(i, j).size();
  // Two bytes of count and two floats a point: 42 bytes for the five points.
  return n + 2 + 8 * d.WayPoints.size();
}

}  // namespace

TEST_F(SceneDataFilesTest, AWalkMapWrittenAndReadBackIsTheSameAndWritesTheSameBytesAgain) {
  logtest::CapturedLog log;
  const SceneData baked = Baked();
  ASSERT_EQ(baked.WayPoints.size(), 5u);
  const auto file = dir / "field_walk.bytes";
  ASSERT_TRUE(SceneDataFiles::SaveData(baked, file.string()));
  const std::vector<uint8_t> bytes = ReadFile(file);
  SceneData loaded;
  ASSERT_TRUE(loaded.LoadData(bytes));

  ASSERT_EQ(loaded.Triangles.size(), baked.Triangles.size());
  for (std::size_t k = 0; k < baked.Triangles.size(); ++k)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(loaded.Triangles[k].Vertex[c], baked.Triangles[k].Vertex[c]);
      EXPECT_EQ(loaded.Triangles[k].LinkTriangle[c], baked.Triangles[k].LinkTriangle[c]);
    }
  EXPECT_EQ(loaded.TriangleRects.Offsets, baked.TriangleRects.Offsets);
  EXPECT_EQ(loaded.TriangleRects.Ids, baked.TriangleRects.Ids);
  EXPECT_EQ(loaded.WayPoints, baked.WayPoints);
  EXPECT_EQ(loaded.WayLines, baked.WayLines);
  EXPECT_EQ(loaded.MultiLayerRects.Data, baked.MultiLayerRects.Data);
  EXPECT_EQ(loaded.LineData.Count(), baked.LineData.Count());
  ASSERT_EQ(loaded.MoveAreaData.size(), baked.MoveAreaData.size());
  for (std::size_t k = 0; k < baked.MoveAreaData.size(); ++k) {
    EXPECT_EQ(loaded.MoveAreaData[k].Lines, baked.MoveAreaData[k].Lines);
    EXPECT_EQ(loaded.MoveAreaData[k].AreaParam, baked.MoveAreaData[k].AreaParam);
  }
  EXPECT_EQ(loaded.WayPointPathLength, baked.WayPointPathLength);
  // One entry per unordered pair: 5 x 4 / 2 = 10.
  EXPECT_EQ(loaded.WayPointPathLength.size(), 10u);
  // From (4, 10) over (14, 10) to (24, 10) is 20, shorter than the 44 round the other side of the
  // ring. The lower bound leaves room for rounding into the 16-bit table.
  EXPECT_GT(loaded.GetWayPointDistance(0, 2), 19.9f);

  std::vector<uint8_t> again;
  std::string error;
  ASSERT_TRUE(SceneDataFiles::WalkMapBytes(loaded, again, error)) << error;
  EXPECT_EQ(again, bytes) << "a walk map read and written again gives the same bytes";

  // The byte-by-byte writer of the tests and fuzz seeds gives the same file.
  walkgen::WalkMapWriter writer(0, 0);
  ASSERT_TRUE(walkbake::ToWriter(baked, writer, error)) << error;
  EXPECT_EQ(writer.Bytes(), bytes);
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0);
}

TEST_F(SceneDataFilesTest, AnOutlineEditedInMemoryReachesTheFileOnlyOnceItsLinesAreDrawnAgain) {
  SceneData edited = Baked();
  std::vector<Vector2> rock = {{8, 14}, {10, 13}, {12, 14}, {12, 18}, {8, 18}};
  // Points alone change here; Lines and LineData still describe the old four corners.
  edited.MoveAreaData[1].Points = rock;
  // Writes and reads back, so the result holds what the file carries and not what memory had.
  const auto bytesOf = [](const SceneData& d) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(SceneDataFiles::WalkMapBytes(d, out, error)) << error;
    SceneData back;
    EXPECT_TRUE(back.LoadData(out));
    return back;
  };
  EXPECT_EQ(bytesOf(edited).MoveAreaData[1].Points.size(), 4u) << "the file keeps an area as its lines";

  // Redraws the lines of the whole map from Points, which is why the total below is 23, one more
  // than the 22 of the baked field.
  OutlineText::BuildLines(edited);
  const SceneData back = bytesOf(edited);
  ASSERT_EQ(back.MoveAreaData.size(), 5u);
  EXPECT_EQ(back.MoveAreaData[1].Points, rock);
  EXPECT_EQ(back.MoveAreaData[1].AreaType, AreaType::CannotMove);
  EXPECT_EQ(back.MoveAreaData[2].AreaParam, 3) << "the door keeps its id";
  EXPECT_EQ(back.MoveAreaData[4].Points, edited.MoveAreaData[4].Points) << "the others keep theirs";
  EXPECT_EQ(back.LineData.Count(), 6u + 5 + 4 + 4 + 4) << "one line a corner";
}

TEST_F(SceneDataFilesTest, WithoutAPairTableTheWalkMapCarriesZeroLengthsItsReaderAccepts) {
  SceneData data = Baked();
  // An empty table counts as not computed and is written as zeros, while a table of 3 entries is
  // refused in the test below.
  data.WayPointPathLength.clear();
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(SceneDataFiles::WalkMapBytes(data, bytes, error)) << error;
  SceneData loaded;
  ASSERT_TRUE(loaded.LoadData(bytes));
  EXPECT_EQ(loaded.WayPointPathLength, std::vector<uint16_t>(10, 0));
}

TEST_F(SceneDataFilesTest, WritersRefuseDataBeyondTheFieldsAndLeaveTheEarlierFileWhole) {
  logtest::CapturedLog log;
  const auto file = dir / "walk.bytes";
  ASSERT_TRUE(SceneDataFiles::SaveData(Baked(), file.string()));
  const std::vector<uint8_t> before = ReadFile(file);
  // 70000 is above 65535, the largest number that fits 16 bits. Line ids have to run without a
  // gap, and a pair table that is not empty must have the 10 entries five points need.
  struct Case {
    const char* what;
    void (*spoil)(SceneData&);
    const char* reason;
  } cases[] = {
      {"way points", [](SceneData& d) { d.WayPoints.assign(70000, Vector2(1, 1)); }, "way-point count is 70000"},
      {"a line id gap", [](SceneData& d) { d.LineData.Remove(3); }, "3 is missing"},
      {"an area param", [](SceneData& d) { d.MoveAreaData[0].AreaParam = 70000; }, "area parameter"},
      {"a pair table", [](SceneData& d) { d.WayPointPathLength.resize(3); }, "pair table holds 3"},
  };
  for (const Case& c : cases) {
    SceneData data = Baked();
    c.spoil(data);
    EXPECT_FALSE(SceneDataFiles::SaveData(data, file.string())) << c.what;
    EXPECT_EQ(log.Count(engine::LogType::Error, c.reason), 1) << c.what;
    EXPECT_EQ(ReadFile(file), before) << c.what;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST_F(SceneDataFilesTest, TheServerWalkMapCarriesTheRoutesInPlaceOfTheLinksAndThePairTable) {
  SceneData data = Baked();
  data.WayPointDatas.Clear();
  std::vector<uint8_t> empty;
  std::string error;
  ASSERT_TRUE(SceneDataFiles::ServerWalkMapBytes(data, empty, error)) << error;
  const std::size_t at = WayPointsEnd(data);
  ASSERT_GT(empty.size(), at + 8);
  // With no routes, their 32-bit count of zero is all that stands between the way points and the
  // bitmap.
  EXPECT_EQ(std::vector<uint8_t>(empty.begin() + at, empty.begin() + at + 4), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(empty[at + 4] | empty[at + 5] << 8, data.MultiLayerRects.SizeX) << "the multilayer bitmap follows";

  data.WayPointDatas.Set("12.7", {12, 4, 7});
  data.WayPointDatas.Set("0.1", {});
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SceneDataFiles::ServerWalkMapBytes(data, bytes, error)) << error;
  engine::BinaryWriter want;
  want.Write(int32_t{2});
  // A route is start, end, number of points, then the points: 12, 7, 3 and 12, 4, 7 for the first,
  // 0, 1, 0 for the empty one. The two numbers of the key supply start and end.
  for (uint16_t v : {12, 7, 3, 12, 4, 7, 0, 1, 0}) want.Write(static_cast<uint16_t>(v));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + want.data().size()), want.data());
  // The earlier file already held the 4-byte count, so the file grows by the 18 bytes of the two
  // routes.
  EXPECT_EQ(bytes.size(), empty.size() + want.data().size() - 4);

  data.WayPointDatas.Set("12-7", {});
  // The key has to split at a dot into two numbers; the message quotes the one that does not.
  EXPECT_FALSE(SceneDataFiles::ServerWalkMapBytes(data, bytes, error));
  EXPECT_NE(error.find("\"12-7\""), std::string::npos) << error;
}

TEST_F(SceneDataFilesTest, TheServerPathFileListsPointsAndTheFourRoutesOfEachPath) {
  SceneData data;
  data.NavWayPoints = {{1, 2}};
  SceneData::Path path;
  // Slots [0][1] and [1][0] stay unset. They are still written, as a count of zero, so a reader
  // can take four routes per path without a marker.
  path.list[0][0] = std::vector<uint16_t>{5};
  path.list[1][1] = std::vector<uint16_t>{6, 7};
  data.AllPath.Set("3.9", path);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(SceneDataFiles::ServerPathBytes(data, bytes, error)) << error;
  engine::BinaryWriter want;
  want.Write(uint16_t{1});
  want.Write(1.0f);
  want.Write(2.0f);
  want.Write(int32_t{1});
  want.Write(uint16_t{3});
  want.Write(uint16_t{9});
  want.Write(uint8_t{1});
  want.Write(uint16_t{5});
  want.Write(uint8_t{0});
  want.Write(uint8_t{0});
  want.Write(uint8_t{2});
  want.Write(uint16_t{6});
  want.Write(uint16_t{7});
  EXPECT_EQ(bytes, want.data());
}

TEST_F(SceneDataFilesTest, ATemporaryFileReadsBackWithAndWithoutWayLines) {
  for (bool links : {true, false}) {
    SceneData data = Baked();
    if (!links) data.WayLines.clear();
    const auto file = dir / "walk.temp";
    ASSERT_TRUE(SceneDataFiles::SaveDataTemp(data, file.string()));
    SceneData loaded;
    // A marker value: the reader must leave this table alone, since the temporary file does not
    // carry it.
    loaded.WayPointPathLength = {42};
    ASSERT_TRUE(SceneDataFiles::LoadTempData(loaded, ReadFile(file)));
    EXPECT_EQ(loaded.Width, 40);
    EXPECT_EQ(loaded.WayPoints, data.WayPoints);
    EXPECT_EQ(loaded.WayLines, data.WayLines);
    EXPECT_EQ(loaded.MultiLayerRects.SizeX, data.MultiLayerRects.SizeX);
    EXPECT_EQ(loaded.MultiLayerRects.Data, data.MultiLayerRects.Data);
    ASSERT_EQ(loaded.MoveAreaData.size(), 5u);
    EXPECT_EQ(loaded.MoveAreaData[2].AreaParam, 3);
    // Lines carry the door id and the index of their area, so a line found by itself leads back to
    // the area it belongs to.
    EXPECT_EQ(loaded.LineData.Find(loaded.MoveAreaData[2].Lines[0])->DoorId, 3);
    EXPECT_EQ(loaded.LineData.Find(loaded.MoveAreaData[4].Lines[1])->AreaIndex, 4);
    EXPECT_FALSE(loaded.Tree.empty()) << "the line tree is built";
    EXPECT_TRUE(loaded.Triangles.empty());
    EXPECT_EQ(loaded.WayPointPathLength, std::vector<uint16_t>{42}) << "what the baker computes stays";
  }
}

TEST_F(SceneDataFilesTest, AnOldWayPointFileMapsItsIdsToPositions) {
  logtest::CapturedLog log;
  engine::BinaryWriter f;
  f.Write(uint16_t{2});
  f.Write(uint16_t{7});
  f.Write(1.0f);
  f.Write(2.0f);
  f.Write(uint16_t{3});
  f.Write(5.0f);
  f.Write(6.0f);
  f.Write(uint16_t{1});
  // The link names ids, 3 to 7. Those points sit at positions 1 and 0, so it loads as {1, 0}.
  f.Write(uint16_t{3});
  f.Write(uint16_t{7});
  SceneData data;
  // Routes planned on the former points would name the wrong positions, so loading has to drop
  // them.
  data.WayPointDatas.Set("0.1", {0, 1});
  ASSERT_TRUE(SceneDataFiles::LoadOldPathData(data, f.data()));
  EXPECT_EQ(data.WayPoints, (std::vector<Vector2>{{1, 2}, {5, 6}}));
  EXPECT_EQ(data.WayLines, (std::vector<std::pair<uint16_t, uint16_t>>{{1, 0}}));
  EXPECT_TRUE(data.WayPointDatas.Empty());

  std::vector<uint8_t> bad = f.data();
  bad[bad.size() - 2] = 9;  // a link to id 9, which no point carries
  EXPECT_FALSE(SceneDataFiles::LoadOldPathData(data, bad));
  EXPECT_EQ(log.Count(engine::LogType::Error, "names a missing point"), 1);
  EXPECT_EQ(data.WayLines.size(), 1u);
}

TEST_F(SceneDataFilesTest, ACollisionMapFileReadsIntoLinesAndAreas) {
  engine::BinaryWriter f;
  f.Write(int32_t{20});
  f.Write(int32_t{10});
  f.Write(int32_t{3});
  // The ends chain into a closed triangle, and the ring expected below takes the first end of each
  // line as its corner.
  const float ends[3][4] = {{0, 0, 20, 0}, {20, 0, 10, 10}, {10, 10, 0, 0}};
  for (const auto& e : ends)
    for (float v : e) f.Write(v);
  f.Write(int32_t{1});
  f.Write(int32_t{2});  // a door
  f.Write(int32_t{5});
  f.Write(true);
  f.Write(int32_t{3});
  for (int32_t id : {0, 1, 2}) f.Write(id);
  f.Write(int32_t{1});  // a trailing block, not read
  for (int32_t v : {1, 2, 3}) f.Write(v);
  SceneData data;
  // Loading succeeds with 16 bytes left over, so unread data at the end is no error.
  ASSERT_TRUE(SceneDataFiles::LoadOldMoveData(data, f.data()));
  EXPECT_EQ(data.Width, 20);
  ASSERT_EQ(data.MoveAreaData.size(), 1u);
  EXPECT_EQ(data.MoveAreaData[0].AreaType, AreaType::Door);
  EXPECT_EQ(data.MoveAreaData[0].AreaParam, 5);
  EXPECT_EQ(data.MoveAreaData[0].Points, (std::vector<Vector2>{{0, 0}, {20, 0}, {10, 10}}));
  EXPECT_EQ(data.LineData.Find(1)->DoorId, 5);
  EXPECT_FALSE(data.Tree.empty());
}

TEST_F(SceneDataFilesTest, TheWayMapPictureMarksBlockingLinesOnly) {
  engine::Engine engine;
  SceneData data;
  data.Width = 10;
  data.Height = 10;
  const struct {
    Vector2 a, b;
    AreaType type;
  } lines[] = {
      {{0.5f, 0.5f}, {0.5f, 3.5f}, AreaType::CannotMove},  // cells (0, 0) ... (0, 3)
      {{5.5f, 0.5f}, {5.5f, 3.5f}, AreaType::Door},
      {{6.5f, 0.5f}, {6.5f, 3.5f}, AreaType::Jump},
      {{7.5f, 0.5f}, {7.5f, 3.5f}, AreaType::MultiLayer},
      {{12, 1}, {14, 1}, AreaType::Move},    // beyond the width
      {{-3, -1}, {-1, -2}, AreaType::Move},  // below zero
  };
  for (int32_t k = 0; k < 6; ++k) {
    SceneData::TerrainColliderLine l(lines[k].a, lines[k].b);
    l.AreaType = lines[k].type;
    data.LineData.Set(k, l);
  }
  const std::vector<bool> cells = SceneDataFiles::WayMapCells(data, 10);
  std::vector<bool> want(100, false);
  // The index is 10 times x plus y, so the four cells of column x = 0 lie next to each other at 0
  // to 3.
  for (int j = 0; j < 4; ++j) want[static_cast<std::size_t>(j)] = true;
  // Comparing the whole grid also shows that lines outside the map are dropped and not pulled to
  // its border.
  EXPECT_EQ(cells, want);

  // Both the folder and the file name have dots, so a cut at the first one would lose part of the
  // path.
  const auto folder = dir / "maps.v2";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(SceneDataFiles::SaveWayMapTexture(data, (folder / "field.walk.bytes").string(), 10));
  const std::vector<uint8_t> png = ReadFile(folder / "field.walk.png");
  ASSERT_FALSE(png.empty()) << "the last component's extension is replaced, not the folder's name cut";
  engine::Texture2D picture(1, 1);
  ASSERT_TRUE(picture.LoadImage(png));
  ASSERT_EQ(picture.width(), 10);
  // Row 2 is inside the line and row 5 beyond its end. A picture stored upside down would have red
  // at rows 6 to 9 and fail here.
  EXPECT_EQ(picture.GetPixel(0, 2), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(picture.GetPixel(0, 5), engine::Color(0, 0, 0, 1));
  EXPECT_EQ(picture.GetPixel(5, 2), engine::Color(0, 0, 0, 1));
  EXPECT_EQ(picture.GetPixel(7, 2), engine::Color(0, 0, 0, 1));
}

TEST(ToolFilesTest, PicturePathReplacesOnlyTheLastComponentsExtension) {
  const struct {
    const char* path;
    const char* want;
  } cases[] = {{"field.bytes", "field.png"},
               {"maps/field.walk.bytes", "maps/field.walk.png"},
               {"maps.v2/field.bytes", "maps.v2/field.png"},
               {"maps.v2/field", ""},
               {"field", ""}};
  // A name without an extension gives an empty path, so a caller must check for it; the dot in
  // maps.v2 does not count.
  for (const auto& c : cases) EXPECT_EQ(ToolFiles::PicturePath(c.path), c.want) << c.path;
}
