/*
 * Gives tests of the Lua host an engine, a player and resources held in memory. SetUp installs the
 * fake resources as text source and folder list and supplies a small Main script that counts its
 * runs. StartHost then creates the object with the LuaManager; Eval and True run code in its Lua
 * state, so StartHost must come first.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "core/LuaManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"

namespace coretest {

// Text assets by resource path, standing in for the resource manager; the binding layer's
// support chunk comes from the sample package. Records every load and release.
class FakeResources : public IResourceTextSource, public IResourceFolderList {
 public:
  std::map<std::string, std::string> texts;
  std::vector<std::string> folderFiles;
  std::vector<std::string> loads, releases, folderAsks;

  std::optional<std::string> LoadNow(std::string_view path) override {
    loads.emplace_back(path);
    auto it = texts.find(std::string(path));
    // Entries in texts win, so a test can put its own support chunk in place of the one on disk.
    if (it != texts.end()) return it->second;
    if (path == "ulua/lua/luasupport/BindingSupport.bytes") return ReadSample(path);
    return std::nullopt;
  }
  void Release(std::string_view path) override { releases.emplace_back(path); }
  std::vector<std::string> GetFolderAllFiles(std::string_view folder) override {
    folderAsks.emplace_back(folder);
    return folderFiles;
  }
  int LoadsOf(const std::string& path) const {
    int n = 0;
    for (const auto& p : loads) n += p == path;
    return n;
  }

 private:
  static std::optional<std::string> ReadSample(std::string_view path) {
    std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/" + std::string(path), std::ios::binary);
    // An unreadable sample file looks like an absent resource to the caller.
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// One engine per test, the fake resources installed, a fresh error log; StartHost adds the
// LuaManager the way the start-up does.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    CorePorts::SetTextSource(&res);
    CorePorts::SetFolderList(&res);
    res.texts["ulua/lua/Main.bytes"] = "mainRuns = 0 function Main() mainRuns = mainRuns + 1 end";
    engine::ResetLogCounts();
  }
  void TearDown() override {
    // Runs while the engine and the fake resources still exist. A test that destroys the host
    // object itself must set hostObject to null, or it would be destroyed twice.
    if (hostObject) engine::Object::DestroyImmediate(hostObject);
    LogManager::ResetForTests();
  }

  LuaManager* StartHost() {
    hostObject = engine::GameObject::Create("GameStart");
    host = hostObject->AddComponent<LuaManager>();
    return host;
  }
  engine::Variant Eval(const std::string& code) {
    lua::Results r = host->luaState->DoString(code);
    // Code that returns nothing gives an empty Variant instead of an access past the end.
    return r.empty() ? engine::Variant() : r[0];
  }
  bool True(const std::string& expr) { return Eval("return " + expr).ToBool(); }

  engine::Engine engine;
  engine::Player player{engine};
  FakeResources res;
  engine::GameObject* hostObject = nullptr;
  LuaManager* host = nullptr;
};

}  // namespace coretest
