#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ResourceTab;

// The resource index's rows by path: one open-addressing table of 8-byte slots keyed by the row's
// path hash (ResourceTab::PathHash), each pointing at an entry in one block of memory that holds
// the row and the stem it was stored under side by side. A lookup lower-cases the query's stem
// once, hashes it and compares the stored stem, so a path that only shares a hash with a row is
// not found; it touches one slot and one entry.
class ResourcePathIndex {
 public:
  // Stores a row under its Path cell's stem as written; a later row with the same hash takes
  // the key.
  void Put(std::string_view stem, int32_t hash, std::shared_ptr<ResourceTab> row);

  // The row of a resource path, case and extension ignored; null when none. The first path that
  // shares a hash with a different stored stem is logged.
  const std::shared_ptr<ResourceTab>* Find(std::string_view path) const;
  // The same lookup for callers that only read the row: it stops at the entry, which holds the
  // row's address too.
  const ResourceTab* FindRow(std::string_view path) const;

  std::size_t size() const { return rows_.size(); }
  void clear();

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;  // offset of the entry in entries_; 0 marks an empty slot
  };
  // The head of an entry in entries_; the stem's bytes follow, padded to a whole word.
  struct Entry {
    std::shared_ptr<ResourceTab>* row;
    const ResourceTab* tab;  // row->get()
    uint64_t stemLength;
  };
  static constexpr std::size_t kEntryWords = sizeof(Entry) / sizeof(uint64_t);
  Slot* SlotFor(uint32_t hash);
  // The entry the path is stored under, or null.
  const Entry* Lookup(std::string_view path, Entry& scratch) const;
  const Entry* Match(uint32_t entry, std::string_view lowerStem, std::string_view path, Entry& scratch) const;
  void Grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::deque<std::shared_ptr<ResourceTab>> rows_;  // a deque, so entries may point into it
  std::vector<uint64_t> entries_;  // word offsets; word 0 is never an entry
  mutable bool reportedMismatch_ = false;
};
