#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A patch version: four decimal integers joined by "." (1.2.0.15).
struct PatchVersion {
  std::array<int32_t, 4> fields{};

  // The first four fields of `text` as integers; nothing when there are fewer than four or one of
  // them is not a non-negative 32-bit decimal integer. Fields after the fourth are not read.
  static std::optional<PatchVersion> Parse(std::string_view text);
  // Exactly four such fields and nothing else: the only form that may name a version folder.
  static bool IsWellFormed(std::string_view text);

  // True when this version is at least `other`.
  bool AtLeast(const PatchVersion& other) const { return fields >= other.fields; }
};

// The patch list fetched at start-up: line 1 holds the version edges, line 2 the optional
// fast-fix edge. Entries that could not be used safely are refused here, with an error.
class FixList {
 public:
  struct Edge {
    std::string from;
    std::string to;
    std::string package;  // platform letter, one separator character, 32 lower-case hex digits
  };
  struct Lines {
    std::string edges;
    std::string fastFix;  // empty when the list has one line
  };

  // Drops every "\r" and splits at "\n": line 1 and line 2 (or empty).
  static Lines SplitLines(std::string_view text);
  // The ";"-separated edges "from|to|package"; fields after the third are ignored, entries with
  // fewer than three fields are skipped, and edges whose versions or package are malformed are
  // refused with an error.
  static std::vector<Edge> ParseEdges(std::string_view line);
  // "app|target|package"; nothing for an empty or short line, or (with an error) a malformed one.
  static std::optional<Edge> ParseFastFix(std::string_view line);

  static bool IsWellFormedPackage(std::string_view package);
  // "a" from "a_<md5>" and the digest after the separator; empty for a malformed field.
  static std::string PlatformOf(std::string_view package);
  static std::string Md5Of(std::string_view package);

  // Splits at every `sep`, keeping empty fields.
  static std::vector<std::string_view> Split(std::string_view text, char sep);
};
