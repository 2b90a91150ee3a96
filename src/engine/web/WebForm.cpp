/*
 * Builds the content type header and the body of a form POST. Fields and files are collected in
 * separate lists, and the first file turns the form from URL-encoded into multipart. headers and
 * data each derive their output from the current state, so nothing may be added between the two
 * calls, or header and body could disagree.
 */
#include "engine/web/WebForm.h"

#include "engine/core/Reflect.h"
#include "engine/sys/Guid.h"
#include "engine/web/WebTypes.h"

namespace engine {

namespace {
// From the run's GUID stream, so that a seeded run sends the same bytes every time.
std::string NewBoundary() {
  std::string b = "----mmform";
  for (char c : Guid::NewGuid())
    if (c != '-') b.push_back(c);
  return b;
}

// Quotes and line breaks would end a header parameter early.
std::string HeaderParam(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out.push_back(c);
  }
  return out;
}
}  // namespace

// Works byte by byte, so a UTF-8 character becomes several escapes: "a b&é" gives "a+b%26%C3%A9".
// The loop variable is unsigned because a negative char would index outside kHex.
std::string WebForm::UrlEncode(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '*') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

void WebForm::AddField(const std::string& name, const std::string& value) { fields_.push_back({name, value}); }

void WebForm::AddBinaryData(const std::string& fieldName, std::vector<uint8_t> contents, const std::string& fileName,
                            const std::string& mimeType) {
  // Made once and then kept, so that every part and the header name the same boundary.
  if (boundary_.empty()) boundary_ = NewBoundary();
  // A field "icon" without a file name is sent as "icon.dat".
  files_.push_back({fieldName, fileName.empty() ? fieldName + ".dat" : fileName,
                    mimeType.empty() ? "application/octet-stream" : mimeType, std::move(contents)});
}

std::vector<std::string> WebForm::headers() const {
  if (multipart()) return {"Content-Type: multipart/form-data; boundary=" + boundary_};
  return {"Content-Type: application/x-www-form-urlencoded"};
}

std::vector<uint8_t> WebForm::data() const {
  std::string out;
  if (!multipart()) {
    // Fields a = "1 2" and b = "x" give "a=1+2&b=x".
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (i) out += '&';
      out += UrlEncode(fields_[i].name) + "=" + UrlEncode(fields_[i].value);
    }
    return std::vector<uint8_t>(out.begin(), out.end());
  }
  std::vector<uint8_t> body;
  auto put = [&](const std::string& s) { body.insert(body.end(), s.begin(), s.end()); };
  // Text fields come before the files, whatever order they were added in.
  for (const Field& f : fields_) {
    put("--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + HeaderParam(f.name) +
        "\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + f.value + "\r\n");
  }
  for (const File& f : files_) {
    put("--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + HeaderParam(f.name) + "\"; filename=\"" +
        HeaderParam(f.fileName) + "\"\r\nContent-Type: " + HeaderParam(f.mimeType) + "\r\n\r\n");
    body.insert(body.end(), f.contents.begin(), f.contents.end());
    put("\r\n");
  }
  // The two dashes after the boundary mark the end of the whole body, so this line must come last.
  put("--" + boundary_ + "--\r\n");
  return body;
}

// AddField is overloaded, so a lambda picks the string version.
void ReflectWebForm() {
  Reflect<WebForm>()
      .Constructor<>()
      .Method("AddField", [](WebForm& f, const std::string& name, const std::string& value) { f.AddField(name, value); })
      .Method("AddBinaryData",
              [](WebForm& f, const std::string& name, const Bytes& data, const std::string& fileName,
                 const std::string& mimeType) { f.AddBinaryData(name, data, fileName, mimeType); },
              {Variant(""), Variant("")});
}

}  // namespace engine
