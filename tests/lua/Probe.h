/*
 * Supplies two native types for Lua tests to drive, a shared object and a component, and the
 * function that describes both to the reflection layer. Scripts reach only what is registered,
 * under the registered name, so a new member needs an entry there as well. Results are easy to
 * tell apart, which lets a test see which overload ran and whether a value survived the crossing.
 */
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Reflect.h"

namespace luatest {

// A shared class declared once and used from Lua in the tests.
class Probe {
  MM_SHARED(Probe)
 public:
  enum class Mode { Off = 0, Slow = 1, Fast = 2 };
  Probe() = default;
  explicit Probe(std::string n) : name_(std::move(n)) {}

  int count = 0;
  Mode mode = Mode::Off;
  // One value for the whole process, so what a test writes here is still there for the next one.
  static inline int created = 0;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  // The three describing methods are registered under one name; the prefix tells which the
  // arguments selected. A pair of 2 and 3 gives "pair:5".
  std::string Describe(int n) { return "int:" + std::to_string(n); }
  std::string DescribeText(const std::string& s) { return "string:" + s; }
  std::string DescribePair(int a, int b) { return "pair:" + std::to_string(a + b); }
  // Has two out parameters beside its result. "12ab" gives true, 12 and "ab"; text with no leading
  // number, or one too large for int, makes stoi throw before either is assigned, so both keep
  // their old values.
  bool TryParse(const std::string& text, int& value, std::string& rest) {
    try {
      std::size_t used = 0;
      value = std::stoi(text, &used);
      rest = text.substr(used);
      return true;
    } catch (...) {
      return false;
    }
  }
  double Add(double a, double b) { return a + b; }
  void Fail(const std::string& why) { throw std::runtime_error("probe failed: " + why); }
  engine::Bytes Echo(const engine::Bytes& b) { return b; }
  // Above 2^53 a double can't hold every integer, so adding one shows whether the value crossed as
  // a full 64-bit integer.
  int64_t Next64(int64_t v) { return v + 1; }
  uint64_t NextU64(uint64_t v) { return v + 1; }
  engine::Vector3 Twice(const engine::Vector3& v) { return v * 2.0f; }

  engine::Event<int> fired;
  void Listen(engine::Delegate<void(int)> d) { fired += d; }
  // The delegate arrives by value, so finding the one to remove depends on delegates comparing
  // equal, not on the argument's address.
  void Unlisten(engine::Delegate<void(int)> d) { fired -= d; }
  void Fire(int n) { fired.Invoke(n); }

 private:
  std::string name_ = "probe";
};

// A component with a field and a method, for object identity and destruction.
class Mover : public engine::Behaviour {
  MM_OBJECT(Mover, engine::Behaviour)
 public:
  Mover() = default;
  float speed = 1;
  float Step(float dt) { return speed * dt; }
};

// The flag makes repeat calls return at once, so each fixture may call this without adding the
// Describe overloads a second time.
inline void RegisterProbe() {
  static bool done = false;
  if (done) return;
  done = true;
  using engine::Variant;
  engine::Reflect<Probe>()
      .Constructor<>()
      .Constructor<std::string>()
      .Field("count", &Probe::count)
      .Field("mode", &Probe::mode)
      .Prop("name", &Probe::name, &Probe::set_name)
      .StaticField("created", &Probe::created)
      .Method("Describe", &Probe::Describe)
      .Method("Describe", &Probe::DescribeText)
      .Method("Describe", &Probe::DescribePair)
      .Method("TryParse", &Probe::TryParse)
      .Method("Add", &Probe::Add)
      .Method("Fail", &Probe::Fail)
      .Method("Echo", &Probe::Echo)
      .Method("Next64", &Probe::Next64)
      .Method("NextU64", &Probe::NextU64)
      .Method("Twice", &Probe::Twice)
      .Method("Listen", &Probe::Listen)
      .Method("Unlisten", &Probe::Unlisten)
      .Method("Fire", &Probe::Fire)
      .Method("ListenerCount", [](Probe& p) { return static_cast<int>(p.fired.Count()); })
      .Enum<Probe::Mode>("Mode", {{"Off", Probe::Mode::Off}, {"Slow", Probe::Mode::Slow}, {"Fast", Probe::Mode::Fast}});
  engine::Reflect<Mover>().Field("speed", &Mover::speed).Method("Step", &Mover::Step);
}

}  // namespace luatest
