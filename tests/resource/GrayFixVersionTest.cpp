/*
 * Checks the version rules of GrayFix and the parsing of the patch list, with no files involved.
 * SetFixData turns text into a graph of version nodes and a fast fix for the running app version;
 * the questions about chains and descent are then answered from that graph. Entries that are too
 * short are skipped silently while unsafe ones log an error, so the tests read the log counts to
 * tell the two apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "resource/FixList.h"
#include "core/CorePorts.h"
#include "resource/GrayFix.h"

namespace {

// Three different names, so a test can tell which edge a stored package came from. kPkgI also
// differs in the letter before the underscore.
const std::string kPkgA = "a_0123456789abcdef0123456789abcdef";
const std::string kPkgB = "a_fedcba9876543210fedcba9876543210";
const std::string kPkgI = "i_00000000000000000000000000000000";

// The app version decides whether a fast fix applies, and the fix version whether a forced fix is
// needed.
struct FakeVersions : IGameVersions {
  std::string app = "1.0.0.0", fix = "1.0.0.0";
  bool HasGameEnter() override { return true; }
  std::string AppVersion() override { return app; }
  std::string FixVersion() override { return fix; }
};

class GrayFixVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CorePorts::SetGameVersions(&versions);
    engine::ResetLogCounts();
  }
  void TearDown() override { CorePorts::SetGameVersions(nullptr); }
  // Joins without checking, so the tests can build malformed edges with it as well.
  static std::string Edge(const std::string& from, const std::string& to, const std::string& pkg = kPkgA) {
    return from + "|" + to + "|" + pkg;
  }

  engine::Engine engine;
  FakeVersions versions;
  GrayFix fix;
};

TEST_F(GrayFixVersionTest, CompareVersionIsNumericAndNeedsFourFields) {
  struct Case {
    const char* a;
    const char* b;
    bool atLeast;
  } cases[] = {
      {"1.0.0.10", "1.0.0.9", true},   // numbers, not text
      {"1.0.0.9", "1.0.0.10", false},
      {"1.0.0.5", "1.0.0.5", true},
      {"2.0.0.0", "1.9.9.9", true},
      {"1.2.0.0", "1.10.0.0", false},
      {"1.0.0", "1.0.0", false},       // fewer than four fields is never at least anything
      {"1.0.0.1", "1.0.0", false},
      {"1.0.0.1.7", "1.0.0.1", true},  // only four fields are compared
      {"1.0.0.x", "1.0.0.0", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(GrayFix::CompareVersion(c.a, c.b), c.atLeast) << c.a << " vs " << c.b;
}

// Stricter than CompareVersion, which ignores a fifth field, because a version also names a
// folder. The fields must fit a signed 32-bit int: 2147483647 passes and 2147483648 does not.
TEST_F(GrayFixVersionTest, OnlyFourIntegerFieldsMakeAWellFormedVersion) {
  for (const char* good : {"1.2.0.15", "0.0.0.0", "2147483647.0.0.1"}) EXPECT_TRUE(PatchVersion::IsWellFormed(good)) << good;
  for (const char* bad : {"", "1.0.0", "1.0.0.0.0", "1.0.0.-1", "../../x", "1.0.0.0/..", "1..0.0", " 1.0.0.0",
                          "2147483648.0.0.0", "1.0.0.a"})
    EXPECT_FALSE(PatchVersion::IsWellFormed(bad)) << bad;
}

// Two edges lead to 1.0.0.3. A node has a single LastVersion, so the later edge wins, but both
// predecessors keep their forward link to the same node. The package name is stored at the node
// where the edge starts.
TEST_F(GrayFixVersionTest, TheLastEdgeIntoAVersionSetsItsLastVersion) {
  fix.SetFixData(Edge("1.0.0.1", "1.0.0.3", kPkgA) + ";" + Edge("1.0.0.2", "1.0.0.3", kPkgB), "", "http://patch");
  ASSERT_EQ(fix.FixNodeDic.size(), 3u);
  const auto* c = fix.FindNode("1.0.0.3");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->LastVersion, nullptr);
  EXPECT_EQ(c->LastVersion->Version, "1.0.0.2");
  const auto* a = fix.FindNode("1.0.0.1");
  const auto* b = fix.FindNode("1.0.0.2");
  ASSERT_EQ(a->NextVersion.size(), 1u);
  ASSERT_EQ(b->NextVersion.size(), 1u);
  EXPECT_EQ(a->NextVersion[0], c);
  EXPECT_EQ(b->NextVersion[0], c);
  EXPECT_EQ(a->Md5, std::vector<std::string>{kPkgA});
  EXPECT_EQ(b->Md5, std::vector<std::string>{kPkgB});
  EXPECT_EQ(fix.ServerUrl, "http://patch");
}

// The empty first entry and the one with two fields are dropped without an error, while a fourth
// field is ignored. Md5 and NextVersion run in parallel: the package at an index belongs to the
// edge at that index.
TEST_F(GrayFixVersionTest, EdgesKeepPatchListOrderAndShortEntriesAreSkipped) {
  fix.SetFixData(";" + Edge("1.0.0.1", "1.0.0.2", kPkgA) + "|extra;1.0.0.1|1.0.0.3;" + Edge("1.0.0.1", "1.0.0.4", kPkgI) +
                     ";" + Edge("1.0.0.1", "1.0.0.2", kPkgB),
                 "", "");
  const auto* a = fix.FindNode("1.0.0.1");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->NextVersion.size(), 3u);  // a repeated edge is listed twice
  EXPECT_EQ(a->NextVersion[0]->Version, "1.0.0.2");
  EXPECT_EQ(a->NextVersion[1]->Version, "1.0.0.4");
  EXPECT_EQ(a->NextVersion[2]->Version, "1.0.0.2");
  EXPECT_EQ(a->Md5, (std::vector<std::string>{kPkgA, kPkgI, kPkgB}));
  EXPECT_EQ(fix.FindNode("1.0.0.3"), nullptr);
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

// Four of the five entries fail: an unsafe target, an unsafe package name, a start version with
// three fields, and upper-case hex digits.
TEST_F(GrayFixVersionTest, EdgesThatCouldNameUnsafeFoldersOrFilesAreRefused) {
  fix.SetFixData(Edge("1.0.0.1", "../../etc") + ";" + Edge("1.0.0.1", "1.0.0.2", "a_../../../../evil/path/xxxxxxxxxx") + ";" +
                     Edge("1.0.0", "1.0.0.2") + ";" + Edge("1.0.0.1", "1.0.0.2", "a_0123456789ABCDEF0123456789ABCDEF") +
                     ";" + Edge("1.0.0.1", "1.0.0.5"),
                 "", "");
  EXPECT_EQ(engine::GetLogCounts().errors, 4);
  EXPECT_EQ(fix.FixNodeDic.size(), 2u);  // only the good edge
  EXPECT_NE(fix.FindNode("1.0.0.5"), nullptr);
  EXPECT_EQ(fix.FindNode("../../etc"), nullptr);
}

// The calls build on each other, so their order matters: the second one needs the fast fix set by
// the first, and the third shows that a fast fix starting at another app version clears it.
TEST_F(GrayFixVersionTest, FastFixAppliesOnlyToTheRunningAppVersion) {
  versions.app = "1.0.0.1";
  fix.SetFixData(Edge("1.0.0.1", "1.0.0.2"), Edge("1.0.0.1", "1.0.0.9", kPkgB), "");
  EXPECT_EQ(fix.FastFixTargetVersion, "1.0.0.9");
  EXPECT_EQ(fix.FastFixMd5, kPkgB);

  // An empty line 1 clears the graph but keeps the fast fix of the previous call.
  fix.SetFixData("", Edge("1.0.0.1", "1.0.0.7"), "");
  EXPECT_TRUE(fix.FixNodeDic.empty());
  EXPECT_EQ(fix.FastFixTargetVersion, "1.0.0.9");

  fix.SetFixData(Edge("1.0.0.1", "1.0.0.2"), Edge("1.0.0.0", "1.0.0.9"), "");
  EXPECT_EQ(fix.FastFixTargetVersion, "");
  EXPECT_EQ(fix.FastFixMd5, "");

  fix.SetFixData(Edge("1.0.0.1", "1.0.0.2"), "1.0.0.1|1.0.0.9", "");  // too short: ignored
  EXPECT_EQ(fix.FastFixTargetVersion, "");
  EXPECT_EQ(engine::GetLogCounts().errors, 0);

  // The start version matches, so it is the unsafe target that is refused, this time with an
  // error.
  fix.SetFixData(Edge("1.0.0.1", "1.0.0.2"), Edge("1.0.0.1", "1.0.0.9/../.."), "");
  EXPECT_EQ(fix.FastFixTargetVersion, "");
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
}

// The first line holds the edges and the second the fast fix, without their line breaks; a missing
// second line gives empty text. The package name is then split at its underscore.
TEST_F(GrayFixVersionTest, PatchListTextSplitsIntoItsTwoLines) {
  auto lines = FixList::SplitLines("a|b|c\r\nd|e|f\r\n");
  EXPECT_EQ(lines.edges, "a|b|c");
  EXPECT_EQ(lines.fastFix, "d|e|f");
  lines = FixList::SplitLines("a|b|c");
  EXPECT_EQ(lines.edges, "a|b|c");
  EXPECT_EQ(lines.fastFix, "");
  EXPECT_EQ(FixList::PlatformOf(kPkgI), "i");
  EXPECT_EQ(FixList::Md5Of(kPkgA), "0123456789abcdef0123456789abcdef");
}

// A file version is a sub-version if it is the client's own or lies on the chain behind it: 3 has
// 2 and 1 there, but not 5. A version missing from the graph counts as a sub-version on either
// side.
TEST_F(GrayFixVersionTest, ChainsAnswerSubVersionAndDescent) {
  // 1 -> 2 -> 3 on the main line, 2 -> 5 on a branch; 9 is not in the graph.
  fix.SetFixData(Edge("1.0.0.1", "1.0.0.2") + ";" + Edge("1.0.0.2", "1.0.0.3") + ";" + Edge("1.0.0.2", "1.0.0.5"), "", "");
  struct Case {
    const char* client;
    const char* file;
    bool sub;
  } subs[] = {
      {"1.0.0.3", "1.0.0.3", true}, {"1.0.0.3", "1.0.0.1", true}, {"1.0.0.3", "1.0.0.5", false},
      {"1.0.0.1", "1.0.0.3", false}, {"1.0.0.9", "1.0.0.5", true}, {"1.0.0.3", "1.0.0.9", true},
  };
  for (const Case& c : subs) EXPECT_EQ(fix.IsSubVersion(c.client, c.file), c.sub) << c.client << " / " << c.file;

  // The second version must descend from the first, so 1 to 5 holds and 5 to 1 does not. Unlike
  // above, an unknown version matches only itself.
  EXPECT_TRUE(fix.IsSameAppVersion("1.0.0.1", "1.0.0.5"));
  EXPECT_TRUE(fix.IsSameAppVersion("1.0.0.9", "1.0.0.9"));  // equal strings
  EXPECT_FALSE(fix.IsSameAppVersion("1.0.0.3", "1.0.0.5"));
  EXPECT_FALSE(fix.IsSameAppVersion("1.0.0.9", "1.0.0.3"));
  EXPECT_FALSE(fix.IsSameAppVersion("1.0.0.5", "1.0.0.1"));
}

// 1 and 2 point at each other and 3 points at itself, so following predecessors has no natural
// end. The calls must still return, and 2 still counts as lying behind 1.
TEST_F(GrayFixVersionTest, ACycleInThePatchListEndsTheWalks) {
  fix.SetFixData(Edge("1.0.0.1", "1.0.0.2") + ";" + Edge("1.0.0.2", "1.0.0.1") + ";" + Edge("1.0.0.3", "1.0.0.3"), "", "");
  EXPECT_FALSE(fix.IsSameAppVersion("1.0.0.3", "1.0.0.1"));
  EXPECT_FALSE(fix.IsSubVersion("1.0.0.1", "1.0.0.3"));
  EXPECT_TRUE(fix.IsSubVersion("1.0.0.1", "1.0.0.2"));
}

// The reached version is 4, so 5 needs a forced fix while 4 and 3 do not. A malformed version
// needs one too, in line with CompareVersion being false for it.
TEST_F(GrayFixVersionTest, ForceFixWhenTheReachedVersionIsBelow) {
  versions.fix = "1.0.0.4";
  EXPECT_TRUE(fix.NeedForceFix("1.0.0.5"));
  EXPECT_FALSE(fix.NeedForceFix("1.0.0.4"));
  EXPECT_FALSE(fix.NeedForceFix("1.0.0.3"));
  EXPECT_TRUE(fix.NeedForceFix("1.0.0"));
}

}  // namespace
