#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

// Form fields for a POST: URL-encoded while it holds only text fields, multipart once binary
// data is added.
class WebForm {
  MM_SHARED(WebForm)
 public:
  WebForm() = default;

  void AddField(const std::string& name, const std::string& value);
  void AddField(const std::string& name, int value) { AddField(name, std::to_string(value)); }
  void AddBinaryData(const std::string& fieldName, std::vector<uint8_t> contents, const std::string& fileName = "",
                     const std::string& mimeType = "");

  bool multipart() const { return !files_.empty(); }
  // The request headers ("Content-Type: ...") and the body.
  std::vector<std::string> headers() const;
  std::vector<uint8_t> data() const;

  static std::string UrlEncode(const std::string& s);

 private:
  struct Field {
    std::string name, value;
  };
  struct File {
    std::string name, fileName, mimeType;
    std::vector<uint8_t> contents;
  };
  std::vector<Field> fields_;
  std::vector<File> files_;
  std::string boundary_;
};

}  // namespace engine
