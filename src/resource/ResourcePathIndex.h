#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ResourceTab;

// The resource index's rows by path: one open-addressing table keyed by the row's path hash
// (ResourceTab::PathHash), each slot keeping the stem its row was stored under in one block of
// text. A lookup lower-cases the query's stem once, hashes it and compares the stored stem, so a
// path that only shares a hash with a row is not found.
class ResourcePathIndex {
 public:
  // Stores a row under its Path cell's stem as written; a later row with the same hash takes
  // the key.
  void Put(std::string_view stem, int32_t hash, std::shared_ptr<ResourceTab> row);

  // The row of a resource path, case and extension ignored; null when none. The first path that
  // shares a hash with a different stored stem is logged.
  const std::shared_ptr<ResourceTab>* Find(std::string_view path) const;

  std::size_t size() const { return rows_.size(); }
  void clear();

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t stemLength = 0;
    uint64_t stemOffset = 0;
    const ResourceTab* tab = nullptr;  // null: an empty slot
    uint32_t row = 0;
  };
  const Slot* Probe(uint32_t hash) const;
  const std::shared_ptr<ResourceTab>* Match(const Slot* slot, std::string_view lowerStem, std::string_view path) const;
  void Grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::vector<std::shared_ptr<ResourceTab>> rows_;
  std::string stems_;
  mutable bool reportedMismatch_ = false;
};
