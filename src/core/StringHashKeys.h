#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// Row keys made with ConfigBase::GetStringHash while one table loads. Two different texts with
// the same hash share one key (the later row wins, as the stored formats expect); this notes
// the text behind each key and logs such a collision with both texts.
class StringHashKeys {
 public:
  explicit StringHashKeys(std::string tableName) : tableName_(std::move(tableName)) {}

  // The hash of the text; a collision with an earlier, different text is logged.
  int32_t Key(std::string_view text);
  std::size_t collisions() const { return collisions_; }

 private:
  std::string tableName_;
  std::unordered_map<int32_t, std::string> texts_;
  std::size_t collisions_ = 0;
};
