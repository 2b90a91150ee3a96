// Bundles whose zip headers lie about an entry's size: refused or cut short with a clear error,
// never an allocation of the declared size.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "support/PeakMemory.h"

using namespace engine;
using test_support::PeakMemory;

namespace {

constexpr std::size_t kMiB = 1u << 20;

// Writes the value lowest byte first, the order zip headers use: 3001 (0x0BB9) becomes B9 0B 00
// 00. The caller must leave four bytes from `at`.
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Sets the uncompressed size of `entry` in its local header and in the central directory.
void DeclareSize(std::vector<uint8_t>& zip, const std::string& entry, uint32_t size) {
  int patched = 0;
  // The fixed part of a central directory record is 46 bytes, so this bound keeps both name
  // comparisons inside the buffer.
  for (std::size_t i = 0; i + 46 + entry.size() <= zip.size(); ++i) {
    // In a local header the name starts at byte 30 and the uncompressed size is at byte 22; in the
    // central record below they are at 46 and 24.
    if (std::memcmp(&zip[i], "PK\x03\x04", 4) == 0 && std::memcmp(&zip[i + 30], entry.data(), entry.size()) == 0)
      Put32(zip, i + 22, size), ++patched;
    if (std::memcmp(&zip[i], "PK\x01\x02", 4) == 0 && std::memcmp(&zip[i + 46], entry.data(), entry.size()) == 0)
      Put32(zip, i + 24, size), ++patched;
  }
  // One local and one central record must match. With fewer, the lie would not be fully planted
  // and the test would prove nothing.
  ASSERT_EQ(patched, 2) << entry;
}

std::vector<uint8_t> Build(const std::string& content) {
  std::string error;
  std::vector<uint8_t> zip = BundleWriter("hostile.bytes").AddAsset("big.txt", content).Build(error);
  EXPECT_FALSE(zip.empty()) << error;
  return zip;
}

std::string Noise(std::size_t n) {
  // The fixed seed gives the same bytes on each run, and random bytes hardly compress.
  std::mt19937 rng(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

}  // namespace

TEST(HostileBundleTest, AnEntryDeclaringMoreThanItsBytesCanHoldIsRefusedBeforeReading) {
  std::vector<uint8_t> zip = Build("hello");
  DeclareSize(zip, "assets/big.txt", 500u * 1000u * 1000u);
  Engine e;
  // Measuring starts after the zip is built, so the peak covers loading and both refused reads.
  PeakMemory::Start();
  Bundle* b = Bundle::LoadFromMemory(zip);
  ASSERT_NE(b, nullptr);
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(b->ReadEntry("assets/big.txt", out, error));
  EXPECT_NE(error.find("cannot hold the 500000000 it declares"), std::string::npos) << error;
  ResetLogCounts();
  EXPECT_EQ(b->LoadAsset("big.txt"), nullptr);
  EXPECT_EQ(GetLogCounts().errors, 1);
  // Allocating the declared 500,000,000 bytes would far exceed this limit.
  EXPECT_LT(PeakMemory::Peak(), 8 * kMiB);
}

TEST(HostileBundleTest, AnEntryThatEndsEarlyIsReportedWithWhatItHeld) {
  // `declared` replaces the true size: 9000 for 5000 bytes, and 3001 for 3000, a single byte too
  // many.
  struct Case {
    const char* what;
    std::string content;
    uint32_t declared;
  };
  // Plausible for the compressed size, yet more than the data holds.
  const Case cases[] = {{"deflated", std::string(5000, 'a'), 9000}, {"noise", Noise(3000), 3001}};
  for (const Case& c : cases) {
    std::vector<uint8_t> zip = Build(c.content);
    DeclareSize(zip, "assets/big.txt", c.declared);
    Engine e;
    Bundle* b = Bundle::LoadFromMemory(zip);
    ASSERT_NE(b, nullptr) << c.what;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(b->ReadEntry("assets/big.txt", out, error)) << c.what;
    // The bytes decoded before the shortfall must not be handed to the caller.
    EXPECT_TRUE(out.empty()) << c.what;
    EXPECT_NE(error.find("corrupt entry 'assets/big.txt': "), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find("No error"), std::string::npos) << c.what << ": " << error;
    std::cout << c.what << ": " << error << "\n";
  }
}

TEST(HostileBundleTest, WholeEntriesOfAnySizeStillRead) {
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{200001}}) {
    // Mixes incompressible and repetitive data: 200001 gives 100000 bytes of noise and 100001 of
    // 'z'. Size 0 gives an empty entry, which must read as a success.
    std::string content = Noise(n / 2) + std::string(n - n / 2, 'z');
    Engine e;
    Bundle* b = Bundle::LoadFromMemory(Build(content));
    ASSERT_NE(b, nullptr);
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(b->ReadEntry("assets/big.txt", out, error)) << n << ": " << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), content) << n;
  }
}
