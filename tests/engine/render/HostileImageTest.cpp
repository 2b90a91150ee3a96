// Image files whose headers claim more than they hold: refused from the header, with bounded memory.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/RenderTestUtil.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "support/PeakMemory.h"

using namespace engine;
using test_support::PeakMemory;

namespace {

constexpr std::size_t kMiB = 1u << 20;

// Overwrites two bytes already in b, so at + 1 must lie inside it; nothing is grown. 16384
// (0x4000) goes in as 40 00 when bigEndian is set and as 00 40 otherwise. Bits of v above the
// sixteenth are lost in the casts.
void Put16(std::vector<uint8_t>& b, std::size_t at, unsigned v, bool bigEndian) {
  b[at + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(v & 0xFF);
  b[at + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
}

// Red and green wrap at 256 through the casts: pixel 37 gets red 259 - 256 = 3. Neighbouring
// pixels always differ, so the picture is never flat.
std::vector<Color32> Gradient(int w, int h) {
  std::vector<Color32> p;
  for (int i = 0; i < w * h; ++i) p.emplace_back(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i), 90, 255);
  return p;
}

// Write callback for stb, which may hand over a file in several pieces, so each piece is appended
// to the vector behind ctx.
void Collect(void* ctx, void* data, int size) {
  auto* o = static_cast<std::vector<uint8_t>*>(ctx);
  o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> EncodeTga(int w, int h, bool rle) {
  std::vector<uint8_t> out;
  // This flag is global to stb and steers every TGA written afterwards, hence the reset to 1, the
  // library's default, once the file is out.
  stbi_write_tga_with_rle = rle ? 1 : 0;
  std::vector<Color32> px = Gradient(w, h);
  stbi_write_tga_to_func(&Collect, &out, w, h, 4, px.data());
  stbi_write_tga_with_rle = 1;
  return out;
}

std::vector<uint8_t> EncodeJpeg(int w, int h) {
  std::vector<uint8_t> out;
  std::vector<Color32> px = Gradient(w, h);
  stbi_write_jpg_to_func(&Collect, &out, w, h, 4, px.data(), 80);
  return out;
}

// A TGA header of 16384 x 4096 at 32 bits and one pixel of data: 22 bytes.
std::vector<uint8_t> HugeTga() {
  // 18 header bytes plus one 4-byte pixel. Fields not set below stay zero, so the header announces
  // no identification text and no colour map.
  std::vector<uint8_t> b(22, 0);
  b[2] = 2;  // uncompressed true colour
  Put16(b, 12, 16384, false);
  Put16(b, 14, 4096, false);
  b[16] = 32;
  b[17] = 8;
  return b;
}

// A small JPEG with its frame header patched to 16384 x 4096.
std::vector<uint8_t> HugeJpeg() {
  std::vector<uint8_t> b = EncodeJpeg(16, 16);
  // The search starts after the two-byte start marker, and the bound i + 8 keeps the last byte
  // patched inside the file. Behind the marker come two length bytes and one precision byte, which
  // puts the height at i + 5 and the width at i + 7.
  for (std::size_t i = 2; i + 8 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      Put16(b, i + 5, 4096, true);
      Put16(b, i + 7, 16384, true);
      return b;
    }
  ADD_FAILURE() << "no frame header";
  return b;
}

// A small PNG whose IHDR says 16384 x 4096.
std::vector<uint8_t> HugePng() {
  std::vector<uint8_t> b = render_test::EncodePng(2, 2, Gradient(2, 2));
  // Width and height are 32-bit big-endian fields at 16 and 20, each written as two halves with
  // the upper one zero.
  Put16(b, 16, 0, true), Put16(b, 18, 16384, true);
  Put16(b, 20, 0, true), Put16(b, 22, 4096, true);
  return b;
}

}  // namespace

TEST(HostileImageTest, HeadersClaimingMoreThanTheFileHoldsAreRefusedWithoutTheAllocation) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expect;
  };
  const Case cases[] = {
      {"22-byte TGA of 16384x4096", HugeTga(), "truncated TGA"},
      {"run-length TGA cut short", [] {
         std::vector<uint8_t> b = EncodeTga(64, 64, true);
         b.resize(b.size() / 3);
         return b;
       }(), "truncated TGA"},
      {"JPEG frame patched to 16384x4096", HugeJpeg(), "truncated JPEG"},
      {"PNG header of 16384x4096", HugePng(), "truncated PNG"},
  };
  // The case files are built before this point, so the memory their encoding takes is not part of
  // any measured peak.
  Engine engine;
  for (const Case& c : cases) {
    ResetLogCounts();
    PeakMemory::Start();
    ImageInfo info;
    std::string error;
    EXPECT_FALSE(ReadImageInfo(c.bytes, info, error)) << c.what;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << " gave: " << error;
    int w = 0, h = 0;
    std::vector<Color32> pixels;
    EXPECT_FALSE(DecodeImage(c.bytes, w, h, pixels, error)) << c.what;
    EXPECT_EQ(Texture2D::FromEncoded("hostile", c.bytes, error), nullptr) << c.what;
    // Starts at 2 x 2 so that the width check below shows a refused LoadImage leaving the texture
    // as it was.
    auto* t = Object::New<Texture2D>(2, 2);
    EXPECT_FALSE(t->LoadImage(c.bytes)) << c.what;
    EXPECT_EQ(t->width(), 2) << c.what;
    // Decoded at four bytes a pixel, 16384 x 4096 would take 256 MiB, far above this bound.
    EXPECT_LT(PeakMemory::Peak(), 8 * kMiB) << c.what;
    EXPECT_EQ(GetLogCounts().errors, 1) << c.what;
  }
}

// 37 x 5 tells width from height, and since neither side is a multiple of 8 the JPEG must end in
// partly filled blocks.
TEST(HostileImageTest, WholeImagesOfEveryFormatStillDecode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"PNG", render_test::EncodePng(37, 5, Gradient(37, 5))},
                        {"JPEG", EncodeJpeg(37, 5)},
                        {"TGA", EncodeTga(37, 5, false)},
                        {"run-length TGA", EncodeTga(37, 5, true)}};
  for (const Case& c : cases) {
    ImageInfo info;
    std::string error;
    EXPECT_TRUE(ReadImageInfo(c.bytes, info, error)) << c.what << ": " << error;
    int w = 0, h = 0;
    std::vector<Color32> pixels;
    ASSERT_TRUE(DecodeImage(c.bytes, w, h, pixels, error)) << c.what << ": " << error;
    EXPECT_EQ(w, 37) << c.what;
    EXPECT_EQ(h, 5) << c.what;
    EXPECT_EQ(pixels.size(), 37u * 5u) << c.what;
  }
}

TEST(HostileImageTest, AFailedDecodeLeavesAnEmptyTextureAndAnError) {
  // A 1024 x 1024 PNG whose compressed data is plausible in size but no zlib stream.
  auto chunk = [](std::vector<uint8_t>& b, const char* type, const std::vector<uint8_t>& data) {
    uint32_t n = static_cast<uint32_t>(data.size());
    // The length is big-endian and counts the data alone, without type or checksum: 5000 gives 00
    // 00 13 88.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(n >> s));
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), 4, 0);  // checksum, not read
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  chunk(png, "IHDR", {0, 0, 4, 0, 0, 0, 4, 0, 8, 6, 0, 0, 0});
  // Deflate expands by at most about 1032 to 1, so 1024 rows of 4097 bytes need some 4,066
  // compressed bytes; 5,000 is enough to look possible.
  chunk(png, "IDAT", std::vector<uint8_t>(5000, 0xEE));
  chunk(png, "IEND", {});

  Engine engine;
  ResetLogCounts();
  std::string error;
  // Creation succeeds from the header alone. The width must be read before GetPixel, because that
  // first pixel access runs the decode, which fails and drops the size to 0 x 0.
  Texture2D* t = Texture2D::FromEncoded("broken", png, error);
  ASSERT_NE(t, nullptr) << error;
  EXPECT_EQ(t->width(), 1024);
  EXPECT_EQ(t->GetPixel(3, 3), Color(0, 0, 0, 0));
  EXPECT_EQ(t->width(), 0);
  EXPECT_EQ(t->height(), 0);
  EXPECT_TRUE(t->GetPixels32().empty());
  // GetPixels32 came after the failed decode, yet the failure is logged once.
  EXPECT_EQ(GetLogCounts().errors, 1);
}
