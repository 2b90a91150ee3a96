// The camera-path editor as users run it: sample-server up, mmoeditor --editor campath on the
// packed sample package's editor scene with the sample's input script, twice, on the fixed clock,
// and mmoeditor --dump-campath on what it wrote; all as processes.
#include <gtest/gtest.h>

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
  // Binary mode keeps the bytes unchanged for the comparison of graph files. A file that cannot be
  // opened reads as an empty string.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CameraPathEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the removal clears what
    // an earlier process with the same id left behind.
    dir = fs::temp_directory_path() / ("mm_campath_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The programs work on a copy, so whatever they write there stays out of the build directory.
    fs::copy(fs::path(MM_BINARY_DIR) / "package", dir / "package", fs::copy_options::recursive);
  }
  void TearDown() override {
    // This also runs after a failed assertion. Waiting for the server to exit before the folder is
    // removed keeps it from using files that are being deleted.
    if (server) {
      server->Signal(SIGTERM);
      server->Wait();
    }
    fs::remove_all(dir);
  }

  int RunEditor(const fs::path& out, std::string& summary) {
    const fs::path input = fs::path(MM_SOURCE_DIR) / "sample" / "editor" / "field_campath.input";
    // Returns the editor's exit code and puts its printed output in summary; the log file is what
    // failure messages quote.
    return apptest::RunToEnd({MM_EDITOR_EXE, "--editor", "campath", "--package", (dir / "package").string(),
                              "--bundle", "maps/field.bytes", "--bundle", "maps/field_walk.bytes", "--walk-map",
                              "maps/field_walk.bytes", "--input", input.string(), "--out", out.string()},
                             (dir / "editor.log").string(), summary);
  }
  int Dump(const fs::path& file, std::string& text) {
    return apptest::RunToEnd({MM_EDITOR_EXE, "--dump-campath", file.string()}, (dir / "dump.log").string(), text);
  }

  fs::path dir;
  std::unique_ptr<apptest::ChildProcess> server;
};

}  // namespace

TEST_F(CameraPathEndToEndTest, ThreePlacedPointsMakeAFortyByteGraphThatDumpsTheSameEachRun) {
  // Port 0 lets the system pick a free port, so parallel runs do not collide.
  server = std::make_unique<apptest::ChildProcess>(
      std::vector<std::string>{MM_SERVER_EXE, "--port", "0", "--root", dir.string()}, (dir / "server.log").string());
  ASSERT_TRUE(server->started());
  std::string port;
  // Waiting for the server's first line holds the editor back until the server has come up.
  ASSERT_TRUE(server->ReadLine(port)) << ReadText(dir / "server.log");

  std::string summaries[2], dumps[2];
  const fs::path outs[2] = {dir / "first.bytes", dir / "second.bytes"};
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(RunEditor(outs[run], summaries[run]), 0) << summaries[run] << ReadText(dir / "editor.log");
    EXPECT_NE(summaries[run].find("mmoeditor: camera path: 3 points, 2 links, 40 bytes\n"), std::string::npos)
        << summaries[run];
    ASSERT_EQ(Dump(outs[run], dumps[run]), 0) << ReadText(dir / "dump.log");
  }
  // The two runs write to different files, so equal summaries also mean that the output path does
  // not appear in them.
  EXPECT_EQ(summaries[0], summaries[1]);
  // 8 bytes, plus 8 for each of 3 points and 4 for each of 2 links, make the 40 bytes that the
  // summary reports.
  EXPECT_EQ(fs::file_size(outs[0]), 8u + 8 * 3 + 4 * 2);
  EXPECT_EQ(ReadText(outs[0]), ReadText(outs[1]));
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_TRUE(dumps[0].starts_with("camera path: 3 points, 2 links, 40 bytes\npoint 1: ")) << dumps[0];
  EXPECT_NE(dumps[0].find("link 1 -> 2\nlink 2 -> 3\n"), std::string::npos) << dumps[0];

  // A file that is no graph is refused with the reason.
  std::ofstream(dir / "short.bytes", std::ios::binary) << "abc";
  std::string text;
  // The file holds only three bytes. The refusal is exit code 3, with the reason in the log rather
  // than in the printed text.
  EXPECT_EQ(Dump(dir / "short.bytes", text), 3);
  EXPECT_NE(ReadText(dir / "dump.log").find("no point count"), std::string::npos) << ReadText(dir / "dump.log");
}
