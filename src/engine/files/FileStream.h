#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class FileMode { Open, Create, Append, OpenOrCreate };

// A file opened for reading or writing; every Write is flushed, so an interrupted run keeps
// each completed block.
class FileStream {
 public:
  FileStream(std::string_view path, FileMode mode);
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  bool Write(std::span<const uint8_t> bytes);
  // Reads up to out.size() bytes; returns how many were read (0 at the end or on error).
  std::size_t Read(std::span<uint8_t> out);
  bool Seek(int64_t offset);
  int64_t Position() const;
  int64_t Length() const;
  void Close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace engine
