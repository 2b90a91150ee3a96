// Every pending stand-in names the subsystem it waits for ("// Pending <subsystem>:" in a
// module's <Module>Pending.h); once that subsystem's library exists, the stand-in must go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct StaleStandIn {
  std::string file;
  int line = 0;
  std::string subsystem;
};

// The stand-ins below `src` whose subsystem has a library of its own (src/<subsystem>/CMakeLists.txt).
std::vector<StaleStandIn> FindStaleStandIns(const fs::path& src) {
  static const std::regex kMark(R"(^// Pending ([a-z0-9_]+):)");
  std::vector<StaleStandIn> stale;
  for (const auto& module : fs::directory_iterator(src)) {
    if (!module.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(module.path())) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with("Pending.h")) continue;
      std::ifstream in(entry.path());
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (std::regex_search(text, m, kMark) && fs::exists(src / m[1].str() / "CMakeLists.txt"))
          stale.push_back({entry.path().string(), line, m[1].str()});
      }
    }
  }
  return stale;
}

std::vector<std::string> PendingMarks(const fs::path& src) {
  std::vector<std::string> marks;
  for (const auto& module : fs::directory_iterator(src)) {
    if (!module.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(module.path()))
      if (entry.path().filename().string().ends_with("Pending.h")) {
        std::ifstream in(entry.path());
        for (std::string text; std::getline(in, text);)
          if (text.starts_with("// Pending ") && !text.starts_with("// Pending stand-ins")) marks.push_back(text);
      }
  }
  return marks;
}

TEST(StaleStandInTest, NoPendingStandInWaitsForASubsystemThatExists) {
  const fs::path src = fs::path(MM_SOURCE_DIR) / "src";
  ASSERT_FALSE(PendingMarks(src).empty()) << "no pending stand-ins found below " << src;
  for (const StaleStandIn& s : FindStaleStandIns(src))
    ADD_FAILURE() << s.file << ":" << s.line << ": the stand-in waits for '" << s.subsystem
                  << "', whose library exists now: install the real service and delete the stand-in";
}

TEST(StaleStandInTest, AStandInNamingAnExistingModuleIsFound) {
  const fs::path root = fs::temp_directory_path() / ("mm_stale_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::create_directories(root / "ui");
  fs::create_directories(root / "hud");
  std::ofstream(root / "ui" / "CMakeLists.txt") << "mm_library(ui DIRS ui)\n";
  std::ofstream(root / "hud" / "HudPending.h") << "#pragma once\n\n// Pending ui: a panel the head-up display opens.\n"
                                                  "class IPanels {};\n// Pending skills: not built.\nclass ISkills {};\n";
  const std::vector<StaleStandIn> stale = FindStaleStandIns(root);
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_EQ(stale[0].subsystem, "ui");
  EXPECT_EQ(stale[0].line, 3);
  fs::remove_all(root);
}

}  // namespace
