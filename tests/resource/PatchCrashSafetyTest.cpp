#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/CorePorts.h"
#include "engine/core/Engine.h"
#include "engine/sys/Md5.h"
#include "resource/GrayFix.h"
#include "resource/PatchPackage.h"

namespace fs = std::filesystem;

namespace {

struct Versions : IGameVersions {
  std::string fix = "1.0.0.1";
  bool HasGameEnter() override { return true; }
  std::string AppVersion() override { return "1.0.0.1"; }
  std::string FixVersion() override { return fix; }
  void SetFixVersion(const std::string& v) override { fix = v; }
};

// Larger than any member, so that one limit lets every member through and stops the table save.
const std::string kOldTable = [] {
  std::string t;
  for (int i = 0; i < 400; ++i) t += "old/file_" + std::to_string(i) + "_of_the_app.txt\t1.0.0.1\r\n";
  return t;
}();

engine::EngineConfig Config(const fs::path& dir) {
  engine::EngineConfig cfg;
  cfg.profile.persistentDataPath = dir.string();
  return cfg;
}

// The completion step of a package of 1.0.0.2 already on disk, as the downloader ends it.
void UnpackAsTheRunDoes(const fs::path& dir, const std::string& package, const std::string& md5) {
  engine::Engine engine(Config(dir));
  Versions versions;
  CorePorts::SetGameVersions(&versions);
  auto g = std::make_shared<GrayFix>();
  GrayFix::set_Instance(g);
  g->InitFixedFile();
  g->RemoveUnfinishedUnpacks();
  g->NextVersion = g->TargetVersion = "1.0.0.2";
  g->curMD5 = md5;
  g->downLoader.savePath = package;
  int64_t size = static_cast<int64_t>(fs::file_size(package));
  g->DownLoadCallback(size, size);
  GrayFix::set_Instance(nullptr);
  CorePorts::SetGameVersions(nullptr);
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child unpacks the package and is killed by the file-size limit when a write reaches the
// given byte offset of a file (a member's data or the table); the next start must see the old
// version or the whole new one, and the next run completes.
TEST(PatchCrashSafetyTest, AKilledUnpackLeavesTheOldVersionOrTheWholeNewOne) {
  const fs::path dir = fs::temp_directory_path() / ("mm_patchcrash_" + std::to_string(::getpid()));
  const std::string bytes = PatchPackage::Encode(
      {{"a.txt", std::string(3000, 'a')}, {"ui/b.bytes", std::string(9000, 'b')}, {"c/d/e.txt", std::string(40, 'e')}});
  const std::string md5 = engine::Md5::OfBytes(bytes);
  const std::pair<const char*, rlim_t> cases[] = {
      {"mid first member", 1000}, {"mid second member", 5000}, {"at the table save", 9500}, {"no kill", RLIM_INFINITY}};
  for (const auto& [name, limit] : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directories(dir / "versiondata/1.0.0.1");
    std::ofstream(dir / "versiondata/1.0.0.1/old.txt") << "old";
    std::ofstream(dir / "fileversion.txt", std::ios::binary) << kOldTable;
    const std::string package = (dir / (md5 + ".bytes")).string();
    std::ofstream(package, std::ios::binary) << bytes;

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit r{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &r);
      UnpackAsTheRunDoes(dir, package, md5);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status);
    EXPECT_EQ(killed, limit != RLIM_INFINITY) << name;

    // The next start.
    {
      engine::Engine engine(Config(dir));
      Versions versions;
      CorePorts::SetGameVersions(&versions);
      auto g = std::make_shared<GrayFix>();
      GrayFix::set_Instance(g);
      g->InitFixedFile();
      g->RemoveUnfinishedUnpacks();
      const bool folder = fs::exists(dir / "versiondata/1.0.0.2");
      EXPECT_FALSE(fs::exists(dir / "versiondata/1.0.0.2.tmp")) << name;
      if (folder) {
        EXPECT_EQ(Read(dir / "versiondata/1.0.0.2/ui/b.bytes"), std::string(9000, 'b')) << name;
        EXPECT_EQ(Read(dir / "versiondata/1.0.0.2/c/d/e.txt"), std::string(40, 'e')) << name;
        for (const char* key : {"a.txt", "ui/b.bytes", "c/d/e.txt"}) EXPECT_NE(g->FixedFileList.Find(key), nullptr) << name << key;
      } else {
        EXPECT_EQ(Read(dir / "fileversion.txt"), kOldTable) << name;
      }
      GrayFix::set_Instance(nullptr);
      CorePorts::SetGameVersions(nullptr);
    }
    // The next run completes, from the package that stayed or a fresh one.
    if (!fs::exists(package)) std::ofstream(package, std::ios::binary) << bytes;
    if (!fs::exists(dir / "versiondata/1.0.0.2")) UnpackAsTheRunDoes(dir, package, md5);
    EXPECT_EQ(Read(dir / "versiondata/1.0.0.2/a.txt"), std::string(3000, 'a')) << name;
    EXPECT_NE(Read(dir / "fileversion.txt").find("ui/b.bytes\t1.0.0.2"), std::string::npos) << name;
  }
  fs::remove_all(dir);
}

}  // namespace
