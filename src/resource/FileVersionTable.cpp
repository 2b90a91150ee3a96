/*
 * Keeps, for each file key, the versions that hold a copy, and turns that table into tab-separated
 * text and back. Entries live in a vector in insertion order, while a hash index maps each key to
 * its position there, so both must change together. Set and Record reach an entry through Slot,
 * and MergeText passes checked lines on to Set. Set keeps the order of versions it is given,
 * whereas Record sorts after appending.
 */
#include "resource/FileVersionTable.h"

#include <utility>

#include "core/LogManager.h"

namespace {

FileVersionTable::Copy MakeCopy(const std::string& version) { return {version, PatchVersion::Parse(version)}; }

// The order of CompareVersion: a copy that is not four integers is at least nothing.
bool AtLeast(const FileVersionTable::Copy& a, const FileVersionTable::Copy& b) {
  return a.parsed && b.parsed && a.parsed->AtLeast(*b.parsed);
}

}  // namespace

// The reference returned points into the vector, so it holds only until another entry is added or
// the table is rebuilt.
FileVersionTable::Entry& FileVersionTable::Slot(const std::string& key) {
  // A known key keeps its position; a new one gets the current size, which is the index the
  // push_back below fills.
  auto [it, added] = index_.try_emplace(key, entries_.size());
  if (added) entries_.push_back(Entry{key, {}});
  return entries_[it->second];
}

void FileVersionTable::Set(const std::string& key, const std::vector<std::string>& versions) {
  Entry& e = Slot(key);
  e.copies.clear();
  e.copies.reserve(versions.size());
  for (const std::string& v : versions) e.copies.push_back(MakeCopy(v));
}

void FileVersionTable::Record(const std::string& key, const std::string& version) {
  Entry& e = Slot(key);
  e.copies.push_back(MakeCopy(version));
  // A bubble pass that swaps neighbours when the left one is at least the right one, as the
  // stored files were always ordered; the lists hold a handful of versions.
  auto& c = e.copies;
  for (std::size_t i = 0; i + 1 < c.size(); ++i)
    for (std::size_t j = 0; j + 1 < c.size() - i; ++j)
      if (AtLeast(c[j], c[j + 1])) std::swap(c[j], c[j + 1]);
}

const FileVersionTable::Entry* FileVersionTable::Find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

std::size_t FileVersionTable::DropVersions(const std::function<bool(const std::string& version)>& gone) {
  std::size_t dropped = 0;
  std::vector<Entry> kept;
  kept.reserve(entries_.size());
  for (Entry& e : entries_) {
    std::size_t before = e.copies.size();
    std::erase_if(e.copies, [&gone](const Copy& c) { return gone(c.version); });
    dropped += before - e.copies.size();
    // An entry that had no versions beforehand stays; only one emptied by this call goes.
    if (!e.copies.empty() || before == 0) kept.push_back(std::move(e));
  }
  entries_ = std::move(kept);
  // Removing an entry shifts the positions of those behind it, so the index is built anew.
  index_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
  return dropped;
}

void FileVersionTable::Clear() {
  entries_.clear();
  index_.clear();
}

std::string FileVersionTable::ToText() const {
  std::string out;
  for (const Entry& e : entries_) {
    out += e.key;
    for (const Copy& c : e.copies) {
      out += '\t';
      out += c.version;
    }
    out += "\r\n";
  }
  return out;
}

int FileVersionTable::MergeText(std::string_view text) {
  int set = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // A "\r\n" pair ends two lines, the second one empty; that gives a single field and is
    // skipped. After the last line, start moves past the size and ends the loop.
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    auto fields = FixList::Split(line, '\t');
    if (fields.size() < 2) continue;
    std::vector<std::string> versions;
    bool good = true;
    for (std::size_t i = 1; i < fields.size() && good; ++i) {
      good = PatchVersion::IsWellFormed(fields[i]);
      versions.emplace_back(fields[i]);
    }
    if (!good) {
      LogManager::LogError("fileversion.txt: line \"" + std::string(line) + "\" ignored: a version is not four integers");
      continue;
    }
    Set(std::string(fields[0]), versions);
    ++set;
  }
  return set;
}
