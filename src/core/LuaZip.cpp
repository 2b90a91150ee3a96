/*
 * XORs bytes of a buffer in place with values mixed from a key table, the byte's position and an
 * addend, stepping by a stride table. The settings are one shared static that Configure replaces
 * whole, so data has to be read back under the settings it was written with.
 */
#include "core/LuaZip.h"

#include "core/CoreModule.h"
#include "engine/core/Reflect.h"

namespace {

LuaZipSettings& Current() {
  static LuaZipSettings s = LuaZipSettings::Placeholder();
  return s;
}

}  // namespace

LuaZipSettings LuaZipSettings::Placeholder() {
  LuaZipSettings s;
  s.stride.fill(1);
  return s;
}

void LuaZip::Configure(const LuaZipSettings& settings) { Current() = settings; }

const LuaZipSettings& LuaZip::Settings() { return Current(); }

std::vector<uint8_t>& LuaZip::Zip(std::vector<uint8_t>& src) {
  const LuaZipSettings& s = Current();
  std::size_t counter = 0;
  for (std::size_t pos = 0; pos < src.size();) {
    const uint32_t k = static_cast<uint32_t>(s.key[pos % 32]);
    // The mix depends on position and settings, not on the data, so a second pass visits the same
    // bytes and cancels the first.
    const uint32_t mix = k ^ (k + static_cast<uint32_t>(pos) + static_cast<uint32_t>(s.addend));
    src[pos] ^= static_cast<uint8_t>(mix & 0xFFu);
    const int32_t step = s.stride[counter % 256];
    // Moving at least one byte guarantees that the loop ends; bytes stepped over stay unchanged.
    pos += step > 0 ? static_cast<std::size_t>(step) : 1;
    ++counter;
  }
  return src;
}

void ReflectLuaZip() {
  struct StaticOnly {};  // no instances: static members only
  engine::Reflect<StaticOnly>(engine::DeclareStaticClass("LuaZip"))
      .Static("Zip",
              [](engine::Bytes src) {
                LuaZip::Zip(src);
                return src;
              })
      .Static("ZipSrc", [](engine::Bytes src) { LuaZip::ZipSrc(src); });
}
