#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ClassInfo.h"

// Bit helpers for the scripts, and the hot-fix of configuration rows into Lua tables.
class LuaTool {
  MM_SHARED(LuaTool)
 public:
  static std::shared_ptr<LuaTool> Instance();

  // Shift counts are taken mod 32.
  int BitAnd(int value, int bit) const;
  int BitOr(int value, int bit) const;
  uint32_t And(uint32_t value, uint32_t value2) const { return value & value2; }
  uint32_t Or(uint32_t value, uint32_t value2) const { return value | value2; }
  uint32_t LowHighOr(uint32_t low, uint32_t high) const { return low | (high << 16); }

  // Turns tab-separated rows into "<config>Config_fix[<id>] = {<title> = <cell>,...}\r\n" lines
  // and runs them as one chunk. Cells become Lua literals of their column's type; a row whose
  // cells do not fit their types is skipped and reported.
  void HotFixLuaConfig(const std::string& config, const std::string& title, const std::string& type,
                       const std::vector<std::string>& value) const;

  // The source that HotFixLuaConfig runs (empty when nothing applies).
  static std::string BuildHotFixSource(const std::string& config, const std::string& title, const std::string& type,
                                       const std::vector<std::string>& value);
  // The Lua source of one cell of the given type on a list layer; nothing when the text is not
  // of that type or its type nests lists deeper than kMaxListNesting.
  static std::optional<std::string> GetCode(std::string_view text, std::string_view type, int layer);
  // The deepest list type a cell may have ("[[number]]" nests two).
  static constexpr int kMaxListNesting = 64;
};
