/*
 * Keeps typed preferences in memory and moves them to and from a JSON file. The entries sit in a
 * vector that holds their order, and a hash index maps a key to its position there, so the two
 * must change together. OpenFile loads through ParseDocument and Set, the getters read through
 * Find, and Save rebuilds the whole document from the vector and swaps it in by rename. Set and
 * the delete methods raise the dirty flag; a successful load or file save lowers it.
 */
#include "engine/prefs/PrefsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/log/Log.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// A preference file is a few kilobytes; anything past this is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

// Floats go out in their shortest exact text so the file reads 0.1, not 0.10000000149011612.
Json FloatToJson(float v) {
  // JSON has no number for NaN or infinity. The library would write null, which FloatFromJson
  // refuses, so one such value would make the whole file count as corrupt at the next load.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  // The short text is read back as a double because the library prints doubles: 0.1f gives "0.1",
  // which parses to the double that prints as 0.1 again. The plainly widened float is the
  // fallback.
  double d = v;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

std::optional<float> FloatFromJson(const Json& j) {
  // Integers pass too, so a hand-written 1 is read as 1.0.
  if (j.is_number()) return static_cast<float>(j.get<double>());
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") return std::nanf("");
    if (s == "Infinity") return INFINITY;
    if (s == "-Infinity") return -INFINITY;
  }
  return std::nullopt;
}

std::optional<int32_t> IntFromJson(const Json& j) {
  // The parser stores non-negative integers as unsigned and negative ones as signed, so each kind
  // has its own range check. 2147483648 is one past INT32_MAX and gives nullopt, as does 3.0,
  // which the parser stores as a float.
  if (j.is_number_unsigned()) {
    auto v = j.get<uint64_t>();
    if (v <= static_cast<uint64_t>(INT32_MAX)) return static_cast<int32_t>(v);
  } else if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
  }
  return std::nullopt;
}

// Parses the whole document; any entry of the wrong shape makes the file corrupt, so that the
// store never half-loads and the original survives intact as the ".bad" copy.
bool ParseDocument(const std::string& text, std::vector<std::pair<std::string, PrefsStore::Value>>& out,
                   std::string& error) {
  // With exceptions off, a syntax error or an empty file comes back as a discarded value.
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    error = "the top level is not an object";
    return false;
  }
  for (const auto& [key, entry] : doc.items()) {
    // Exactly one member is required, which also makes the dereference of entry.begin() below
    // valid.
    if (!entry.is_object() || entry.size() != 1) {
      error = "key \"" + key + "\" is not an object with one typed value";
      return false;
    }
    auto first = entry.begin();
    const std::string& tag = first.key();
    const Json& value = first.value();
    if (tag == "s" && value.is_string()) {
      out.emplace_back(key, value.get<std::string>());
    } else if (tag == "i" && IntFromJson(value)) {
      out.emplace_back(key, *IntFromJson(value));
    } else if (tag == "f" && FloatFromJson(value)) {
      out.emplace_back(key, *FloatFromJson(value));
    } else {
      error = "key \"" + key + "\" has no valid \"s\", \"i\" or \"f\" value";
      return false;
    }
  }
  return true;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write may take fewer bytes than asked, so `done` carries the position into the next round. A
    // call interrupted by a signal is retried; after any other error errno still holds the reason
    // for Save to report.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// The empty path_ is what marks a store as memory-only.
PrefsStore PrefsStore::Memory() { return PrefsStore(); }

PrefsStore PrefsStore::OpenFile(std::filesystem::path path) {
  PrefsStore store;
  store.path_ = std::move(path);
  store.Load();
  return store;
}

void PrefsStore::Load() {
  std::error_code ec;
  auto status = std::filesystem::status(path_, ec);
  // This test comes before the one on ec, because status may set ec for a missing file too, and a
  // first start must not be reported as a problem.
  if (status.type() == std::filesystem::file_type::not_found) return;

  std::string problem;
  std::string text;
  if (ec) {
    problem = ec.message();
  } else if (!std::filesystem::is_regular_file(status)) {
    // Not ours to move away; Save will report that it cannot replace it.
    LogError("Preferences path " + path_.string() + " is not a regular file; starting with empty preferences");
    return;
  } else {
    auto size = std::filesystem::file_size(path_, ec);
    std::ifstream in(path_, std::ios::binary);
    if (ec || !in) {
      problem = "cannot be read";
    } else if (size > kMaxFileBytes) {
      problem = "too large (" + std::to_string(size) + " bytes)";
    } else {
      text.resize(static_cast<size_t>(size));
      in.read(text.data(), static_cast<std::streamsize>(text.size()));
      // A short read, as when the file shrank after its size was taken, counts as unreadable
      // instead of parsing a text padded with zero bytes.
      if (in.gcount() != static_cast<std::streamsize>(text.size())) problem = "cannot be read";
    }
  }

  std::vector<std::pair<std::string, Value>> parsed;
  if (problem.empty() && ParseDocument(text, parsed, problem)) {
    // Entries reach the store only once the whole document has parsed. Set marks the store dirty,
    // so the flag is lowered again afterwards.
    for (auto& [key, value] : parsed) Set(key, std::move(value));
    dirty_ = false;
    return;
  }

  // Keep the broken file for inspection instead of overwriting it at the next Save.
  std::filesystem::path bad = path_;
  bad += ".bad";
  std::filesystem::rename(path_, bad, ec);
  if (ec) {
    LogError("Preferences file " + path_.string() + " is unusable (" + problem + ") and could not be moved to " +
             bad.string() + ": " + ec.message() + "; starting with empty preferences");
  } else {
    LogError("Preferences file " + path_.string() + " is unusable (" + problem + "); kept as " + bad.string() +
             ", starting with empty preferences");
  }
  entries_.clear();
  index_.clear();
}

// The pointer refers into entries_, so it holds only until the next insertion or deletion. The
// transparent hash lets a string_view be looked up without building a string.
const PrefsStore::Value* PrefsStore::Find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].value;
}

void PrefsStore::Set(std::string_view key, Value value) {
  dirty_ = true;
  auto it = index_.find(key);
  if (it != index_.end()) {
    // A key keeps its place when its value or type changes.
    entries_[it->second].value = std::move(value);
    return;
  }
  // The size is taken before push_back and so equals the new entry's position: with two entries
  // stored, the third gets index 2.
  index_.emplace(std::string(key), entries_.size());
  entries_.push_back({std::string(key), std::move(value)});
}

// Erasing from the vector shifts the later entries down: with A, B, C stored, deleting A moves B
// from 1 to 0. The positions are therefore rebuilt in full, at a cost linear in the number of
// entries.
void PrefsStore::Reindex() {
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  // get_if gives null for another stored type, so nothing is converted: a string "5" read through
  // GetInt yields the default.
  if (const auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
  return std::string(defaultValue);
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const Value* v = Find(key);
  if (const auto* i = v ? std::get_if<int32_t>(v) : nullptr) return *i;
  return defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  if (const auto* f = v ? std::get_if<float>(v) : nullptr) return *f;
  return defaultValue;
}

void PrefsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void PrefsStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void PrefsStore::SetFloat(std::string_view key, float value) { Set(key, value); }

bool PrefsStore::HasKey(std::string_view key) const { return index_.find(key) != index_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = index_.find(key);
  if (it == index_.end()) return;
  // The position must be used before Reindex, which clears the map and invalidates `it`.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex();
  dirty_ = true;
}

void PrefsStore::DeleteAll() {
  // Clearing an empty store changes nothing, so the flag keeps its value.
  if (!entries_.empty()) dirty_ = true;
  entries_.clear();
  index_.clear();
}

std::vector<std::string> PrefsStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& e : entries_) keys.push_back(e.key);
  return keys;
}

bool PrefsStore::Save() {
  if (path_.empty()) return true;

  Json doc = Json::object();
  for (const auto& e : entries_) {
    Json entry = Json::object();
    if (const auto* s = std::get_if<std::string>(&e.value)) {
      entry["s"] = *s;
    } else if (const auto* i = std::get_if<int32_t>(&e.value)) {
      entry["i"] = *i;
    } else {
      entry["f"] = FloatToJson(std::get<float>(e.value));
    }
    doc[e.key] = std::move(entry);
  }
  // Invalid UTF-8 in a value is replaced rather than failing the whole save.
  std::string text = doc.dump(1, '\t', false, Json::error_handler_t::replace);
  text += '\n';

  std::error_code ec;
  // An error here is not reported by itself: if the folder is still missing, the open below fails
  // and gives the reason.
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);

  std::filesystem::path tmp = path_;
  tmp += ".tmp";
  // O_TRUNC empties a temporary file left by an earlier interrupted save.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    LogError("Cannot write preferences to " + tmp.string() + ": " + std::strerror(errno));
    return false;
  }
  // The data is forced to disk before the rename, so that after a crash the final name does not
  // stand for content that was never written.
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // errno is kept now because close may overwrite it. The descriptor is closed in either case, and
  // a close error counts only if nothing failed earlier.
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    LogError("Cannot save preferences to " + path_.string() + ": " + std::strerror(err));
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
