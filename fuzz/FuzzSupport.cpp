/*
 * Prepares the process for fuzz targets: module types are registered before the first engine is
 * built, the log is silenced, and inputs that need a real file go through one folder.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <fstream>

#include "app/FirstScene.h"
#include "engine/core/Module.h"
#include "engine/log/Log.h"

namespace fuzz {

namespace {
engine::EngineConfig Config() {
  // The static's initialiser runs once per process, so later sessions skip registration.
  static const bool registered = [] {
    engine::RegisterModules({&ClientModule()});
    return true;
  }();
  (void)registered;
  return {};
}
}  // namespace

Session::Session() : engine_(Config()) {
  engine::SetLogSink([](engine::LogType, std::string_view, std::string_view) {});
}

Session::~Session() = default;

std::filesystem::path TempDir() {
  static const std::filesystem::path dir = [] {
    // The process id keeps parallel fuzzing processes out of each other's files.
    auto d = std::filesystem::temp_directory_path() / ("mm_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::filesystem::path WriteTemp(std::string_view name, std::string_view bytes) {
  std::filesystem::path p = TempDir() / std::string(name);
  // A repeated name replaces the earlier file; the stream's destructor flushes it before the
  // caller continues.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string PackageDir() { return MM_PACKAGE_DIR; }

}  // namespace fuzz
