/*
 * Turns font file bytes into glyph bitmaps and line metrics through FreeType. Open checks the
 * bytes and builds the face; metric and render calls then go through UseSize, which sets the pixel
 * size on the one FT_Face they share. Render loads an outline, styles it, checks its box,
 * rasterises it and copies the pixels out of the glyph slot, which the next load overwrites. Size
 * and slot are state of the face, so calls on one object must not run at the same time.
 */
#include "engine/font/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/font/FontAtlasOptions.h"
#include "engine/log/Log.h"

namespace engine {

// The face goes before the library, because closing the library also destroys its faces and a
// later FT_Done_Face would touch freed memory. Null members are skipped, so Open can return at any
// step.
struct FreeTypeFace::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Handles() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {
// Oblique slant of about 12 degrees (tan = 0.2126), in 16.16.
constexpr FT_Fixed kItalicShear = 0x0366A;
// A glyph's box may be this many times the pixel size a side, plus the margin in pixels.
constexpr int kMostEms = 4;
constexpr int kBoxMargin = 16;

std::string Hex(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(ch));
  return buf;
}
}  // namespace

std::unique_ptr<FreeTypeFace> FreeTypeFace::Open(std::span<const uint8_t> bytes, std::string& error,
                                                 int defaultSize) {
  if (bytes.empty()) {
    error = "font data is empty";
    return nullptr;
  }
  auto handles = std::make_unique<Handles>();
  if (FT_Init_FreeType(&handles->library) != 0) {
    error = "cannot start the font rasteriser";
    return nullptr;
  }
  // FreeType reads this buffer in place without copying it. Moving a vector hands over its
  // storage, so the pointer given here stays valid once the vector moves into the object.
  std::vector<uint8_t> owned(bytes.begin(), bytes.end());
  const FT_Error err = FT_New_Memory_Face(handles->library, owned.data(), static_cast<FT_Long>(owned.size()), 0,
                                          &handles->face);
  if (err != 0) {
    handles->face = nullptr;
    error = "not a readable font file (FreeType error " + std::to_string(err) + ")";
    return nullptr;
  }
  if (!FT_IS_SCALABLE(handles->face) || handles->face->units_per_EM == 0) {
    error = "the font has no scalable outlines";
    return nullptr;
  }
  // HasGlyph and Render look characters up by code point, which only matches glyphs while the
  // Unicode map is the selected one.
  if (FT_Select_Charmap(handles->face, FT_ENCODING_UNICODE) != 0) {
    error = "the font has no Unicode character map";
    return nullptr;
  }
  if (defaultSize <= 0) defaultSize = kDefaultSize;
  return std::unique_ptr<FreeTypeFace>(new FreeTypeFace(std::move(handles), std::move(owned), defaultSize));
}

FreeTypeFace::FreeTypeFace(std::unique_ptr<Handles> handles, std::vector<uint8_t> bytes, int defaultSize)
    : handles_(std::move(handles)), bytes_(std::move(bytes)), defaultSize_(defaultSize) {}

FreeTypeFace::~FreeTypeFace() = default;

std::string FreeTypeFace::familyName() const {
  const char* n = handles_->face->family_name;
  return n ? std::string(n) : std::string();
}

// The size is remembered only after FreeType accepts it, so a refused size is tried again next
// time instead of being taken as set.
bool FreeTypeFace::UseSize(int size) const {
  if (size == currentSize_) return true;
  if (FT_Set_Pixel_Sizes(handles_->face, 0, static_cast<FT_UInt>(size)) != 0) return false;
  currentSize_ = size;
  return true;
}

// Index 0 is FreeType's answer for a character the map lacks; Render refuses it too.
bool FreeTypeFace::HasGlyph(char32_t ch) const { return FT_Get_Char_Index(handles_->face, ch) != 0; }

int FreeTypeFace::Ascent(int size) const {
  if (!UseSize(size)) return 0;
  // Metrics are in 64ths of a pixel; adding 32 before the shift rounds to the nearest pixel: 864
  // (13.5) gives 896 >> 6 = 14.
  return static_cast<int>((handles_->face->size->metrics.ascender + 32) >> 6);
}

int FreeTypeFace::LineHeight(int size) const {
  if (!UseSize(size)) return 0;
  return static_cast<int>((handles_->face->size->metrics.height + 32) >> 6);
}

bool FreeTypeFace::Render(char32_t ch, int size, FontStyle style, GlyphBitmap& out) {
  FT_Face face = handles_->face;
  const FT_UInt index = FT_Get_Char_Index(face, ch);
  if (index == 0 || !UseSize(size)) return false;
  // Embedded bitmaps are skipped because bold and italic are applied to outlines.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  FT_Pos extraAdvance = 0;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (IsBold(style)) {
      // The strength FreeType's own synthetic bold uses: a 24th of the em.
      const FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
      // Emboldening widens the outline but not the slot's advance, so the pen step must grow as
      // well. At 48 pixels the em is 3072 units, and 3072 / 24 = 128 adds 2 pixels.
      if (FT_Outline_Embolden(&slot->outline, strength) == 0) extraAdvance = strength;
    }
    if (IsItalic(style)) {
      // Moves each point right by 0.2126 of its height: 100 pixels up shifts about 21, while the
      // baseline stays put, so the advance needs no change.
      FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The box is known before rendering: a glyph no font texture can hold is never rasterised.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Minimum edges round down and maximum edges up, so partly covered pixels count: xMin -10 and
    // xMax 130 give 3 - (-1) = 4 pixels.
    const int64_t w = ((int64_t{box.xMax} + 63) >> 6) - (int64_t{box.xMin} >> 6);
    const int64_t h = ((int64_t{box.yMax} + 63) >> 6) - (int64_t{box.yMin} >> 6);
    if (w > FontAtlasOptions::kLargestSize || h > FontAtlasOptions::kLargestSize) {
      LogError("font glyph U+" + Hex(ch) + " at size " + std::to_string(size) + " is " + std::to_string(w) + "x" +
               std::to_string(h) + " pixels, larger than the largest font texture");
      return false;
    }
    // No real glyph is several ems across: a box out of proportion to the size is a damaged or
    // hostile outline, whose rendering and copy into the font texture would take seconds.
    const int64_t largest = int64_t{kMostEms} * size + kBoxMargin;
    if (w > largest || h > largest) {
      LogError("font glyph U+" + Hex(ch) + " at size " + std::to_string(size) + " is " + std::to_string(w) + "x" +
               std::to_string(h) + " pixels, out of proportion to its size (at most " + std::to_string(largest) +
               " a side)");
      return false;
    }
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  // Filled in before the blank-glyph return, since a space has no pixels but still moves the pen.
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.advance = static_cast<int>((slot->advance.x + extraAdvance + 32) >> 6);
  if (bm.width == 0 || bm.rows == 0 || !bm.buffer) {
    // A blank glyph (a space): an empty bitmap.
    out.width = out.height = 0;
    out.pixels.clear();
    return true;
  }
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int row = 0; row < out.height; ++row) {
    // Rows are copied singly because the pitch may include padding. A negative pitch means the
    // bottom row comes first in memory: of three rows, output row 0 is read from the last.
    const unsigned char* src = bm.pitch >= 0 ? bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch
                                             : bm.buffer + static_cast<std::ptrdiff_t>(out.height - 1 - row) * -bm.pitch;
    uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width);
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays == 256) {
      std::memcpy(dst, src, static_cast<std::size_t>(out.width));
    } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      // One bit per pixel, highest bit first: x = 10 tests 0x20 in src[1].
      for (int x = 0; x < out.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays > 1) {
      for (int x = 0; x < out.width; ++x) dst[x] = static_cast<uint8_t>(src[x] * 255 / (bm.num_grays - 1));
    } else {
      // Other pixel formats are refused after `out` has been partly overwritten, so its contents
      // mean nothing when the result is false.
      return false;
    }
  }
  return true;
}

}  // namespace engine
