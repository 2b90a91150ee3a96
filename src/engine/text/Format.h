#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One argument of a composite format.
class FormatArg {
 public:
  using Value = std::variant<std::string, std::int64_t, std::uint64_t, double, float, bool>;

  FormatArg(std::string_view s) : value_(std::string(s)) {}
  FormatArg(const char* s) : value_(std::string(s ? s : "")) {}
  FormatArg(std::string s) : value_(std::move(s)) {}
  FormatArg(char c) : value_(std::string(1, c)) {}
  FormatArg(bool b) : value_(b) {}
  FormatArg(float f) : value_(f) {}
  FormatArg(double d) : value_(d) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T v) {
    if constexpr (std::is_signed_v<T>) {
      value_ = static_cast<std::int64_t>(v);
    } else {
      value_ = static_cast<std::uint64_t>(v);
    }
  }

  const Value& value() const { return value_; }

  // The argument's text for a format item's format part (empty for the default).
  // Strings and booleans ("True"/"False") ignore the format.
  std::string ToText(std::string_view format) const;

 private:
  Value value_;
};

// Composite formatting as the runtime's String.Format: items "{index[,alignment][:format]}"
// with "{{" and "}}" for literal braces; a positive alignment pads on the left, a
// negative one on the right, counting UTF-16 units.
//
// Where the runtime throws, this reports an error through the log instead:
//  - a malformed format string (an unmatched brace, a bad index or alignment)
//    gives the format string back unchanged;
//  - an item whose index has no argument is left in the text as written, and the
//    rest of the text is formatted.
std::string FormatWith(std::string_view format, std::span<const FormatArg> args);

// A format string that FormatStrict cannot use.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// As FormatWith, but fails where the runtime throws: a malformed format string or an item whose
// index has no argument throws FormatError with the text FormatWith would log, and nothing is
// logged. For callers whose failures belong to their own caller.
std::string FormatStrict(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatWith(format, std::span<const FormatArg>(list.data(), list.size()));
}

}  // namespace engine
