// The makers' editor as users run it: mmoeditor on the packed sample package's editor scene with
// the sample's input script and operations, its walk map packed into a package copy, then
// sample-server and mmoclient on that copy, all as processes on the fixed clock.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ProcessSupport.h"
#include "walkmap/SceneData.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty string, so callers that need
// content have to check for it.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the text from the first match of `start` up to the line break, or to the end when no
// break follows, since substr clamps the count. No match gives an empty string.
std::string SummaryLine(const std::string& out, const std::string& start) {
  const std::size_t at = out.find(start);
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

class EditorEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart; remove_all then clears what an earlier
    // process with the same id may have left.
    dir = fs::temp_directory_path() / ("mm_editor_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // The test packs a new walk map into the package and rewrites its configuration, so it works
    // on a copy and leaves the built package as it was.
    fs::copy(fs::path(MM_BINARY_DIR) / "package", dir / "package", fs::copy_options::recursive);
  }
  void TearDown() override {
    // Null when the test stopped before starting the server. The wait comes before remove_all
    // because the server's root and log are in that folder.
    if (server) {
      server->Signal(SIGTERM);
      server->Wait();
    }
    fs::remove_all(dir);
  }

  // mmoeditor over the sample's editor session, writing `out`.
  int RunEditor(const fs::path& out, std::string& summary) {
    const fs::path sample = fs::path(MM_SOURCE_DIR) / "sample" / "editor";
    return apptest::RunToEnd({MM_EDITOR_EXE, "--package", (dir / "package").string(), "--bundle", "maps/field.bytes",
                              "--bundle", "maps/field_walk.bytes", "--walk-map", "maps/field_walk.bytes", "--input",
                              (sample / "field_redraw.input").string(), "--ops", (sample / "field_redraw.ops").string(),
                              "--out", out.string()},
                             (dir / "editor.log").string(), summary);
  }

  fs::path dir;
  std::unique_ptr<apptest::ChildProcess> server;
};

TEST_F(EditorEndToEndTest, TheEditorsWalkMapHoldsTheRedrawnAreaAndTheLinkedWayPointsAndTheClientWalksOnIt) {
  std::string summaries[2];
  // The first file lies under first/maps because the packer later takes "first" as its source
  // folder; the second exists only to be compared.
  const fs::path outs[2] = {dir / "first" / "maps" / "field_walk.bytes", dir / "second.bytes"};
  fs::create_directories(outs[0].parent_path());
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(RunEditor(outs[run], summaries[run]), 0) << summaries[run] << ReadText(dir / "editor.log");
    EXPECT_EQ(SummaryLine(summaries[run], "mmoeditor: editor: "),
              "mmoeditor: editor: area 1 5 points, way points 3, links 2")
        << summaries[run];
  }
  // The two runs were given different --out paths, so this also requires that the summary does not
  // depend on the path.
  EXPECT_EQ(summaries[0], summaries[1]);
  const std::string bytes = ReadText(outs[0]);
  // Two missing files would both read as empty and compare equal, so emptiness is ruled out first.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, ReadText(outs[1])) << "two runs write the same bytes";

  // The written walk map reloads with the clicked outline (the top-down view's 0.185 units a
  // pixel), the three way points where they were clicked and their chain with its pair table.
  SceneData map;
  ASSERT_TRUE(map.LoadData(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  ASSERT_EQ(map.MoveAreaData.size(), 3u);
  const engine::Vector2 walls[] = {{7.5f, 7.5f}, {10, 7}, {12.5f, 7.5f}, {12.5f, 12.5f}, {7.5f, 12.5f}};
  ASSERT_EQ(map.MoveAreaData[1].Points.size(), 5u);
  // The 0.05 units allowed are about a quarter of a 0.185-unit pixel.
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR((map.MoveAreaData[1].Points[i] - walls[i]).magnitude(), 0, 0.05f) << i;
  EXPECT_EQ(map.MoveAreaData[0].Points.size(), 5u) << "the other areas keep their outlines";
  const engine::Vector2 ways[] = {{4, 22}, {14, 25}, {24, 22}};
  ASSERT_EQ(map.WayPoints.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((map.WayPoints[i] - ways[i]).magnitude(), 0, 0.05f) << i;
  EXPECT_EQ(map.WayLines, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 1}, {1, 2}}));
  // Each leg is √(10² + 3²) = 10.44 long, 20.88 together, while the straight line from 0 to 2 is
  // 20. The gap of 0.88 is wider than the 0.3 allowed, so a direct route would fail.
  EXPECT_NEAR(map.GetWayPointDistance(0, 2), map.GetWayPointDistance(0, 1) + map.GetWayPointDistance(1, 2), 0.3f)
      << "0 to 2 runs through 1";

  // Packed into the package copy in place of the baked walk map, the client loads it.
  std::string packed;
  ASSERT_EQ(apptest::RunToEnd({MM_PACK_EXE, (dir / "first").string(),
                               (fs::path(MM_SOURCE_DIR) / "sample" / "editor" / "pack.txt").string(),
                               (dir / "package").string()},
                              (dir / "pack.log").string(), packed),
            0)
      << packed << ReadText(dir / "pack.log");
  // Port 0 lets the system choose a free port, which the server prints as its first line.
  server = std::make_unique<apptest::ChildProcess>(
      std::vector<std::string>{MM_SERVER_EXE, "--port", "0", "--root", dir.string()}, (dir / "server.log").string());
  ASSERT_TRUE(server->started());
  std::string port;
  ASSERT_TRUE(server->ReadLine(port)) << ReadText(dir / "server.log");
  const fs::path config = dir / "package" / "GameConfig.txt";
  std::string text = ReadText(config);
  const std::string host = "http://127.0.0.1:";
  const std::size_t at = text.find(host);
  ASSERT_NE(at, std::string::npos);
  std::size_t end = at + host.size();
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  text.replace(at, end - at, host + port);
  // The unnamed stream is destroyed at the end of the statement, which writes the file out before
  // the client starts.
  std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
  std::ofstream(dir / "data" / "prefs.json") << R"({"Language": {"s": "En"}, "FirstSetting": {"i": 1}})";

  std::string out;
  const int status = apptest::RunToEnd({MM_CLIENT_EXE, "--package", (dir / "package").string(), "--data",
                                        (dir / "data").string(), "--seconds", "20", "--fixed-clock"},
                                       (dir / "client.log").string(), out);
  EXPECT_EQ(status, 0) << out << ReadText(dir / "client.log");
  const std::string walk = SummaryLine(out, "mmoclient: walk map: map 1001, 11 triangles; ");
  // Three way points make 3 · 2 / 2 = 3 pairs. The baked map this one replaces has 9 and 36, so
  // the client still reading that one would fail here, as would a missing line, which is empty.
  EXPECT_TRUE(walk.ends_with(", way points 3, pairs 3")) << out;
}

}  // namespace
