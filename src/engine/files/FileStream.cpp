/*
 * Wraps a C FILE handle that the object owns from constructor to Close or destructor. A failed
 * open is logged and leaves file_ null; later calls then report failure or zero, so callers can
 * test isOpen once.
 */
#include "engine/files/FileStream.h"

#include <cerrno>
#include <cstring>

#include "engine/files/Paths.h"
#include "engine/log/Log.h"

namespace engine {

FileStream::FileStream(std::string_view path, FileMode mode) : path_(Paths::Resolve(path)) {
  const char* how = "rb";
  switch (mode) {
    // "r+b" needs an existing file and keeps its contents, while "w+b" creates or empties it.
    case FileMode::Open: how = "r+b"; break;
    case FileMode::Create: how = "w+b"; break;
    case FileMode::Append: how = "ab"; break;
    case FileMode::OpenOrCreate: how = "a+b"; break;
  }
  file_ = std::fopen(path_.c_str(), how);
  // An existing read-only file still opens for reading.
  if (!file_ && mode == FileMode::Open) file_ = std::fopen(path_.c_str(), "rb");
  if (!file_) LogError("Cannot open '" + path_ + "': " + std::strerror(errno));
}

FileStream::~FileStream() { Close(); }

void FileStream::Close() {
  if (file_) std::fclose(file_);
  // Clearing the handle lets Close run again, as the destructor does after an explicit call.
  file_ = nullptr;
}

bool FileStream::Write(std::span<const uint8_t> bytes) {
  if (!file_) return false;
  // The flush also meets C's rule that a write must be flushed or repositioned before a read
  // follows.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
    LogError("Cannot write '" + path_ + "': " + std::strerror(errno));
    return false;
  }
  return true;
}

std::size_t FileStream::Read(std::span<uint8_t> out) {
  if (!file_ || out.empty()) return 0;
  return std::fread(out.data(), 1, out.size(), file_);
}

bool FileStream::Seek(int64_t offset) {
  return file_ && offset >= 0 && std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

int64_t FileStream::Position() const { return file_ ? std::ftell(file_) : -1; }

int64_t FileStream::Length() const {
  if (!file_) return -1;
  long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  long end = std::ftell(file_);
  // Measuring moves the shared file position, so it is put back.
  std::fseek(file_, here, SEEK_SET);
  return end;
}

}  // namespace engine
