#pragma once

#include <stdexcept>
#include <string>

namespace lua {

// A Lua error that reached native code: the error's message and the Lua traceback at the raise.
class LuaError : public std::runtime_error {
 public:
  LuaError(const std::string& message, std::string traceback)
      : std::runtime_error(message), traceback_(std::move(traceback)) {}
  std::string message() const { return what(); }
  const std::string& traceback() const { return traceback_; }

 private:
  std::string traceback_;
};

// A handle (function, table, delegate) used after its state was disposed.
class StaleHandle : public std::runtime_error {
 public:
  StaleHandle() : std::runtime_error("the Lua state of this handle has been disposed") {}
};

}  // namespace lua
