/*
 * Decodes patch packages and writes their members as files below a folder. Parse, which works on
 * memory, and Unpacker, which works on a file, share one Reader that tracks the bytes left, so
 * lengths and sizes are checked against the remainder before use. An Unpacker has to be opened
 * first; each successful Next then consumes one member head and its data in sequence, and UnpackTo
 * and NextWithin are loops over it. After a failed Next the read position may lie inside a member,
 * so start again with Open. Encode builds the same layout.
 */
#include "resource/PatchPackage.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reader over the package's bytes that knows how many are left. `Source` fills a buffer from
// the package: a file read in blocks, or bytes already in memory.
template <class Source>
class Reader {
 public:
  Reader(Source source, int64_t size) : source_(std::move(source)), left_(size) {}
  int64_t left() const { return left_; }
  bool Read(void* out, std::size_t n) {
    // Checking before calling the source keeps left_ from going negative and protects the
    // in-memory source, which does no bounds check of its own.
    if (static_cast<int64_t>(n) > left_) return false;
    // A zero-length read succeeds without touching the source, and left_ shrinks only after the
    // bytes have arrived.
    if (n && !source_(out, n)) return false;
    left_ -= static_cast<int64_t>(n);
    return true;
  }
  // Passes over n bytes the caller takes from the source itself.
  bool Skip(std::size_t n) {
    // Only the count changes here; the caller has to advance the source by the same amount.
    if (static_cast<int64_t>(n) > left_) return false;
    left_ -= static_cast<int64_t>(n);
    return true;
  }
  bool ReadInt32(int32_t& v) {
    unsigned char b[4];
    if (!Read(b, 4)) return false;
    // Building the value from single bytes makes the result independent of the host's byte order:
    // 01 02 00 00 gives 513. A top bit that is set yields a negative number, which the callers
    // reject.
    v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
  }
  // At most five groups; a value beyond int32 is as corrupt as a longer form.
  bool ReadLength(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 5; ++i) {
      unsigned char b;
      if (!Read(&b, 1)) return false;
      // Each byte adds seven bits, lowest first: 0xAC 0x02 gives 44 + 2 * 128 = 300. The fifth
      // group reaches past bit 31, so the sum is held in 64 bits to let the range check see the
      // excess.
      uint64_t next = uint64_t(v) | uint64_t(b & 0x7F) << (7 * i);
      if (next > 0x7FFFFFFF) return false;
      v = static_cast<uint32_t>(next);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  // The next member's lower-cased path and its data size; "" or what is wrong with it.
  std::string ReadMemberHead(int32_t index, std::string& path, int32_t& dataSize) {
    uint32_t length = 0;
    // The length is compared with the bytes left before the resize, so a corrupt value cannot
    // trigger a huge allocation.
    if (!ReadLength(length) || length > left_) return "corrupt package: bad path length of member " + std::to_string(index);
    path.resize(length);
    if (!Read(path.data(), length)) return "corrupt package: cut in member " + std::to_string(index);
    // Lower-casing happens before the path is checked or used, so callers see the same spelling
    // that is written to disk.
    for (char& c : path) c = LowerAscii(c);
    if (!PatchPackage::IsSafeMemberPath(path)) return "refused member path \"" + path + "\"";
    // By now left_ no longer includes the size field itself, so a member may fill the package
    // exactly to its end. Zero is valid and means an empty file.
    if (!ReadInt32(dataSize) || dataSize < 0 || dataSize > left_)
      return "corrupt package: bad size of member \"" + path + "\"";
    return {};
  }

 private:
  Source source_;
  int64_t left_;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The package file read in blocks.
struct FileSource {
  std::FILE* f = nullptr;
  // A short read counts as failure, whether it comes from the end of the file or from an error.
  bool operator()(void* out, std::size_t n) const { return std::fread(out, 1, n, f) == n; }
};

bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    // A write may accept fewer bytes than offered, so the loop continues from where it stopped; an
    // interruption by a signal is simply retried.
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

bool PatchPackage::IsInside(const fs::path& root, const fs::path& target) {
  // The comparison goes by path component, not by character: "/a/bc" is not inside "/a/b". A
  // target equal to the root has no component left over and is refused.
  auto [rootEnd, targetIt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return rootEnd == root.end() && targetIt != target.end();
}

std::string PatchPackage::Parse(std::span<const uint8_t> bytes, std::vector<MemberView>& members) {
  members.clear();
  std::size_t at = 0;
  // The lambda and the loop below share this offset, so reading a head moves it to the start of
  // that member's data.
  auto copy = [&bytes, &at](void* out, std::size_t n) {
    if (n > 0) std::memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  };
  Reader in(copy, static_cast<int64_t>(bytes.size()));
  int32_t count = 0;
  if (!in.ReadInt32(count) || count < 0) return "corrupt package: bad member count";
  // The count is not used to reserve memory; one that is too large simply fails at the first head
  // that runs out of bytes.
  for (int32_t i = 0; i < count; ++i) {
    MemberView m;
    int32_t dataSize = 0;
    if (std::string error = in.ReadMemberHead(i, m.path, dataSize); !error.empty()) return error;
    // The head check keeps the size within the bytes left.
    in.Skip(static_cast<std::size_t>(dataSize));
    // The view points into the caller's buffer, which must outlive the members. Reader and offset
    // have to advance by the same size, or the next head would be read from the wrong place.
    m.data = bytes.subspan(at, static_cast<std::size_t>(dataSize));
    at += static_cast<std::size_t>(dataSize);
    // Members read before an error stay in the list, so use it only when the result is "".
    members.push_back(std::move(m));
  }
  return {};
}

bool PatchPackage::IsSafeMemberPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // The explicit length 3 keeps the NUL in the set; without it the view would end after the colon.
  if (path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
  std::size_t start = 0;
  // Running up to and including the size exposes a trailing slash: "a/" leaves an empty last step
  // and is refused, while "a/b" ends with start at 4, past its size of 3.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

// What an open package needs between calls. The reader borrows the file handle owned here, and the
// 64 KiB copy buffer is reused for each member.
struct PatchPackage::Unpacker::State {
  std::unique_ptr<std::FILE, FileCloser> file;
  Reader<FileSource> in{FileSource{}, 0};
  fs::path root;
  std::array<char, 1 << 16> buffer;
};

// Defined here because destroying the unique_ptr needs the complete State type.
PatchPackage::Unpacker::Unpacker() = default;
PatchPackage::Unpacker::~Unpacker() = default;

void PatchPackage::Unpacker::Close() {
  state_.reset();
  // Zero counts make finished() true; files already written stay on disk.
  count_ = done_ = 0;
}

std::string PatchPackage::Unpacker::Open(const std::string& packagePath, const std::string& folder) {
  Close();
  std::error_code ec;
  int64_t size = static_cast<int64_t>(fs::file_size(packagePath, ec));
  if (ec) return "cannot read " + packagePath + ": " + ec.message();
  auto state = std::make_unique<State>();
  state->file.reset(std::fopen(packagePath.c_str(), "rb"));
  if (!state->file) return "cannot open " + packagePath + ": " + std::strerror(errno);
  fs::create_directories(folder, ec);
  if (ec) return "cannot create " + folder + ": " + ec.message();
  // IsInside compares components, so the root is normalised in the same way as the targets in
  // Next.
  state->root = fs::path(folder).lexically_normal();
  state->in = Reader<FileSource>(FileSource{state->file.get()}, size);
  int32_t count = 0;
  if (!state->in.ReadInt32(count) || count < 0) return "corrupt package: bad member count";
  // The state is taken over only after each check has passed. A failed Open therefore leaves the
  // unpacker closed with finished() true, and only the returned text tells it apart from an empty
  // package.
  state_ = std::move(state);
  count_ = count;
  return {};
}

std::string PatchPackage::Unpacker::Next(std::string& path, int64_t& size) {
  if (!state_ || done_ >= count_) return "no member left to unpack";
  auto& in = state_->in;
  int32_t dataSize = 0;
  if (std::string error = in.ReadMemberHead(done_, path, dataSize); !error.empty()) return error;
  const fs::path& root = state_->root;
  fs::path target = (root / path).lexically_normal();
  // A second check, made on the joined and normalised path just before anything is created.
  if (!IsInside(root, target)) return "refused member path \"" + path + "\"";

  std::error_code ec;
  if (path.find('/') != std::string::npos) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) return "cannot create folder for \"" + path + "\": " + ec.message();
  }
  // The temporary file sits beside its target, so the rename stays within one folder and replaces
  // the old file in a single step.
  const fs::path written = viaTemp ? fs::path(target.string() + ".part") : target;
  // O_NOFOLLOW makes the open fail when the last path step is a symbolic link, so the write is not
  // redirected through it.
  int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return "cannot write \"" + path + "\": " + std::strerror(errno);
  std::size_t remaining = static_cast<std::size_t>(dataSize);
  bool ok = true;
  while (ok && remaining > 0) {
    // Data moves in buffer-sized pieces: 150000 bytes go as 65536, 65536 and 18928.
    std::size_t n = std::min(remaining, state_->buffer.size());
    ok = in.Read(state_->buffer.data(), n) && WriteAll(fd, state_->buffer.data(), n);
    remaining -= n;
  }
  // Closing can report a write error that came late, so its result is checked before the rename
  // puts the file in place.
  if (::close(fd) != 0) ok = false;
  if (ok && viaTemp) {
    fs::rename(written, target, ec);
    ok = !ec;
  }
  if (!ok) {
    if (viaTemp) fs::remove(written, ec);
    return "cannot unpack \"" + path + "\"";
  }
  size = dataSize;
  // Only a completely written member is counted.
  ++done_;
  return {};
}

std::string PatchPackage::Unpacker::NextWithin(int64_t budget, std::vector<std::string>& written) {
  std::string path;
  int64_t bytes = 0;
  while (!finished()) {
    int64_t size = 0;
    if (std::string error = Next(path, size); !error.empty()) return error;
    written.push_back(path);
    bytes += size;
    // Reaching the budget exactly does not stop the loop: with a budget of 100 and sizes 60, 40
    // and 10, the totals 60 and 100 go on and 110 ends it. Members finished before an error are
    // already in the list.
    if (bytes > budget) break;
  }
  return {};
}

std::string PatchPackage::UnpackTo(const std::string& packagePath, const std::string& folder,
                                   const MemberWritten& written) {
  Unpacker unpacker;
  if (std::string error = unpacker.Open(packagePath, folder); !error.empty()) return error;
  std::string path;
  int64_t size = 0;
  while (!unpacker.finished()) {
    if (std::string error = unpacker.Next(path, size); !error.empty()) return error;
    // The callback may be empty, in which case members are written without notice.
    if (written) written(path);
  }
  return {};
}

void PatchPackage::AppendLength(std::string& out, uint32_t length) {
  // The loop body runs at least once, so length 0 still produces one byte. 300 becomes 0xAC 0x02,
  // which ReadLength turns back into 300.
  do {
    unsigned char b = length & 0x7F;
    length >>= 7;
    if (length) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (length);
}

std::string PatchPackage::Encode(const std::vector<Member>& members) {
  std::string out;
  auto int32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  int32(static_cast<uint32_t>(members.size()));
  // Paths go out as given, without checks or lower-casing; the reading side does both.
  for (const Member& m : members) {
    AppendLength(out, static_cast<uint32_t>(m.path.size()));
    out += m.path;
    int32(static_cast<uint32_t>(m.data.size()));
    out += m.data;
  }
  return out;
}
