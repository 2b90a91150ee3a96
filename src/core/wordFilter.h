#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// A text that the filter refuses (it holds a surrogate code unit).
class WordFilterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Masks banned words in a text and checks names against banned fragments. Words are compared
// in UTF-16 code units: runs of Chinese characters through a per-unit position filter, space-
// separated words through a set.
class wordFilter {
 public:
  static wordFilter& Instance();

  // One word per line (CR LF, LF or CR; empty lines count).
  void LoadWorldFilterText(std::string_view text);
  void BadWordParse(const std::vector<std::string>& badwords);
  void LoadNameFilterText(std::string_view text);

  // False when the name holds a banned fragment.
  bool CheckName(std::string_view text) const;
  // The masked text; throws WordFilterError ("Error " and the text) for a surrogate code unit.
  std::string ReplaceBadWord(std::string_view text, bool& isHaveWorld) const;
  std::string ReplaceCNBadWord(std::string_view text, bool& isHaveWorld) const;
  std::string ReplaceENBadWord(std::string_view text, bool& isHaveWorld) const;

  int32_t maxWordLength = 0;
  int32_t minWordLength = 2147483647;

 private:
  // One entry per code unit, U+FFFF included.
  static constexpr std::size_t kUnits = 65536;

  std::u16string ReplaceCN(std::u16string text, bool& isHaveWorld) const;
  std::u16string ReplaceEN(std::u16string_view text, bool& isHaveWorld) const;
  std::u16string Mask(std::size_t length) const;

  std::unordered_set<std::u16string> hash;
  std::vector<std::u16string> namehash;
  std::vector<uint8_t> fastCheck = std::vector<uint8_t>(kUnits, 0);
  std::bitset<kUnits> charCheck;
  std::u16string _replaceString = u"*";
};
