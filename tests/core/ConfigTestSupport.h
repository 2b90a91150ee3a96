#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigBase.h"
#include "core/CorePorts.h"

namespace coretest {

// A row whose LoadText runs a probe; the readers are public here so probes can call them.
class ProbeTab : public TabBase {
 public:
  using TabBase::ReadBool;
  using TabBase::ReadByte;
  using TabBase::ReadFloat;
  using TabBase::ReadFloatList;
  using TabBase::ReadInt;
  using TabBase::ReadIntList;
  using TabBase::ReadList;
  using TabBase::ReadListList;
  using TabBase::ReadLong;
  using TabBase::ReadShort;
  using TabBase::ReadString;
  using TabBase::ReadStringList;
  using TabBase::ReadStringList_multiLanguage;

  std::function<void(ProbeTab&)> probe;
  std::string name;  // "Name" column, read by the default probe
  void LoadText() override {
    if (probe) probe(*this);
    else name = ReadString("Name");
  }
};

class ProbeConfig : public ConfigBase {
 public:
  std::function<void(ProbeTab&)> probe;
  std::shared_ptr<ProbeTab> GetTab(int32_t id) const { return GetRow<ProbeTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    auto row = std::make_shared<ProbeTab>();
    row->probe = probe;
    row->LoadFromText(line, titles);
    return row;
  }
};

// Table texts by resource path, with a record of what was fetched and released.
class FakeTextSource : public IResourceTextSource {
 public:
  std::map<std::string, std::string, std::less<>> texts;
  std::vector<std::string> loads, releases;

  std::optional<std::string> LoadNow(std::string_view path) override {
    loads.emplace_back(path);
    auto it = texts.find(path);
    if (it == texts.end()) return std::nullopt;
    return it->second;
  }
  void Release(std::string_view path) override { releases.emplace_back(path); }
};

// A fake text source installed into the current engine for the scope; the port ends with the
// engine, so the scope must not outlive it.
struct SeamScope {
  FakeTextSource source;
  SeamScope() { CorePorts::SetTextSource(&source); }
};

}  // namespace coretest
