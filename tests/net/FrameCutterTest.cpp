// Cutting frames out of the byte stream, read by read, and the frames the client writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/MessageFrame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Frame(std::int32_t id, const std::string& body) {
  return MakeMessageFrame(id, Bytes(body.begin(), body.end()));
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Cut {
  std::int32_t id;
  std::string body;
  bool operator==(const Cut&) const = default;
};

// Feeds `stream` in reads of the given sizes (the rest in one read) and records the frames.
struct Feed {
  // Lives as long as the Feed, so bytes left over from one Read are continued by the next.
  FrameCutter cutter;
  std::vector<Cut> frames;
  // Overwritten by each Append, so it reflects the last read alone.
  std::optional<FrameCutter::BadHeader> bad;
  void Read(const Bytes& stream, std::vector<std::size_t> reads) {
    std::size_t at = 0;
    // A final read of the whole size is clipped below to what remains. For a 10-byte frame and
    // reads {4, 2} the cutter gets 4, 2 and 4 bytes; if the sizes already cover the stream, the
    // last read is empty.
    reads.push_back(stream.size());
    for (std::size_t n : reads) {
      n = std::min(n, stream.size() - at);
      bad = cutter.Append(stream.data() + at, n, [&](std::int32_t id, const std::uint8_t* b, std::size_t len) {
        // The body is copied because the pointer leads to the cutter's bytes, while the record is
        // compared after later reads.
        frames.push_back({id, std::string(reinterpret_cast<const char*>(b), len)});
      });
      at += n;
    }
  }
};

TEST(FrameCutterTest, FramesComeOutWholeHoweverTheReadsFall) {
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<std::size_t> reads;
    std::vector<Cut> frames;
    std::size_t kept;
  };
  const Bytes three = Cat({Frame(1, "a"), Frame(2, "bb"), Frame(3, "ccc")});
  // A frame is a 6-byte header, two bytes of id and four of length, then the body. The length
  // counts the header too, so 6 means an empty body. The last column is what stays buffered: the 3
  // bytes of an unfinished header in the third case.
  const Case cases[] = {
      {"header as 4 then 2 bytes", Frame(7, "body"), {4, 2}, {{7, "body"}}, 0},
      {"body split across reads", Frame(7, "abcdef"), {8, 1}, {{7, "abcdef"}}, 0},
      {"three frames and 3 bytes of a fourth", Cat({three, Bytes{9, 0, 20}}), {},
       {{1, "a"}, {2, "bb"}, {3, "ccc"}}, 3},
      {"length 6 is an empty body", Frame(5, ""), {}, {{5, ""}}, 0},
      {"a body that fills the buffer", Frame(8, std::string(FrameCutter::kMaxBody, 'x')), {},
       {{8, std::string(FrameCutter::kMaxBody, 'x')}}, 0},
  };
  for (const Case& c : cases) {
    Feed f;
    f.Read(c.stream, c.reads);
    EXPECT_EQ(f.frames, c.frames) << c.name;
    EXPECT_EQ(f.cutter.dataEndIndex(), c.kept) << c.name;
    EXPECT_FALSE(f.bad) << c.name;
  }
}

TEST(FrameCutterTest, TheUnconsumedBytesStartTheBuffer) {
  Feed f;
  f.Read(Cat({Frame(1, "a"), Bytes{9, 0, 20}}), {});
  ASSERT_EQ(f.cutter.dataEndIndex(), 3u);
  EXPECT_EQ(Bytes(f.cutter.pending().begin(), f.cutter.pending().end()), (Bytes{9, 0, 20}));
  // A header taken off waits for its body.
  f.Read(Bytes{0, 0, 0}, {});
  // The three zeros complete the header 9, 0, 20, 0, 0, 0: id 9 and length 20. The cutter now
  // expects a body, and curLength() holds the body's share, 20 - 6 = 14.
  EXPECT_FALSE(f.cutter.isHead());
  EXPECT_EQ(f.cutter.curCode(), 9);
  EXPECT_EQ(f.cutter.curLength(), 14);
}

TEST(FrameCutterTest, AHeaderThatCannotBeAssembledStopsTheCutter) {
  struct Case {
    const char* name;
    std::int32_t length;
  };
  // The largest length that fits is kMaxBody + 6, header included, so + 7 is the first one too
  // long.
  const Case cases[] = {{"below the header", 5}, {"zero", 0}, {"negative", -1},
                        {"one byte over the buffer", FrameCutter::kMaxBody + 7}, {"200000", 200000}};
  for (const Case& c : cases) {
    Feed f;
    const auto header = MakePacketHeader(33, c.length);
    // The bad header sits between two good frames: the one before it must still be delivered, and
    // the one after it must not be.
    Bytes stream = Cat({Frame(1, "ok"), Bytes(header.begin(), header.end()), Frame(2, "after")});
    f.Read(stream, {});
    EXPECT_EQ(f.frames, (std::vector<Cut>{{1, "ok"}})) << c.name;
    ASSERT_TRUE(f.bad) << c.name;
    EXPECT_EQ(f.bad->id, 33) << c.name;
    EXPECT_EQ(f.bad->length, c.length) << c.name;
    // Nothing more is cut until the cutter is reset.
    f.Read(Frame(3, "x"), {});
    EXPECT_EQ(f.frames.size(), 1u) << c.name;
    f.cutter.Reset();
    f.Read(Frame(3, "x"), {});
    EXPECT_EQ(f.frames.back(), (Cut{3, "x"})) << c.name;
  }
}

TEST(FrameCutterTest, ASentFrameCarriesTheLow16BitsAndTheWholeLength) {
  const Bytes body(10, 0xAB);
  const Bytes frame = MakeMessageFrame(40000, body);
  ASSERT_EQ(frame.size(), 16u);
  // Low byte first: 40000 is 0x9C40, written as 40 9C, and the length 6 + 10 = 16 is written as 10
  // 00 00 00.
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0x40, 0x9C, 0x10, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Bytes(frame.begin() + 6, frame.end()), body);
  Feed f;
  f.Read(frame, {});
  ASSERT_EQ(f.frames.size(), 1u);
  // The id is read back as a signed 16-bit number: 40000 - 65536 = -25536.
  EXPECT_EQ(f.frames[0].id, -25536);
}

}  // namespace
