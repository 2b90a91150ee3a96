// The invariant number parsing every table cell and text field goes through.
#include "FuzzSupport.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"

// Gives the same text to each parser. Most results are ignored, as those calls only have to
// return; the 32-bit and 64-bit signed parsers are checked against each other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);
  int32_t i32;
  int64_t i64;
  uint32_t u32;
  uint64_t u64;
  int16_t i16;
  uint8_t u8;
  double d;
  float f;
  // The check runs one way: 3000000000 fits only the wider type and skips it.
  if (engine::TryParseInt32(text, i32)) {
    int64_t wide;
    if (!engine::TryParseInt64(text, wide) || wide != i32) __builtin_trap();
  }
  engine::TryParseInt64(text, i64);
  engine::TryParseUInt32(text, u32);
  engine::TryParseUInt64(text, u64);
  engine::TryParseInt16(text, i16);
  engine::TryParseByte(text, u8);
  engine::TryParseDouble(text, d);
  engine::TryParseFloat(text, f);
  return 0;
}
