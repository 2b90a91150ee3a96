// The way-line editor and the rectangle labeller as users run them: sample-server up, mmoeditor
// --editor wayline and --editor rect on the packed sample package's editor scene with the sample's
// input scripts, way-line text and operations, twice each on the fixed clock; all as processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ProcessSupport.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WayLineAndRectEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("mm_wayrect_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(MM_BINARY_DIR) / "package", dir / "package", fs::copy_options::recursive);
    server = std::make_unique<apptest::ChildProcess>(
        std::vector<std::string>{MM_SERVER_EXE, "--port", "0", "--root", dir.string()}, (dir / "server.log").string());
    ASSERT_TRUE(server->started());
    std::string port;
    ASSERT_TRUE(server->ReadLine(port)) << ReadText(dir / "server.log");
  }
  void TearDown() override {
    if (server) {
      server->Signal(SIGTERM);
      server->Wait();
    }
    fs::remove_all(dir);
  }

  static std::string Sample(const char* name) { return (fs::path(MM_SOURCE_DIR) / "sample" / "editor" / name).string(); }
  int RunEditor(std::vector<std::string> extra, std::string& summary) {
    std::vector<std::string> args{MM_EDITOR_EXE,      "--package",  (dir / "package").string(), "--bundle",
                                  "maps/field.bytes", "--bundle",   "maps/field_walk.bytes",    "--walk-map",
                                  "maps/field_walk.bytes"};
    args.insert(args.end(), extra.begin(), extra.end());
    return apptest::RunToEnd(args, (dir / "editor.log").string(), summary);
  }

  fs::path dir;
  std::unique_ptr<apptest::ChildProcess> server;
};

}  // namespace

TEST_F(WayLineAndRectEndToEndTest, TheMapsWaysAreRedrawnMovedAndAddedToAndTheOtherMapsWayIsKept) {
  std::string summaries[2];
  const fs::path outs[2] = {dir / "first.txt", dir / "second.txt"};
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(RunEditor({"--editor", "wayline", "--input", Sample("field_wayline.input"), "--ops",
                         Sample("field_wayline.ops"), "--ways", Sample("field_ways.txt"), "--map", "1001", "--out",
                         outs[run].string()},
                        summaries[run]),
              0)
        << summaries[run] << ReadText(dir / "editor.log");
  }
  EXPECT_EQ(summaries[0], summaries[1]);
  EXPECT_EQ(ReadText(outs[0]), ReadText(outs[1]));
  EXPECT_NE(summaries[0].find("mmoeditor: way lines: map 1001 3 ways, 8 points; 4 ways in all, "), std::string::npos)
      << summaries[0];

  // Way 1 has the three points kept of four clicks, way 2 its third point moved, way 4 is new;
  // map 1002's way stands as it was. Every line ends with CR LF.
  const std::string text = ReadText(outs[0]);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 4u) << text;
  EXPECT_TRUE(text.ends_with("\r\n"));
  auto points = [](const std::string& line) { return std::count(line.begin(), line.end(), ';'); };
  EXPECT_TRUE(lines[0].starts_with("1\t1001\t3.99")) << lines[0];
  EXPECT_EQ(points(lines[0]), 3);
  EXPECT_TRUE(lines[1].starts_with("2\t1001\t20;20|24;24|25.99")) << lines[1];
  EXPECT_EQ(lines[2], "3\t1002\t1;1|2;2");
  EXPECT_TRUE(lines[3].starts_with("4\t1001\t5.99")) << lines[3];
  EXPECT_EQ(points(lines[3]), 2);

  // A new way may not take an id the table already has: the run says so and writes nothing.
  std::ofstream(dir / "clash.ops") << "@2 new-way 3\n";
  std::string summary;
  EXPECT_EQ(RunEditor({"--editor", "wayline", "--ops", (dir / "clash.ops").string(), "--ways",
                       Sample("field_ways.txt"), "--map", "1001", "--out", (dir / "clash.txt").string()},
                      summary),
            1);
  EXPECT_NE(ReadText(dir / "editor.log").find("way 3 exists already"), std::string::npos) << ReadText(dir / "editor.log");
  EXPECT_FALSE(fs::exists(dir / "clash.txt"));
}

TEST_F(WayLineAndRectEndToEndTest, RectanglesAreMarkedFromAboveTheSameEachRun) {
  std::string summaries[2];
  for (std::string& summary : summaries)
    ASSERT_EQ(RunEditor({"--editor", "rect", "--input", Sample("field_rect.input")}, summary), 0)
        << summary << ReadText(dir / "editor.log");
  EXPECT_EQ(summaries[0], summaries[1]);
  EXPECT_NE(summaries[0].find("mmoeditor: rectangles: 2 marked, next number 3, view size 48.00\n"
                              "mmoeditor: rectangle 1: x 120.00 z 90.00 width 0.00 height 10.00\n"
                              "mmoeditor: rectangle 2: x 70.00 z 70.00 width 6.00 height 8.00\n"),
            std::string::npos)
      << summaries[0];
}
