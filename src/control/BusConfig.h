/*
 * Gives typed lookup by id over three vehicle tables. Each class plugs one row type into
 * ConfigBase: LoadTab turns a line of text into a row through LoadRow, and GetTab fetches a row
 * back through GetRow. The classes share no state with each other and differ only in row type and
 * file name.
 */
#pragma once

#include <memory>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"
#include "roles/BusTab.h"
#include "walkmap/BusWayClientTab.h"

// The vehicle tables: types ("Config/bus.txt"), seats ("Config/bus_seat.txt") and client-flown
// routes ("Config/bus_way_client.txt"), each by row id. An id without a row gives none.

class BusConfig : public ConfigBase {
  MM_SHARED_DERIVED(BusConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/bus.txt";
  static inline engine::PerEngine<std::shared_ptr<BusConfig>> Instance;

  std::shared_ptr<BusTab> GetTab(int32_t id) const { return GetRow<BusTab>(id); }

 protected:
  // Rows leave here as plain TabBase, so the type built must stay the one GetTab asks for; change
  // both together. The same pairing holds in the two classes below.
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<BusTab>(line, titles);
  }
};

class BusSeatConfig : public ConfigBase {
  MM_SHARED_DERIVED(BusSeatConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/bus_seat.txt";
  static inline engine::PerEngine<std::shared_ptr<BusSeatConfig>> Instance;

  std::shared_ptr<BusSeatTab> GetTab(int32_t id) const { return GetRow<BusSeatTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<BusSeatTab>(line, titles);
  }
};

class BusWayClientConfig : public ConfigBase {
  MM_SHARED_DERIVED(BusWayClientConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/bus_way_client.txt";
  static inline engine::PerEngine<std::shared_ptr<BusWayClientConfig>> Instance;

  std::shared_ptr<BusWayClientTab> GetTab(int32_t id) const { return GetRow<BusWayClientTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<BusWayClientTab>(line, titles);
  }
};
