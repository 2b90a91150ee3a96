#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The patch package: an int32 member count, then per member a path (its byte length in 7-bit
// groups, low group first, then that many bytes of UTF-8, "/"-separated), an int32 size and the
// member's bytes. Little-endian, no header, nothing read after the last member. Member paths
// come from a downloaded file, so each is checked before anything is written for it.
class PatchPackage {
 public:
  struct Member {
    std::string path;
    std::string data;
  };

  // Called after each member's file is written and closed, with its lower-cased path.
  using MemberWritten = std::function<void(const std::string& path)>;

  // Writes every member of the package at `packagePath` under `folder` (created when missing),
  // creating parent folders and replacing files. Returns "" on success, else what went wrong;
  // a corrupt package or a refused path stops the unpack before anything of that member is
  // written, and nothing is ever written outside `folder`.
  static std::string UnpackTo(const std::string& packagePath, const std::string& folder, const MemberWritten& written);

  // A member of a package held in memory: its checked, lower-cased path and its bytes.
  struct MemberView {
    std::string path;
    std::span<const uint8_t> data;
  };
  // Reads every member of `bytes` without writing anything: "" on success, else what is wrong
  // (a corrupt package or a refused path, as UnpackTo reports them).
  static std::string Parse(std::span<const uint8_t> bytes, std::vector<MemberView>& members);
  // True when `target` (normalised) names something strictly inside `root` (normalised).
  static bool IsInside(const std::filesystem::path& root, const std::filesystem::path& target);
  // Reads a package one member at a time, with the checks of UnpackTo, so an unpack can be
  // spread over frames.
  class Unpacker {
   public:
    Unpacker();
    ~Unpacker();
    Unpacker(const Unpacker&) = delete;
    Unpacker& operator=(const Unpacker&) = delete;

    // Opens the package and reads its member count, creating `folder` when missing; "" on
    // success, else what went wrong.
    std::string Open(const std::string& packagePath, const std::string& folder);
    // Writes the next member under the folder; "" on success with its lower-cased path and byte
    // count, else what went wrong (a corrupt package or a refused path writes nothing for it).
    std::string Next(std::string& path, int64_t& size);
    // Writes members until the bytes written pass `budget` (the member that passes it included,
    // so at least one) or none is left, adding each path to `written`; "" or what went wrong.
    std::string NextWithin(int64_t budget, std::vector<std::string>& written);
    void Close();
    int32_t count() const { return count_; }
    int32_t done() const { return done_; }
    bool finished() const { return done_ >= count_; }

    // Each member is written to "<file>.part" and renamed over the file, so a file is either
    // the old one or the whole new one whenever the process ends.
    bool viaTemp = false;

   private:
    struct State;
    std::unique_ptr<State> state_;
    int32_t count_ = 0;
    int32_t done_ = 0;
  };

  // True for a relative "/"-separated path that names a file inside its folder: not empty, no
  // leading "/", no "." or ".." or empty step, and no '\\', ':' or NUL.
  static bool IsSafeMemberPath(std::string_view path);

  // The bytes of a package holding `members` in order (the offline packer and tests build with it).
  static std::string Encode(const std::vector<Member>& members);
  // The 7-bit-group form of a path length.
  static void AppendLength(std::string& out, uint32_t length);
};
