/*
 * Converts Lua values to packed bytes and back, driven by a format text. Pack, Unpack and Size
 * each make their own FormatReader, pull one item at a time with Next, ask Padding for the gap
 * before it, and then act on the item's option letter. Byte order and alignment belong to the
 * reader and can change between items, so they hold from where they stand in the text onward.
 * Failures found here are thrown as FormatError inside the body given to Guarded. OpenStruct puts
 * the three functions in a table.
 */
#include <cstring>
#include <stdexcept>
#include <string>

#include "lua/Guard.h"
#include "lua/Marshal.h"
#include "lua/NativeModules.h"

// The "struct" module: binary packing of numbers and strings by a format text.
namespace lua::detail {

namespace {

// Raised by the format reader and by the argument checks alike, so both kinds of bad input leave
// through Guarded in the same way.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Order { Little, Big };

// One value option of the format, already resolved: Next fills in default sizes, so callers never
// see a missing number. The isSigned flag matters only to the integer branch of Unpack.
struct Item {
  char op = 0;       // b B h H i I l L f d s c x
  int size = 0;      // bytes; 0 for s (variable) and c0
  bool isSigned = false;
};

// Walks a format text one item at a time; endianness and alignment options are applied on the way.
class FormatReader {
 public:
  // Keeps only a view of the format, so the Lua string behind it must stay on the stack while the
  // reader is in use.
  explicit FormatReader(std::string_view fmt) : fmt_(fmt) {}

  // In this switch `continue` means an option was absorbed and the scan goes on, while `return
  // true` hands out an item. False means the text is used up; an unknown letter throws.
  bool Next(Item& item) {
    while (pos_ < fmt_.size()) {
      char ch = fmt_[pos_++];
      switch (ch) {
        case ' ': continue;
        case '<': order = Order::Little; continue;
        case '>': order = Order::Big; continue;
        case '=': order = Order::Little; continue;  // the native order of the supported machines
        case '!': {
          int n = Number(8);
          // A power of 2 shares no bits with the number below it: 8 & 7 is 0 and passes, 6 & 5 is
          // 4 and is refused. A bare '!' gives 8.
          if (n < 1 || n > 16 || (n & (n - 1)) != 0) throw FormatError("alignment " + std::to_string(n) + " is not a power of 2 up to 16");
          maxAlign = n;
          continue;
        }
        case 'b': case 'B': item = {ch, 1, ch == 'b'}; return true;
        case 'h': case 'H': item = {ch, 2, ch == 'h'}; return true;
        case 'i': case 'I': {
          int n = Number(4);
          // The upper limit of 8 also protects PutInteger, whose buffer holds 8 bytes.
          if (n < 1 || n > 8) throw FormatError("integral size " + std::to_string(n) + " is out of limits [1,8]");
          item = {ch, n, ch == 'i'};
          return true;
        }
        case 'l': case 'L': item = {ch, 8, ch == 'l'}; return true;
        case 'f': item = {ch, 4, true}; return true;
        case 'd': item = {ch, 8, true}; return true;
        case 's': item = {ch, 0, false}; return true;
        case 'c': item = {ch, Number(1), false}; return true;
        case 'x': item = {ch, 1, false}; return true;
        default: throw FormatError(std::string("invalid format option '") + ch + "'");
      }
    }
    return false;
  }

  // Padding before an item of this size at this offset.
  std::size_t Padding(const Item& item, std::size_t offset) const {
    if (item.op == 's' || item.op == 'c' || item.op == 'x' || item.op == 'b' || item.op == 'B') return 0;
    // The alignment is the item's own size, capped by maxAlign. With maxAlign 8, a 4-byte item at
    // offset 5 gets (4 - 1) % 4 = 3 bytes; at offset 8 the outer % turns 4 into 0. A size such as
    // 3 that is no power of 2 gets no padding, and neither does anything while maxAlign is 1.
    std::size_t align = static_cast<std::size_t>(item.size < maxAlign ? item.size : maxAlign);
    if (align <= 1 || (align & (align - 1)) != 0) return 0;
    return (align - offset % align) % align;
  }

  Order order = Order::Little;
  int maxAlign = 1;

 private:
  // Reads the decimal digits at the current position, or returns the fallback and consumes nothing
  // when there are none. The limit is tested after each digit, so n cannot overflow however long
  // the digit run is.
  int Number(int fallback) {
    if (pos_ >= fmt_.size() || fmt_[pos_] < '0' || fmt_[pos_] > '9') return fallback;
    int n = 0;
    while (pos_ < fmt_.size() && fmt_[pos_] >= '0' && fmt_[pos_] <= '9') {
      n = n * 10 + (fmt_[pos_++] - '0');
      if (n > 1 << 20) throw FormatError("size in format is too large");
    }
    return n;
  }
  std::string_view fmt_;
  std::size_t pos_ = 0;
};

// Lays the low `size` bytes out in little-endian order, then mirrors them for big-endian: 0x0102
// in 2 bytes is 02 01, or 01 02 after the swap. Higher bits are dropped silently, so 300 packed as
// 'B' becomes 44.
void PutInteger(std::string& out, uint64_t v, int size, Order order) {
  char bytes[8];
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  if (order == Order::Big)
    for (int i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
  out.append(bytes, static_cast<std::size_t>(size));
}

uint64_t GetInteger(const char* p, int size, Order order) {
  uint64_t v = 0;
  for (int i = 0; i < size; ++i) {
    int k = order == Order::Little ? i : size - 1 - i;
    // The step through unsigned char keeps bytes from 0x80 up from being sign-extended over the
    // bytes already gathered.
    v |= static_cast<uint64_t>(static_cast<unsigned char>(p[k])) << (8 * i);
  }
  return v;
}

// Numbers pass too, and lua_tolstring then turns the stack slot itself into a string. The view
// points into Lua's memory, so it is valid only while that value stays on the stack.
std::string_view ArgString(lua_State* L, int arg, const char* fn) {
  if (lua_type(L, arg) != LUA_TSTRING && lua_type(L, arg) != LUA_TNUMBER)
    throw FormatError(std::string(fn) + ": bad argument #" + std::to_string(arg) + " (string expected, got " + luaL_typename(L, arg) + ")");
  size_t n = 0;
  const char* s = lua_tolstring(L, arg, &n);
  return {s, n};
}

int Pack(lua_State* L) {
  return Guarded(L, [&] {
    Core& c = *CoreOf(L);
    FormatReader fr(ArgString(L, 1, "struct.pack"));
    std::string out;
    int arg = 2;
    Item item;
    while (fr.Next(item)) {
      // The output so far is the offset, so alignment counts from the start of the packed string.
      // The gap is filled with zeros.
      out.append(fr.Padding(item, out.size()), '\0');
      switch (item.op) {
        case 'x': out.push_back('\0'); continue;
        case 'f':
        case 'd': {
          if (lua_type(L, arg) != LUA_TNUMBER) throw FormatError("struct.pack: bad argument #" + std::to_string(arg) + " (number expected)");
          double d = lua_tonumber(L, arg++);
          uint64_t bits;
          if (item.op == 'f') {
            float f = static_cast<float>(d);
            uint32_t b32;
            std::memcpy(&b32, &f, 4);
            // The float's 32 bits are widened only to share PutInteger; item.size is 4, so just
            // those bits are written.
            bits = b32;
          } else {
            std::memcpy(&bits, &d, 8);
          }
          PutInteger(out, bits, item.size, fr.order);
          continue;
        }
        case 's': {
          std::string_view s = ArgString(L, arg++, "struct.pack");
          // Unpack ends an 's' at the first zero byte, so an inner zero would cut the string short
          // and shift every item after it.
          if (s.find('\0') != std::string_view::npos) throw FormatError("struct.pack: string for 's' contains zeros");
          out.append(s);
          out.push_back('\0');
          continue;
        }
        case 'c': {
          std::string_view s = ArgString(L, arg++, "struct.pack");
          // c0 writes the whole string with neither length nor terminator. For a fixed size a
          // longer string is cut to n, and a shorter one is refused, not padded.
          std::size_t n = item.size == 0 ? s.size() : static_cast<std::size_t>(item.size);
          if (s.size() < n) throw FormatError("struct.pack: string too short for 'c" + std::to_string(n) + "'");
          out.append(s.substr(0, n));
          continue;
        }
        default: {
          int64_t v = 0;
          uint64_t u = 0;
          bool high = false;
          if (lua_isnone(L, arg) || !ToInteger64(L, c, arg, v, high, u))
            throw FormatError("struct.pack: bad argument #" + std::to_string(arg) + " (integer expected, got " + luaL_typename(L, arg) + ")");
          ++arg;
          // The cast to unsigned keeps the two's complement bits, so -1 packed as 'h' gives ff ff.
          PutInteger(out, high ? u : static_cast<uint64_t>(v), item.size, fr.order);
        }
      }
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
  });
}

int Unpack(lua_State* L) {
  return Guarded(L, [&] {
    Core& c = *CoreOf(L);
    FormatReader fr(ArgString(L, 1, "struct.unpack"));
    std::string_view data = ArgString(L, 2, "struct.unpack");
    lua_Number init = lua_isnoneornil(L, 3) ? 1 : lua_tonumber(L, 3);
    // Offsets are 1-based, and one past the end is allowed: for 4 bytes of data, 5 is the position
    // returned after reading them all, so a caller can pass it back in.
    if (init < 1 || init > static_cast<lua_Number>(data.size()) + 1) throw FormatError("struct.unpack: offset out of range");
    std::size_t pos = static_cast<std::size_t>(init) - 1;
    int results = 0;
    uint64_t lastInteger = 0;
    auto need = [&](std::size_t n) {
      // Padding can carry pos past the end, so that is tested before the subtraction, which would
      // otherwise wrap. Comparing n with the remainder also avoids pos + n overflowing on a huge
      // c0 length.
      if (pos > data.size() || n > data.size() - pos) throw FormatError("struct.unpack: data string too short");
    };
    Item item;
    while (fr.Next(item)) {
      pos += fr.Padding(item, pos);
      if (!lua_checkstack(L, 4)) throw FormatError("struct.unpack: too many results");
      switch (item.op) {
        // Skips a byte without pushing a value, so `continue` also passes over the result count
        // below.
        case 'x': need(1); ++pos; continue;
        case 'f':
        case 'd': {
          need(static_cast<std::size_t>(item.size));
          uint64_t bits = GetInteger(data.data() + pos, item.size, fr.order);
          double d;
          if (item.op == 'f') {
            uint32_t b32 = static_cast<uint32_t>(bits);
            float f;
            std::memcpy(&f, &b32, 4);
            d = f;
          } else {
            std::memcpy(&d, &bits, 8);
          }
          lua_pushnumber(L, d);
          pos += static_cast<std::size_t>(item.size);
          break;
        }
        case 's': {
          std::size_t end = data.find('\0', pos);
          if (end == std::string_view::npos) throw FormatError("struct.unpack: unfinished string in data");
          lua_pushlstring(L, data.data() + pos, end - pos);
          pos = end + 1;
          break;
        }
        case 'c': {
          // c0 takes its length from the integer unpacked just before it.
          std::size_t n = item.size == 0 ? static_cast<std::size_t>(lastInteger) : static_cast<std::size_t>(item.size);
          need(n);
          lua_pushlstring(L, data.data() + pos, n);
          pos += n;
          break;
        }
        default: {
          need(static_cast<std::size_t>(item.size));
          uint64_t u = GetInteger(data.data() + pos, item.size, fr.order);
          pos += static_cast<std::size_t>(item.size);
          // Copies the sign bit upward: 0xfffe read as 'h' has bit 15 set, gets ones from bit 16
          // on and becomes -2. Size 8 is left out because a shift by 64 is undefined.
          if (item.isSigned && item.size < 8 && (u >> (8 * item.size - 1)) & 1) u |= ~0ull << (8 * item.size);
          // Stored after sign extension, so a negative length turns into a huge one that need()
          // refuses. It stays 0 until an integer is read.
          lastInteger = u;
          if (item.size > 6) {
            // Beyond the exact range of numbers: boxed 64-bit integers.
            if (item.isSigned) PushInt64(L, c, static_cast<int64_t>(u));
            else PushUInt64(L, c, u);
          } else if (item.isSigned) {
            lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(u)));
          } else {
            lua_pushnumber(L, static_cast<lua_Number>(u));
          }
        }
      }
      ++results;
    }
    // The extra last result is the 1-based position of the first unread byte.
    lua_pushnumber(L, static_cast<lua_Number>(pos + 1));
    return results + 1;
  });
}

int Size(lua_State* L) {
  return Guarded(L, [&] {
    FormatReader fr(ArgString(L, 1, "struct.size"));
    std::size_t size = 0;
    Item item;
    while (fr.Next(item)) {
      if (item.op == 's' || (item.op == 'c' && item.size == 0)) throw FormatError("struct.size: options 's' and 'c0' have variable size");
      // "!4bi" gives 1 + 3 + 4 = 8. No padding is added after the last item.
      size += fr.Padding(item, size) + static_cast<std::size_t>(item.size);
    }
    lua_pushnumber(L, static_cast<lua_Number>(size));
    return 1;
  });
}

}  // namespace

// Leaves the new table on the stack as its one result; the null name ends the loop.
int OpenStruct(lua_State* L) {
  const luaL_Reg fns[] = {{"pack", Pack}, {"unpack", Unpack}, {"size", Size}, {nullptr, nullptr}};
  lua_createtable(L, 0, 3);
  for (const luaL_Reg* r = fns; r->name; ++r) {
    lua_pushcfunction(L, r->func);
    lua_setfield(L, -2, r->name);
  }
  return 1;
}

}  // namespace lua::detail
