/*
 * Reads and writes whole files and converts between stored bytes, text and lines. Reading is
 * layered: ReadAllLines calls ReadAllText, which calls ReadAllBytes, and a nullopt from the lowest
 * layer passes up unchanged after being logged once. The write and append calls end in the local
 * WriteBytes, which expects a path that is already resolved. DecodeText and SplitLines work on
 * memory alone.
 */
#include "engine/files/File.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/text/Utf.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
void Fail(std::string_view what, const std::string& path, const std::string& why) {
  LogError(std::string(what) + " '" + path + "': " + why);
}

// Truncates or appends depending on `append`. Binary mode keeps line endings exactly as given,
// which WriteAllLines relies on for its CR LF.
bool WriteBytes(const std::string& path, const char* data, std::size_t size, bool append) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!out) {
    Fail("Cannot open for writing", path, std::error_code(errno, std::generic_category()).message());
    return false;
  }
  out.write(data, static_cast<std::streamsize>(size));
  // Buffered data may fail only when it reaches the disk. Flushing here brings that failure into
  // the check below; the stream's destructor would not report it.
  out.flush();
  if (!out) {
    Fail("Cannot write", path, std::error_code(errno, std::generic_category()).message());
    return false;
  }
  return true;
}
}  // namespace

bool File::Exists(std::string_view path) {
  std::error_code ec;
  return fs::is_regular_file(Paths::Resolve(path), ec);
}

std::optional<std::vector<uint8_t>> File::ReadAllBytes(std::string_view p) {
  std::string path = Paths::Resolve(p);
  std::error_code ec;
  // Checked before opening because some platforms let a folder be opened as a stream.
  if (!fs::is_regular_file(path, ec)) {
    Fail("Could not find file", path, "no such file");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail("Cannot open", path, std::error_code(errno, std::generic_category()).message());
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which must be caught before the cast to size_t below would turn it
  // into a huge allocation.
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) {
    Fail("Cannot read", path, "unknown size");
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // The file may have become shorter since its size was taken, so the count read is compared with
  // the size expected.
  if (in.gcount() != size) {
    Fail("Cannot read", path, "short read");
    return std::nullopt;
  }
  return bytes;
}

std::string File::DecodeText(std::span<const uint8_t> b) {
  // The mark is three bytes, so a file holding nothing else decodes to an empty string.
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    return std::string(reinterpret_cast<const char*>(b.data()) + 3, b.size() - 3);
  // The order of the two mark bytes gives the byte order: FF FE 41 00 and FE FF 00 41 both decode
  // to "A".
  if (b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    bool little = b[0] == 0xFF;
    std::u16string units;
    units.reserve((b.size() - 2) / 2);
    // Starts after the mark and takes whole pairs; an odd last byte is ignored.
    for (std::size_t i = 2; i + 1 < b.size(); i += 2)
      units.push_back(static_cast<char16_t>(little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1])));
    return Utf16ToUtf8(units);
  }
  // Without a mark the bytes are taken as they are, with no check that they form valid UTF-8.
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

std::vector<std::string> File::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair so that it does not end a second, empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Keeps a last line that has no ending. "a\n\nb" gives "a", "" and "b", while "a\n" gives just
  // "a" and empty text gives no lines.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::optional<std::string> File::ReadAllText(std::string_view path) {
  auto bytes = ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  return DecodeText(*bytes);
}

std::optional<std::vector<std::string>> File::ReadAllLines(std::string_view path) {
  auto text = ReadAllText(path);
  if (!text) return std::nullopt;
  return SplitLines(*text);
}

bool File::WriteAllBytes(std::string_view path, std::span<const uint8_t> bytes) {
  return WriteBytes(Paths::Resolve(path), reinterpret_cast<const char*>(bytes.data()), bytes.size(), false);
}

bool File::WriteAllText(std::string_view path, std::string_view text) {
  return WriteBytes(Paths::Resolve(path), text.data(), text.size(), false);
}

bool File::WriteAllLines(std::string_view path, const std::vector<std::string>& lines) {
  // The text is built first and written in one call. An empty list produces an empty file.
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  return WriteAllText(path, text);
}

bool File::AppendAllText(std::string_view path, std::string_view text) {
  return WriteBytes(Paths::Resolve(path), text.data(), text.size(), true);
}

bool File::Delete(std::string_view p) {
  std::string path = Paths::Resolve(p);
  std::error_code ec;
  // fs::remove would also delete an empty folder, so folders are turned away first.
  if (fs::is_directory(path, ec)) {
    Fail("Cannot delete", path, "it is a folder");
    return false;
  }
  fs::remove(path, ec);
  if (ec) {
    Fail("Cannot delete", path, ec.message());
    return false;
  }
  return true;
}

bool File::Move(std::string_view from, std::string_view to) {
  std::string a = Paths::Resolve(from), b = Paths::Resolve(to);
  std::error_code ec;
  if (!fs::is_regular_file(a, ec)) {
    Fail("Could not find file", a, "no such file");
    return false;
  }
  fs::rename(a, b, ec);
  // Any rename error leads to the copy, whose own error is the one reported.
  if (ec) {
    // Across file systems: copy, then remove the source.
    std::error_code ec2;
    // Overwriting matches the rename above, which replaces an existing destination file.
    fs::copy_file(a, b, fs::copy_options::overwrite_existing, ec2);
    if (ec2) {
      Fail("Cannot move", a, ec2.message());
      return false;
    }
    fs::remove(a, ec2);
  }
  return true;
}

bool File::Copy(std::string_view from, std::string_view to, bool overwrite) {
  std::string a = Paths::Resolve(from), b = Paths::Resolve(to);
  std::error_code ec;
  if (!fs::is_regular_file(a, ec)) {
    Fail("Could not find file", a, "no such file");
    return false;
  }
  if (!overwrite && fs::exists(b, ec)) {
    Fail("Cannot copy to", b, "the file exists");
    return false;
  }
  // Overwriting can be requested unconditionally because an unwanted existing destination was
  // turned away above.
  fs::copy_file(a, b, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    Fail("Cannot copy", a, ec.message());
    return false;
  }
  return true;
}

int64_t File::Length(std::string_view p) {
  std::error_code ec;
  auto size = fs::file_size(Paths::Resolve(p), ec);
  // The error code must be tested first: on failure file_size returns the largest unsigned value,
  // not a size.
  return ec ? -1 : static_cast<int64_t>(size);
}

}  // namespace engine
