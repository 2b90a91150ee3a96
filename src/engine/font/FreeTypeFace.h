#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/font/FontFace.h"

namespace engine {

// A scalable face read by FreeType from font file bytes (TrueType, OpenType or the first
// face of a collection). Bold emboldens the outline, italic shears it.
class FreeTypeFace : public FontFace {
 public:
  // Null, with `error`, for bytes FreeType cannot read or a face without scalable outlines.
  static std::unique_ptr<FreeTypeFace> Open(std::span<const uint8_t> bytes, std::string& error,
                                            int defaultSize = kDefaultSize);
  ~FreeTypeFace() override;
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  static constexpr int kDefaultSize = 16;

  int defaultSize() const override { return defaultSize_; }
  bool HasGlyph(char32_t ch) const override;
  int Ascent(int size) const override;
  int LineHeight(int size) const override;
  bool Render(char32_t ch, int size, FontStyle style, GlyphBitmap& out) override;

  std::string familyName() const;

 private:
  struct Handles;
  FreeTypeFace(std::unique_ptr<Handles> handles, std::vector<uint8_t> bytes, int defaultSize);
  bool UseSize(int size) const;

  std::unique_ptr<Handles> handles_;
  std::vector<uint8_t> bytes_;  // FreeType reads the face from these for its whole life
  int defaultSize_;
  mutable int currentSize_ = 0;
};

}  // namespace engine
