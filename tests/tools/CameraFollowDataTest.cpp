/*
 * Checks the point graph behind a camera path: its byte file, its ids and links, and the direction
 * it gives for a position. A point is added with an id of its own, or with 0 to be given one.
 * Links are directed and can be read from both ends, through NextPoints and PrevPoints. Encoding
 * numbers the points afresh, while loading appends to what the graph already holds. The direction
 * query remembers a current point between calls, so the order of calls within a test matters.
 */
#include "tools/editors/CameraFollowData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log/CapturedLog.h"

using editors::CameraFollowData;
using engine::Vector2;
using Bytes = std::vector<uint8_t>;

namespace {

std::vector<uint16_t> Ids(const CameraFollowData& g) {
  std::vector<uint16_t> ids;
  for (const auto& p : g.mPointList()) ids.push_back(p->Index);
  return ids;
}

std::vector<uint16_t> Ids(const std::vector<CameraFollowData::cpPoint*>& list) {
  std::vector<uint16_t> ids;
  for (const auto* p : list) ids.push_back(p->Index);
  return ids;
}

// Commas inside bare braces would split a macro's argument; the parentheses of this call keep the
// list whole inside EXPECT_EQ.
std::vector<uint16_t> IdList(std::initializer_list<uint16_t> ids) { return ids; }

Bytes ReadFile(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty bytes, so a missing file shows up as a failed
  // comparison.
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path TempFile(const char* name) {
  return std::filesystem::path(testing::TempDir()) / name;
}

// Points (1.5, 2.0) and (3.0, -1.0), linked 1 -> 2: the file in full.
const Bytes kTwoPoints = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x3f, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
                          0x40, 0x40, 0x00, 0x00, 0x80, 0xbf, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00};

}  // namespace

TEST(CameraFollowDataTest, SaveDataWritesPointsThenLinksGroupedByTheirFromPoint) {
  CameraFollowData g;
  g.AddPoint({1.5f, 2.0f}, 0);
  g.AddPoint({3.0f, -1.0f}, 0);
  g.AddLine(1, 2);
  const auto path = TempFile("two_points.bytes");
  ASSERT_TRUE(g.SaveData(path.string()));
  EXPECT_EQ(ReadFile(path), kTwoPoints);

  // Links come grouped by the from-point in list order, each in its link order.
  CameraFollowData h;
  for (int i = 0; i < 3; ++i) h.AddPoint({float(i), 0}, 0);
  h.AddLine(2, 1);
  h.AddLine(1, 3);
  h.AddLine(2, 3);
  Bytes bytes;
  ASSERT_TRUE(h.Encode(bytes));
  // Two 4-byte counts, then 8 bytes a point for two floats and 4 bytes a link for two 16-bit ids:
  // 8 + 24 + 12 = 44.
  ASSERT_EQ(bytes.size(), 8u + 8 * 3 + 4 * 3);
  const Bytes links(bytes.end() - 12, bytes.end());
  // Added as 2 -> 1, 1 -> 3, 2 -> 3; written as 1 -> 3, 2 -> 1, 2 -> 3, because point 1 comes
  // first in the list.
  EXPECT_EQ(links, (Bytes{1, 0, 3, 0, 2, 0, 1, 0, 2, 0, 3, 0}));
}

TEST(CameraFollowDataTest, SaveDataRenumbersInListOrderAndKeepsTheNewIds) {
  CameraFollowData g;
  g.AddPoint({0, 0}, 1);
  g.AddPoint({1, 0}, 2);
  g.AddPoint({2, 0}, 5);
  g.AddLine(1, 5);
  g.DelPoint(2);
  Bytes bytes;
  ASSERT_TRUE(g.Encode(bytes));
  // The file stores no ids, only positions in order, so a point's place has to become its id. Here
  // 1 and 5 are left and become 1 and 2, in the graph as well as in the bytes, and the link 1 -> 5
  // is written as 1 -> 2.
  EXPECT_EQ(Ids(g), IdList({1, 2}));
  ASSERT_EQ(bytes.size(), 8u + 16 + 4);
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{1, 0, 2, 0}));
}

TEST(CameraFollowDataTest, SaveDataToAFolderThatIsNotThereFailsAndChangesNothing) {
  CameraFollowData g;
  g.AddPoint({0, 0}, 7);
  logtest::CapturedLog log;
  EXPECT_FALSE(g.SaveData((TempFile("no_such_folder") / "graph.bytes").string()));
  EXPECT_EQ(log.Count(engine::LogType::Error, "cannot open"), 1);
  // Renumbering would have turned 7 into 1, so an unchanged id shows that the graph was left alone
  // when the file could not be opened.
  EXPECT_EQ(Ids(g), IdList({7}));
}

TEST(CameraFollowDataTest, LoadingTheSameFileTwiceDoublesThePointsAndAddsNoLinks) {
  CameraFollowData g;
  ASSERT_TRUE(g.LoadData(kTwoPoints));
  ASSERT_TRUE(g.LoadData(kTwoPoints));
  // The second load numbers its points 1 and 2 again. Its link looks ids up and finds the earlier
  // pair, which is already linked, so the later two points stay without neighbours.
  EXPECT_EQ(Ids(g), IdList({1, 2, 1, 2}));
  const auto& points = g.mPointList();
  EXPECT_EQ(points[0]->Position.x, 1.5f);
  EXPECT_EQ(points[1]->Position.y, -1.0f);
  EXPECT_EQ(Ids(points[0]->NextPoints), IdList({2}));
  EXPECT_EQ(Ids(points[1]->PrevPoints), IdList({1}));
  EXPECT_TRUE(points[2]->NextPoints.empty());
  EXPECT_TRUE(points[3]->PrevPoints.empty());
}

TEST(CameraFollowDataTest, AnEmptyFileOfEightBytesLoadsNothing) {
  CameraFollowData g;
  EXPECT_TRUE(g.LoadData(Bytes(8, 0)));
  EXPECT_TRUE(g.mPointList().empty());
  // Negative counts read as none; bytes after the last link are ignored; unknown ids are skipped.
  EXPECT_TRUE(g.LoadData(Bytes{0xff, 0xff, 0xff, 0xff, 0xfe, 0xff, 0xff, 0xff, 9, 9}));
  EXPECT_TRUE(g.mPointList().empty());
  Bytes stray = kTwoPoints;
  // The link count follows the point count and two points, at byte 4 + 2 * 8 = 20, low byte first.
  stray[20] = 2;  // two links
  // A second link, 2 -> 9, names a point that does not exist; one spare byte follows it.
  stray.insert(stray.end(), {2, 0, 9, 0, 0xaa});
  EXPECT_TRUE(g.LoadData(stray));
  EXPECT_EQ(Ids(g.mPointList()[0]->NextPoints), IdList({2}));
  EXPECT_TRUE(g.mPointList()[1]->NextPoints.empty());
}

TEST(CameraFollowDataTest, AFileThatEndsBeforeItsCountsIsRefusedWhole) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Keeps the count of two but only the first point: 4 + 8 = 12 bytes.
  Bytes pointsCut(kTwoPoints.begin(), kTwoPoints.begin() + 12);
  Bytes linkCut(kTwoPoints.begin(), kTwoPoints.end() - 1);
  Bytes noLinkCount(kTwoPoints.begin(), kTwoPoints.begin() + 20);
  Bytes hugeLinks = kTwoPoints;
  // Sets the high byte of the link count, making it 0x7f000001: a size computed from it in 32 bits
  // would overflow.
  hugeLinks[23] = 0x7f;
  Bytes tooManyIds = {0x00, 0x00, 0x01, 0x00};  // 65536 points
  // Long enough for all the points and the link count, so only the number of points can cause the
  // refusal: ids are 16 bits wide and 0 means no id, which leaves 65535.
  tooManyIds.resize(8 + 8 * 65536 + 4, 0);
  const std::vector<Case> cases = {{"empty", {}},          {"short count", {1, 0}}, {"points cut", pointsCut},
                                   {"no link count", noLinkCount}, {"link cut", linkCut},
                                   {"link count past the end", hugeLinks}, {"more points than ids", tooManyIds}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraFollowData g;
    // A point present beforehand shows that a refused file adds nothing, not even the points that
    // could be read before the cut.
    g.AddPoint({5, 5}, 3);
    logtest::CapturedLog log;
    EXPECT_FALSE(g.LoadData(c.bytes));
    EXPECT_EQ(log.Count(engine::LogType::Error, "camera path"), 1);
    EXPECT_EQ(Ids(g), IdList({3}));
  }
}

TEST(CameraFollowDataTest, AddPointNumbersAfterTheGreatestIdAndRefusesPastSixteenBits) {
  CameraFollowData g;
  EXPECT_EQ(g.AddPoint({0, 0}, 0), 1);
  CameraFollowData h;
  h.AddPoint({0, 0}, 3);
  h.AddPoint({1, 0}, 7);
  EXPECT_EQ(h.AddPoint({2, 0}, 0), 8);
  // A given id is used as it stands, even when taken; lookups find the earlier point.
  EXPECT_EQ(h.AddPoint({9, 9}, 7), 7);
  EXPECT_EQ(h.getPoint(7)->Position.x, 1.0f);

  h.AddPoint({0, 0}, 65535);
  logtest::CapturedLog log;
  // The next id would be 65536, which does not fit in 16 bits, so the call logs an error and
  // returns 0, the value for no point.
  EXPECT_EQ(h.AddPoint({0, 0}, 0), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no point added"), 1);
  // The five are 3, 7, 8, the second 7 and 65535.
  EXPECT_EQ(h.mPointList().size(), 5u);
}

TEST(CameraFollowDataTest, LinksAreKeptFromBothEndsAndGoWithADeletedPoint) {
  CameraFollowData g;
  for (int i = 0; i < 3; ++i) g.AddPoint({float(i), 0}, 0);
  g.AddLine(1, 2);
  // The repeated link and the one to the absent point 9 leave no trace, while 1 -> 1 is kept and
  // appears in both lists of point 1.
  g.AddLine(1, 2);
  g.AddLine(1, 1);
  g.AddLine(3, 2);
  g.AddLine(1, 9);
  auto* p1 = g.getPoint(1);
  auto* p2 = g.getPoint(2);
  EXPECT_EQ(Ids(p1->NextPoints), IdList({2, 1}));
  EXPECT_EQ(Ids(p1->PrevPoints), IdList({1}));
  EXPECT_EQ(Ids(p2->PrevPoints), IdList({1, 3}));

  // Direction counts: 1 -> 2 exists, but 2 -> 1 does not, so nothing is removed.
  g.DelLine(2, 1);  // no such link
  EXPECT_EQ(Ids(p1->NextPoints), IdList({2, 1}));
  g.DelLine(1, 1);
  EXPECT_EQ(Ids(p1->NextPoints), IdList({2}));
  EXPECT_TRUE(p1->PrevPoints.empty());

  // The deleted point's links go both ways, so the renumbered file names no other point.
  g.DelPoint(2);
  EXPECT_TRUE(p1->NextPoints.empty());
  EXPECT_TRUE(g.getPoint(3)->NextPoints.empty());
  Bytes bytes;
  ASSERT_TRUE(g.Encode(bytes));
  EXPECT_EQ(bytes.size(), 8u + 16);
  g.DelPoint(5);  // no such point: nothing
  // Encoding has already renumbered the remaining points 1 and 3 to 1 and 2.
  EXPECT_EQ(Ids(g), IdList({1, 2}));
}

TEST(CameraFollowDataTest, GetPointIdMatchesWithinATenThousandthOfAUnitSquared) {
  CameraFollowData g;
  g.AddPoint({3, 3}, 0);
  g.AddPoint({1, 1}, 0);
  EXPECT_EQ(g.getPointID({1.000001f, 1.0f}), 2);
  // An offset of 0.001 is already too far, and 0 is the answer when no point matches.
  EXPECT_EQ(g.getPointID({1.001f, 1.0f}), 0);
  EXPECT_EQ(g.getPoint(4), nullptr);
}

TEST(CameraFollowDataTest, CurrentDirectionAlongAChain) {
  CameraFollowData g;
  for (int i = 0; i < 3; ++i) g.AddPoint({i * 10.0f, 0}, 0);
  g.AddLine(1, 2);
  g.AddLine(2, 3);
  // Near point 2 of a straight chain: point 2 stays current and the chain's unit direction.
  Vector2 dir = g.getCurrentDir({10.5f, 0.5f});
  EXPECT_EQ(g.currentPos(), 2);
  EXPECT_FLOAT_EQ(dir.x, 1.0f);
  EXPECT_FLOAT_EQ(dir.y, 0.0f);

  // At the start, with only a next point: the whole vector to it.
  CameraFollowData h;
  h.AddPoint({0, 0}, 0);
  h.AddPoint({4, 3}, 0);
  h.AddLine(1, 2);
  dir = h.getCurrentDir({0.1f, 0});
  EXPECT_EQ(h.currentPos(), 1);
  // The length of 5 is kept: only a point with both neighbours gave a unit vector above, so a
  // caller cannot count on the length.
  EXPECT_FLOAT_EQ(dir.x, 4.0f);
  EXPECT_FLOAT_EQ(dir.y, 3.0f);
  // Only a previous point: the whole vector from it.
  dir = h.getCurrentDir({3.9f, 3});
  EXPECT_EQ(h.currentPos(), 2);
  EXPECT_FLOAT_EQ(dir.x, 4.0f);
  EXPECT_FLOAT_EQ(dir.y, 3.0f);
}

TEST(CameraFollowDataTest, CurrentPointMovesOneLinkPerCall) {
  CameraFollowData g;
  for (int i = 0; i < 4; ++i) g.AddPoint({i * 10.0f, 0}, 0);
  for (uint16_t i = 1; i < 4; ++i) g.AddLine(i, i + 1);
  // With no current point yet, the first call picks the nearest of all. Later calls move only to a
  // linked neighbour, so a position on point 4 is reached through 2 and 3 in three calls.
  g.getCurrentDir({0, 0});
  EXPECT_EQ(g.currentPos(), 1);
  g.getCurrentDir({30, 0});
  EXPECT_EQ(g.currentPos(), 2);
  g.getCurrentDir({30, 0});
  EXPECT_EQ(g.currentPos(), 3);
  g.getCurrentDir({30, 0});
  EXPECT_EQ(g.currentPos(), 4);
}

TEST(CameraFollowDataTest, CurrentDirectionTurnsAtACorner) {
  // 1 (0,0) -> 2 (10,0) -> 3 (10,10): arriving +x, leaving +y.
  CameraFollowData g;
  g.AddPoint({0, 0}, 0);
  g.AddPoint({10, 0}, 0);
  g.AddPoint({10, 10}, 0);
  g.AddLine(1, 2);
  g.AddLine(2, 3);
  // This first call only makes point 2 current; the positions below all lie nearer to it than to 1
  // or 3, so it stays current. (6, -1), for one, is about 4.1 from point 2 and 6.1 from point 1.
  g.getCurrentDir({10, 0});
  ASSERT_EQ(g.currentPos(), 2);
  // At the corner itself: halfway between arriving (+x) and leaving (+y).
  const Vector2 mid = g.getCurrentDir({10, 0});
  EXPECT_NEAR(mid.x, 0.5f, 1e-3f);
  EXPECT_NEAR(mid.y, 0.5f, 1e-3f);
  // Back along the arriving line the turn has only begun; along the leaving line it is mostly done.
  const Vector2 before = g.getCurrentDir({6, -1});
  EXPECT_EQ(g.currentPos(), 2);
  EXPECT_GT(before.x, 0.6f);
  EXPECT_LT(before.y, 0.4f);
  const Vector2 after = g.getCurrentDir({11, 4});
  EXPECT_EQ(g.currentPos(), 2);
  EXPECT_LT(after.x, 0.4f);
  EXPECT_GT(after.y, 0.6f);
}

TEST(CameraFollowDataTest, CurrentDirectionWithoutAPathIsZeroAndAGoneCurrentPointIsChosenAgain) {
  CameraFollowData g;
  EXPECT_EQ(g.getCurrentDir({1, 1}).sqrMagnitude(), 0.0f);
  EXPECT_EQ(g.currentPos(), 0);
  g.AddPoint({0, 0}, 0);
  EXPECT_EQ(g.getCurrentDir({1, 1}).sqrMagnitude(), 0.0f);  // a point without neighbours
  EXPECT_EQ(g.currentPos(), 1);

  // The current point goes; the nearest point takes its place.
  CameraFollowData h;
  h.AddPoint({0, 0}, 0);
  h.AddPoint({10, 0}, 0);
  h.AddPoint({20, 0}, 0);
  h.AddLine(2, 3);
  h.getCurrentDir({0, 0});
  ASSERT_EQ(h.currentPos(), 1);
  h.DelPoint(1);
  // Point 1 was current and is gone, so the search starts over all points. Point 2 has only a next
  // point, which gives the whole vector to it, 20 - 10 = 10.
  Vector2 dir = h.getCurrentDir({11, 0});
  EXPECT_EQ(h.currentPos(), 2);
  EXPECT_FLOAT_EQ(dir.x, 10.0f);
  h.Clean();
  EXPECT_EQ(h.currentPos(), 2);  // kept by Clean
  // The id left behind by Clean is reset to 0 only here, when the query finds no points.
  EXPECT_EQ(h.getCurrentDir({11, 0}).sqrMagnitude(), 0.0f);
  EXPECT_EQ(h.currentPos(), 0);
}
