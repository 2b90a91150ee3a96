/*
 * Turns a list of point contours into the bytes of a TrueType file, so that tests can open glyphs
 * of shapes and sizes they choose. Bytes first encodes the glyphs and their offsets, then the
 * tables that describe them, and finally joins all tables behind a directory. Counts, offsets and
 * formats repeat across tables and must be changed together. Callers must give at least one glyph,
 * and each contour needs at least one point.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace font_test {

// A minimal TrueType file built in memory: glyph n + 1 is the one closed contour of on-curve
// points given for character `first + n`, at the given units per em.
class TinyFont {
 public:
  using Contour = std::vector<std::pair<int16_t, int16_t>>;

  // The character map holds 16-bit codes, so first and the characters after it must stay below
  // 0xFFFF, which the closing segment uses.
  TinyFont(uint16_t unitsPerEm, char32_t first, std::vector<Contour> glyphs)
      : unitsPerEm_(unitsPerEm), first_(first), glyphs_(std::move(glyphs)) {}

  std::vector<uint8_t> Bytes() const {
    const uint16_t numGlyphs = static_cast<uint16_t>(glyphs_.size() + 1);
    std::vector<uint8_t> glyf, loca;
    // The table holds one more offset than there are glyphs: each glyph ends where the next
    // begins. Two equal offsets give glyph 0 no data.
    Put32(loca, 0), Put32(loca, 0);  // glyph 0, the missing glyph, is empty
    for (const Contour& c : glyphs_) {
      int16_t x0 = INT16_MAX, y0 = INT16_MAX, x1 = INT16_MIN, y1 = INT16_MIN;
      for (auto [x, y] : c) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      Put16(glyf, 1);  // one contour
      for (int16_t v : {x0, y0, x1, y1}) Put16(glyf, static_cast<uint16_t>(v));
      Put16(glyf, static_cast<uint16_t>(c.size() - 1));  // its last point
      Put16(glyf, 0);                                     // no instructions
      for (std::size_t i = 0; i < c.size(); ++i) glyf.push_back(0x01);  // on curve, 16-bit deltas
      int16_t last = 0;
      // Coordinates are stored as steps from the previous point, starting at 0: x values -16000,
      // -16000, 16000 become -16000, 0, 32000. A step must fit in 16 signed bits.
      for (auto [x, y] : c) Put16(glyf, static_cast<uint16_t>(x - last)), last = x;
      last = 0;
      for (auto [x, y] : c) Put16(glyf, static_cast<uint16_t>(y - last)), last = y;
      while (glyf.size() % 4) glyf.push_back(0);
      // A contour of four points takes 34 bytes, padded to 36, so the next glyph starts on a
      // multiple of 4.
      Put32(loca, static_cast<uint32_t>(glyf.size()));
    }
    std::vector<uint8_t> head;
    Put32(head, 0x00010000), Put32(head, 0x00010000), Put32(head, 0), Put32(head, 0x5F0F3CF5);
    Put16(head, 0), Put16(head, unitsPerEm_);
    for (int i = 0; i < 4; ++i) Put32(head, 0);  // created, modified
    for (int i = 0; i < 4; ++i) Put16(head, 0);  // font box
    // The 1 declares 32-bit glyph offsets and must agree with the Put32 calls that fill loca.
    Put16(head, 0), Put16(head, 8), Put16(head, 2), Put16(head, 1), Put16(head, 0);  // long offsets
    std::vector<uint8_t> hhea;
    Put32(hhea, 0x00010000), Put16(hhea, unitsPerEm_), Put16(hhea, 0), Put16(hhea, 0), Put16(hhea, unitsPerEm_);
    for (int i = 0; i < 3; ++i) Put16(hhea, 0);
    Put16(hhea, 1), Put16(hhea, 0), Put16(hhea, 0);
    for (int i = 0; i < 5; ++i) Put16(hhea, 0);
    Put16(hhea, numGlyphs);
    std::vector<uint8_t> hmtx;
    // Every glyph advances by one em, whatever its outline: 16 pixels at size 16.
    for (uint16_t i = 0; i < numGlyphs; ++i) Put16(hmtx, unitsPerEm_), Put16(hmtx, 0);
    std::vector<uint8_t> maxp;
    // Declares at most 64 points and one contour per glyph; a longer contour needs a higher limit
    // here.
    Put32(maxp, 0x00010000), Put16(maxp, numGlyphs), Put16(maxp, 64), Put16(maxp, 1), Put16(maxp, 0), Put16(maxp, 0);
    Put16(maxp, 2);
    for (int i = 0; i < 7; ++i) Put16(maxp, 0);
    Put16(maxp, 0), Put16(maxp, 0);
    // cmap: one format 4 segment from `first` over every glyph, and the closing segment.
    std::vector<uint8_t> cmap;
    Put16(cmap, 0), Put16(cmap, 1), Put16(cmap, 3), Put16(cmap, 1), Put32(cmap, 12);
    const uint16_t start = static_cast<uint16_t>(first_), end = static_cast<uint16_t>(first_ + glyphs_.size() - 1);
    Put16(cmap, 4), Put16(cmap, 32), Put16(cmap, 0), Put16(cmap, 4), Put16(cmap, 4), Put16(cmap, 1), Put16(cmap, 0);
    Put16(cmap, end), Put16(cmap, 0xFFFF), Put16(cmap, 0), Put16(cmap, start), Put16(cmap, 0xFFFF);
    // The delta is added modulo 65536 to get the glyph: with first 'A' (65) it is -64, so 'A'
    // gives 1 and 'B' gives 2.
    Put16(cmap, static_cast<uint16_t>(1 - start)), Put16(cmap, 1), Put16(cmap, 0), Put16(cmap, 0);
    std::vector<uint8_t> name;
    Put16(name, 0), Put16(name, 0), Put16(name, 6);
    std::vector<uint8_t> post;
    Put32(post, 0x00030000);
    for (int i = 0; i < 7; ++i) Put32(post, 0);
    // The map sorts by tag, the order the directory calls for, and both loops below walk it alike,
    // so offsets match the data.
    std::map<std::string, std::vector<uint8_t>> tables = {{"cmap", cmap}, {"glyf", glyf}, {"head", head},
                                                          {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca},
                                                          {"maxp", maxp}, {"name", name}, {"post", post}};
    std::vector<uint8_t> out;
    // These search values suit 8 to 15 tables. For the nine here, 128 is 8 entries of 16 bytes, 3
    // is log2 of 8, and 16 bytes remain.
    Put32(out, 0x00010000), Put16(out, static_cast<uint16_t>(tables.size())), Put16(out, 128), Put16(out, 3);
    Put16(out, static_cast<uint16_t>(tables.size() * 16 - 128));
    uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
    for (const auto& [tag, data] : tables) {
      out.insert(out.end(), tag.begin(), tag.end());
      Put32(out, 0), Put32(out, offset), Put32(out, static_cast<uint32_t>(data.size()));
      // Rounds up as the padding below does: the 6 bytes of name take up 8.
      offset += static_cast<uint32_t>((data.size() + 3) / 4 * 4);
    }
    for (const auto& [tag, data] : tables) {
      out.insert(out.end(), data.begin(), data.end());
      while (out.size() % 4) out.push_back(0);
    }
    return out;
  }

 private:
  // TrueType stores numbers with the high byte first, whatever the host's byte order.
  static void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
  }
  static void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v >> 16));
    Put16(b, static_cast<uint16_t>(v));
  }

  uint16_t unitsPerEm_;
  char32_t first_;
  std::vector<Contour> glyphs_;
};

}  // namespace font_test
