// Writes the binary seeds that only the tests' builders can make (walk maps, a tiny font, a
// bundle, images, a precompiled chunk) into <out>/<target>/. scripts/fuzz_seeds.sh runs it.
#include <lua.hpp>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/font/TinyFont.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

namespace fs = std::filesystem;

namespace {

// Root of all seeds, set by main before the first Write, which reads it.
fs::path g_out;

// Puts `prefix` ahead of `bytes`, because some targets take control bytes off the front of their
// input before the file proper. Missing folders are created, and a seed of the same name is
// replaced.
void Write(const std::string& target, const std::string& name, const std::string& prefix,
           const std::vector<uint8_t>& bytes) {
  fs::create_directories(g_out / target);
  std::ofstream out(g_out / target / name, std::ios::binary);
  out << prefix;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Walls() {
  walkgen::WalkMapWriter w(20, 10);
  w.AddRect(0, 0, 20, 10);
  w.LinkNeighbours();
  w.FillCells();
  w.wayPoints = {engine::Vector2(2, 2), engine::Vector2(18, 8)};
  // Links and pair lengths name way points by their index in wayPoints, so 0 is (2, 2) and 1 is
  // (18, 8); reordering the points changes what both mean.
  w.wayLinks = {{0, 1}};
  w.SetPairLength(0, 1, 170);
  w.SetLayerBitmap(2, 11);
  w.AddBoxArea(1, 0, 4, 4, 6, 6);
  w.AddBoxArea(2, 9, 10, 2, 12, 8);
  w.areas.push_back({4, 1, {4, 5}});
  w.AddLine(engine::Vector2(15, 0), engine::Vector2(15, 3));
  return w.Bytes();
}

// Two rectangles that meet along x = 32, both added before LinkNeighbours so that it sees the
// shared border.
std::vector<uint8_t> Open() {
  walkgen::WalkMapWriter w(64, 64);
  w.AddRect(0, 0, 32, 64);
  w.AddRect(32, 0, 64, 64, 1);
  w.LinkNeighbours();
  w.FillCells();
  return w.Bytes();
}

// Output callback for stb, which may hand over one image in several pieces; it therefore appends
// and never replaces.
void Collect(void* ctx, void* data, int size) {
  auto* o = static_cast<std::vector<uint8_t>*>(ctx);
  o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Encodes a w x h RGBA test pattern; a kind other than 'p', 'j' or 't' gives an empty vector.
// Pixel bytes wrap at 256, so byte 7 is 259 - 256 = 3.
std::vector<uint8_t> Image(char kind, int w, int h) {
  std::vector<uint8_t> px(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37);
  std::vector<uint8_t> out;
  if (kind == 'p') stbi_write_png_to_func(&Collect, &out, w, h, 4, px.data(), w * 4);
  if (kind == 'j') stbi_write_jpg_to_func(&Collect, &out, w, h, 4, px.data(), 70);
  if (kind == 't') stbi_write_tga_to_func(&Collect, &out, w, h, 4, px.data());
  return out;
}

// Compiles `code` without running it: luaL_loadstring leaves the function on top of the stack,
// where lua_dump picks it up. The writer returns 0 to let the dump go on.
std::vector<uint8_t> Dump(const char* code) {
  lua_State* L = luaL_newstate();
  std::vector<uint8_t> out;
  luaL_loadstring(L, code);
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t n, void* ud) {
        auto* o = static_cast<std::vector<uint8_t>*>(ud);
        o->insert(o->end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return 0;
      },
      &out);
  lua_close(L);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  const std::string q(4, '\x20');  // four query points in the middle of a map
  // The walk_map target takes eight bytes, two per point, and halves each, so q is needed twice:
  // 0x20 is 32, which makes every point (16, 16).
  Write("walk_map", "walls.bytes", q + q, Walls());
  Write("walk_map", "open.bytes", q + q, Open());
  // A 4 x 2 PvP grid after a query point and a 100 x 50 map.
  Write("pvp_area", "grid.bytes", std::string("\x40\x30\x64\x32", 4),
        {4, 0, 0, 0, 2, 0, 0, 0, 11, 12, 21, 22, 31, 32, 41, 42});

  const std::vector<uint8_t> font = font_test::TinyFont(
      1000, U'A', {{{0, 0}, {0, 700}, {500, 700}, {500, 0}}, {{100, 0}, {300, 700}, {500, 0}}}).Bytes();
  Write("font", "tiny.ttf", "\x10\x01", font);
  Write("asset_loaders", "tiny.ttf", "\x0f", font);
  // 'A' spans +-16000 units at 16 units per em; 'B' is a line no pixel wide.
  const std::vector<uint8_t> hostile =
      font_test::TinyFont(16, U'A', {{{-16000, -16000}, {-16000, 16000}, {16000, 16000}, {16000, -16000}},
                                     {{5, 0}, {5, 10}, {5, 5}}}).Bytes();
  // The explicit length 2 keeps the zero byte; a plain literal would end at it and the prefix
  // would be one byte short.
  Write("font", "huge-and-blank-glyphs.ttf", std::string("\x10\x00", 2), hostile);
  // 'A' is 3319 x 3647 units at 16 units per em: under the largest font texture at size 16, but
  // over two hundred ems a side.
  const std::vector<uint8_t> outOfProportion =
      font_test::TinyFont(16, U'A', {{{0, 0}, {0, 3647}, {3319, 3647}, {3319, 0}}}).Bytes();
  Write("font", "glyph-3319x3647-at-size-16.ttf", std::string("\x10\x00", 2), outOfProportion);

  for (char kind : {'p', 'j', 't'}) {
    std::vector<uint8_t> img = Image(kind, 5, 3);
    const std::string ext = kind == 'p' ? ".png" : kind == 'j' ? ".jpg" : ".tga";
    Write("image", "small" + ext, "", img);
    Write("asset_loaders", "small" + ext, std::string(1, kind == 'p' ? '\x0c' : kind == 'j' ? '\x0d' : '\x0e'), img);
  }
  std::vector<uint8_t> png = Image('p', 2, 2);
  Write("http", "image.txt", "\x03",
        [&] {
          // The length is taken from the encoded image, so header and body agree whatever size the
          // encoder produces.
          std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                             std::to_string(png.size()) + "\r\n\r\n";
          std::vector<uint8_t> v(head.begin(), head.end());
          v.insert(v.end(), png.begin(), png.end());
          return v;
        }());

  std::string error;
  Write("bundle", "two-assets.bytes", "",
        engine::BundleWriter("seed.bytes").AddAsset("ui/a.txt", "hello").AddAsset("ui/b.png", png).Build(error));
  Write("lua_chunk", "precompiled.bytes", "", Dump("local t = {1, 2, 'x'} return #t"));
  // The same with a string constant's length raised past the chunk's end.
  std::vector<uint8_t> damaged = Dump("local t = { name = 'abcdefgh' } return t.name .. 'ijklmnopqrst'");
  // Starts at 1 so that damaged[i - 1] exists, and stops where eight characters no longer fit. The
  // byte before the text belongs to its stored length; only the first match is changed.
  for (std::size_t i = 1; i + 8 <= damaged.size(); ++i)
    if (std::string(damaged.begin() + static_cast<long>(i), damaged.begin() + static_cast<long>(i) + 8) == "abcdefgh") {
      damaged[i - 1] = 0x7F;
      break;
    }
  Write("lua_chunk", "damaged-constant.bytes", "", damaged);
  return 0;
}
