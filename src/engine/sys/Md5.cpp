/*
 * Turns bytes, text or a file's contents into a hex MD5 string through OpenSSL's EVP interface.
 * Each digest gets its own context from Begin, is fed, and ends in Finish, so calls share no
 * state. In-memory input goes in with one update, while files are fed block by block. A failed
 * step is logged and gives an empty string, which cannot be mistaken for a digest.
 */
#include "engine/sys/Md5.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct CtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_MD_CTX, CtxFree>;

CtxPtr Begin() {
  CtxPtr ctx(EVP_MD_CTX_new());
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1) return ctx;
  LogError("Md5: cannot set up the digest");
  return nullptr;
}

std::string Finish(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &size) != 1) {
    LogError("Md5: cannot finish the digest");
    return {};
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // High nibble first, so byte 0x3A becomes "3a".
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0F]);
  }
  return text;
}

std::string Digest(const void* data, std::size_t size) {
  CtxPtr ctx = Begin();
  if (!ctx) return {};
  if (EVP_DigestUpdate(ctx.get(), data, size) != 1) {
    LogError("Md5: cannot digest the bytes");
    return {};
  }
  return Finish(ctx.get());
}

}  // namespace

std::string Md5::OfBytes(std::span<const std::uint8_t> bytes) { return Digest(bytes.data(), bytes.size()); }

std::string Md5::OfBytes(std::span<const std::byte> bytes) { return Digest(bytes.data(), bytes.size()); }

std::string Md5::OfBytes(std::string_view text) { return Digest(text.data(), text.size()); }

std::string Md5::OfFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Checked first because some platforms let a directory be opened as a stream. With the
  // error_code overload a failed check does not throw, and the open below deals with the path.
  if (std::filesystem::is_directory(path, ec)) {
    LogError("Md5: not a file: " + path.string());
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogError("Md5: cannot open file " + path.string());
    return {};
  }
  CtxPtr ctx = Begin();
  if (!ctx) return {};
  std::vector<char> block(64 * 1024);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    std::streamsize got = in.gcount();
    // The last read usually comes up short and fails the stream, yet the bytes it did get must
    // still be digested.
    if (got > 0 && EVP_DigestUpdate(ctx.get(), block.data(), static_cast<std::size_t>(got)) != 1) {
      LogError("Md5: cannot digest file " + path.string());
      return {};
    }
  }
  // The loop ends the same way at end of file and on a read error; without this test a partial
  // digest could be returned.
  if (in.bad()) {
    LogError("Md5: read error in file " + path.string());
    return {};
  }
  return Finish(ctx.get());
}

}  // namespace engine
