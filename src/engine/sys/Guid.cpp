#include "engine/sys/Guid.h"

#include <array>
#include <mutex>
#include <random>

namespace engine {
namespace {

std::mutex g_mutex;

std::mt19937_64& Generator() {
  static std::mt19937_64 gen = [] {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    return std::mt19937_64(seq);
  }();
  return gen;
}

}  // namespace

std::string Guid::NewGuid() {
  std::array<std::uint8_t, 16> bytes{};
  {
    std::lock_guard lock(g_mutex);
    auto& gen = Generator();
    for (int half = 0; half < 2; ++half) {
      std::uint64_t word = gen();
      for (int i = 0; i < 8; ++i) bytes[half * 8 + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

void Guid::SetSeed(std::uint64_t seed) {
  std::lock_guard lock(g_mutex);
  Generator().seed(seed);
}

}  // namespace engine
