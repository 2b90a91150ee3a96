/*
 * Reads a text script of timed input events and Java object messages. Parse cuts the text into
 * lines and gives each to ParseLine, which takes the frame and the verb with NextWord and then
 * checks the fields of that verb. A bad line costs only itself: it is logged, counted and skipped.
 * LoadFile reads a whole file and passes it to Parse. QueueInto hands the input events to an
 * InputFeed, while the object messages stay in their own list for the caller to fetch.
 */
#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr int kMaxScreenSide = 16384;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Splits off the next whitespace-separated word.
std::string_view NextWord(std::string_view& rest) {
  // Leaves the blank after the word in `rest`, which the text verbs rely on: "text  hi" gives
  // "text" and leaves "  hi". At the end of the line the word is empty.
  size_t b = 0;
  while (b < rest.size() && IsSpace(rest[b])) ++b;
  size_t e = b;
  while (e < rest.size() && !IsSpace(rest[e])) ++e;
  std::string_view word = rest.substr(b, e - b);
  rest.remove_prefix(e);
  return word;
}

template <class T>
bool ParseNumber(std::string_view word, T& out) {
  if (word.empty()) return false;
  // std::from_chars accepts a minus sign but no plus sign, so the plus is dropped first.
  if (word.front() == '+') word.remove_prefix(1);
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  // The whole word must be used up, so "12px" fails instead of giving 12.
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  // std::from_chars also reads "inf" and "nan", which are no use as positions or scroll amounts.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

bool ParseInt(std::string_view word, int64_t lo, int64_t hi, int& out) {
  // Parsed as 64 bits and tested against the range before the cast, so a value too big for int is
  // refused, not wrapped.
  int64_t v = 0;
  if (!ParseNumber(word, v) || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length; 0 marks a byte that cannot start a character, such as a
    // stray continuation byte.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point for each length, which refuses overlong forms: C0 AF decodes to 0x2F,
    // below the 0x80 that two bytes require. The test also refuses surrogates and values past the
    // end of Unicode.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// A backslash before anything other than an escape letter stays as written.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char e = s[i + 1];
      // A 0 means no escape, so "\q" keeps both characters. An escaped backslash is consumed as a
      // pair, so the letter after it is not read as an escape.
      char c = e == 'b' ? '\b' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '\\' ? '\\' : 0;
      if (c) {
        out += c;
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool ParseDownUp(std::string_view word, bool& down) {
  // The comma expression sets `down` and returns true in one statement; the failing returns below
  // use the same form to set `why` and give false.
  if (word == "down") return down = true, true;
  if (word == "up") return down = false, true;
  return false;
}

// "<object> <method> <text>": the text is the rest of the line after one blank, and may be empty.
bool ParseObjectMessage(std::string_view rest, ScriptedObjectMessage& out, std::string& why) {
  out.objectName = std::string(NextWord(rest));
  out.method = std::string(NextWord(rest));
  if (out.objectName.empty() || out.method.empty()) return why = "java takes an object, a method and a text", false;
  if (!rest.empty() && !IsSpace(rest[0])) return why = "java needs a blank before the text", false;
  // Drops just the one separating blank; further blanks belong to the text.
  out.text = Unescape(rest.empty() ? rest : rest.substr(1));
  if (!ValidUtf8(out.objectName) || !ValidUtf8(out.method) || !ValidUtf8(out.text))
    return why = "java message is not valid UTF-8", false;
  return true;
}

// Parses one line: an input event, or a Java object message (`isMessage`); on failure `why`
// says what is wrong.
bool ParseLine(std::string_view line, ScriptedInputEvent& out, ScriptedObjectMessage& message, bool& isMessage,
               std::string& why) {
  std::string_view rest = line;
  std::string_view at = NextWord(rest);
  // Negative frames are refused, as -1 would mean "next sample" to the feed.
  if (at.size() < 2 || at[0] != '@' || !ParseNumber(at.substr(1), out.frame) || out.frame < 0)
    return why = "expected @<frame> with a frame number of 0 or more", false;

  std::string_view verb = NextWord(rest);
  isMessage = verb == "java";
  if (isMessage) {
    // The message keeps its own copy of the frame, because `out` is not stored for a java line.
    message.frame = out.frame;
    return ParseObjectMessage(rest, message, why);
  }
  InputEvent& e = out.event;
  e = InputEvent();
  if (verb == "text") {
    // The text is the rest of the line after one separating blank; more blanks belong to it.
    if (rest.empty() || !IsSpace(rest[0])) return why = "text needs a blank and the text", false;
    e = InputEvent::Text(Unescape(rest.substr(1)));
    // Checked after unescaping, so the test covers the exact bytes that will be delivered.
    if (!ValidUtf8(e.text)) return why = "text is not valid UTF-8", false;
    return true;
  }

  // One more than the widest verb needs, so a touch with five fields still gets the exact "takes 4
  // fields, got 5" from `expect`; a sixth field ends in the general message.
  std::string_view words[5];
  size_t count = 0;
  for (std::string_view w = NextWord(rest); !w.empty(); w = NextWord(rest)) {
    if (count == std::size(words)) return why = "too many fields", false;
    words[count++] = w;
  }
  auto expect = [&](size_t n) {
    if (count == n) return true;
    why = std::string(verb) + " takes " + std::to_string(n) + " fields, got " + std::to_string(count);
    return false;
  };

  if (verb == "touch") {
    if (!expect(4)) return false;
    int id = 0;
    float x = 0, y = 0;
    if (!ParseInt(words[0], 0, std::numeric_limits<int>::max(), id)) return why = "bad finger id", false;
    TouchPhase phase;
    if (words[1] == "began") phase = TouchPhase::Began;
    else if (words[1] == "moved") phase = TouchPhase::Moved;
    else if (words[1] == "ended") phase = TouchPhase::Ended;
    else if (words[1] == "canceled") phase = TouchPhase::Canceled;
    else return why = "touch phase must be began, moved, ended or canceled", false;
    if (!ParseNumber(words[2], x) || !ParseNumber(words[3], y)) return why = "bad touch position", false;
    e = InputEvent::Touch(id, phase, x, y);
  } else if (verb == "key") {
    if (!expect(2)) return false;
    int code = 0;
    bool down = false;
    // Starts at 1 because InputState treats code 0 as no key.
    if (!ParseInt(words[0], 1, kKeyCodeCount - 1, code))
      return why = "key code must be a number from 1 to " + std::to_string(kKeyCodeCount - 1), false;
    if (!ParseDownUp(words[1], down)) return why = "key state must be down or up", false;
    e = InputEvent::Key(static_cast<KeyCode>(code), down);
  } else if (verb == "mouse") {
    if (!expect(2)) return false;
    int button = 0;
    bool down = false;
    if (!ParseInt(words[0], 0, kMouseButtonCount - 1, button))
      return why = "mouse button must be 0 to " + std::to_string(kMouseButtonCount - 1), false;
    if (!ParseDownUp(words[1], down)) return why = "mouse state must be down or up", false;
    e = InputEvent::Mouse(button, down);
  } else if (verb == "mousepos") {
    if (!expect(2)) return false;
    float x = 0, y = 0;
    if (!ParseNumber(words[0], x) || !ParseNumber(words[1], y)) return why = "bad mouse position", false;
    e = InputEvent::MousePos(x, y);
  } else if (verb == "scroll") {
    if (!expect(1)) return false;
    float dy = 0;
    if (!ParseNumber(words[0], dy)) return why = "bad scroll amount", false;
    e = InputEvent::Scroll(dy);
  } else if (verb == "screen") {
    if (!expect(2)) return false;
    int w = 0, h = 0;
    // A side of 0 is refused here, as InputState would ignore such a screen event anyway.
    if (!ParseInt(words[0], 1, kMaxScreenSide, w) || !ParseInt(words[1], 1, kMaxScreenSide, h))
      return why = "screen size must be 1 to " + std::to_string(kMaxScreenSide) + " pixels a side", false;
    e = InputEvent::Screen(w, h);
  } else {
    return why = "unknown event \"" + std::string(verb) + "\"", false;
  }
  return true;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, std::string_view sourceName) {
  InputScript script;
  int lineNumber = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Removes the line and its newline; the last line may lack one, and then everything left is
    // taken.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // file.
    ++lineNumber;
    // Accepts files with CRLF line ends; otherwise the '\r' would stick to the last field or the
    // text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    size_t first = 0;
    while (first < line.size() && IsSpace(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;

    // Fresh for each line, so nothing of an earlier or half-parsed line can leak into this one.
    ScriptedInputEvent event;
    ScriptedObjectMessage message;
    bool isMessage = false;
    std::string why;
    if (ParseLine(line.substr(first), event, message, isMessage, why)) {
      if (isMessage) script.objectMessages_.push_back(std::move(message));
      else script.events_.push_back(std::move(event));
    } else {
      ++script.badLines_;
      LogError(std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + why + "; line skipped");
    }
  }
  return script;
}

std::optional<InputScript> InputScript::LoadFile(const std::filesystem::path& path) {
  // Scripts are hand-written or recorded sessions; this bound only stops a wrong file.
  constexpr std::uintmax_t kMaxBytes = 64u * 1024u * 1024u;
  // With an error code file_size reports failure without throwing. `ec` must be looked at first,
  // since the size means nothing after an error.
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxBytes) {
    LogError("Input script " + path.string() + (ec ? ": " + ec.message() : std::string(": too large")));
    return std::nullopt;
  }
  // Binary mode keeps the number of bytes read equal to file_size; newline translation could make
  // the read fall short and fail.
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
    LogError("Input script " + path.string() + ": cannot be read");
    return std::nullopt;
  }
  return Parse(text, path.string());
}

void InputScript::QueueInto(InputFeed& feed) const {
  // Pushes copies, so the script stays whole and can be queued again.
  for (const auto& e : events_) feed.Push(e.event, e.frame);
}

}  // namespace engine
