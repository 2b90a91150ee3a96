/*
 * Loads the tab-separated resource index and finds its rows by number or by path without
 * extension. The column positions are worked out once from the title line, then each row reads its
 * own cells; a malformed cell throws, and the loader adds the line number. Bundle names are kept
 * once in the index's list while rows hold only a position in it. A row turns that position back
 * into a name through the current ResourceConfig::Instance, so it depends on that being the index
 * it was read into.
 */
#include "resource/ResourceConfig.h"

#include "core/ConfigBase.h"
#include "core/StringHashKeys.h"
#include "core/TabBase.h"
#include "engine/core/Reflect.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceModule.h"
#include "resource/ResourcePath.h"

const std::vector<std::string> ResourceTab::AudioLastName = {".ogg", ".mp3", ".wav"};

namespace {

// Reuses `out` so that the loader does not allocate a vector for each row. The views point into
// `line`.
void CutCells(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return;
    start = tab + 1;
  }
}

// A missing column and a row that is too short both read as an empty cell.
std::string_view CellAt(const std::vector<std::string_view>& cells, int column) {
  return column >= 0 && static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                                        : std::string_view();
}

int32_t IntCell(const std::vector<std::string_view>& cells, int column, const char* name) {
  std::string_view cell = CellAt(cells, column);
  int32_t v = 0;
  if (!engine::TryParseInt32(cell, v))
    throw ConfigTableError(std::string(name) + " \"" + std::string(cell) + "\" is not an integer");
  return v;
}

bool InRange(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

}  // namespace

// A title that is not found gives -1, and Read then leaves that field at its default. If a title
// occurs twice, the first one counts.
ResourceTab::Columns ResourceTab::Columns::Of(const std::vector<std::string_view>& titles) {
  Columns c;
  auto find = [&](std::string_view name) {
    for (std::size_t i = 0; i < titles.size(); ++i)
      if (titles[i] == name) return static_cast<int>(i);
    return -1;
  };
  c.id = find("ID");
  c.inPackage = find("InPackage");
  c.path = find("Path");
  c.bundle = find("AssetBundlePath");
  c.packageId = find("PackageId");
  c.memSize = find("MemSize");
  return c;
}

// A negative index means the row names no bundle; that, a missing index object and a position
// beyond the list all give an empty name.
std::string ResourceTab::AssetBundlePath() const {
  const ResourceConfig* index = ResourceConfig::Instance.get();
  if (AssetBundleIndex < 0 || !index || static_cast<std::size_t>(AssetBundleIndex) >= index->AssetBundlePath.size())
    return {};
  return index->AssetBundlePath[static_cast<std::size_t>(AssetBundleIndex)];
}

bool ResourceTab::IsAudioRes(std::string_view path) { return !path.empty() && resource_path::IsAudioPath(path); }

void ResourceTab::LoadFromText(std::string_view line, const std::vector<std::string>& titles) {
  std::vector<std::string_view> views(titles.begin(), titles.end());
  std::vector<std::string_view> cells;
  CutCells(line, cells);
  ResourceConfig* owner = ResourceConfig::Instance.get();
  ResourceConfig scratch;
  Read(cells, Columns::Of(views), owner ? *owner : scratch);
}

void ResourceTab::Read(const std::vector<std::string_view>& cells, const Columns& columns, ResourceConfig& owner) {
  // Id must be read first, because the ranges tested for the Path column depend on it.
  if (columns.id >= 0) Id = IntCell(cells, columns.id, "ID");
  if (columns.inPackage >= 0) {
    std::string_view cell = CellAt(cells, columns.inPackage);
    // Only "0" and "false" in any letter case mean no; other text, an empty cell included, means
    // yes.
    InPackage = !(cell == "0" || engine::ToLowerInvariant(cell) == "false");
  }
  if (columns.path >= 0) {
    std::string_view cell = CellAt(cells, columns.path);
    if (!resource_path::IsResourcePath(cell))
      throw ConfigTableError("Path \"" + std::string(cell) + "\" has no extension");
    // Only rows in this number range keep the path text; the others keep just its hash, which is
    // enough for a lookup.
    if (InRange(Id, 11000000, 11999999)) Path = std::string(cell);
    if (InRange(Id, 8000000, 8999999)) IsAudio = resource_path::IsAudioPath(cell);
    if (InRange(Id, 3000000, 3999999)) IsAudio = true;
    // Hashed as written: a row is found only when its Path cell is lower case.
    PathHash = ConfigBase::GetStringHash(resource_path::WithoutExtension(cell));
  }
  if (columns.bundle >= 0) AssetBundleIndex = owner.GetABPathIndex(CellAt(cells, columns.bundle), InPackage);
  if (columns.packageId >= 0) PackageId = IntCell(cells, columns.packageId, "PackageId");
  if (columns.memSize >= 0) {
    std::string_view cell = CellAt(cells, columns.memSize);
    if (!engine::TryParseFloat(cell, MemSize))
      throw ConfigTableError("MemSize \"" + std::string(cell) + "\" is not a number");
  }
}

std::shared_ptr<ResourceConfig> ResourceConfig::New() {
  auto index = std::make_shared<ResourceConfig>();
  Instance = index;
  return index;
}

void ResourceConfig::LoadConfig(std::string_view text) {
  // The dictionary serves only to find repeated bundle names during a load. The guard object
  // empties it on every way out, including a throw from a bad row.
  AssetBundlePathDic.clear();
  struct ClearDic {
    ResourceConfig* self;
    ~ClearDic() { self->AssetBundlePathDic.clear(); }
  } clearAtEnd{this};

  std::vector<std::string_view> lines = ConfigBase::CutLines(text);
  if (lines.empty()) return;
  std::vector<std::string_view> cells;
  CutCells(lines[0], cells);
  const ResourceTab::Columns columns = ResourceTab::Columns::Of(cells);
  // Rows are found by their path: an index without the column can place none of them.
  if (columns.path < 0 && lines.size() > 1) throw ConfigTableError("Config/Resource.txt has no \"Path\" column");
  StringHashKeys keys("Config/Resource.txt");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    CutCells(lines[i], cells);
    auto row = std::make_shared<ResourceTab>();
    try {
      row->Read(cells, columns, *this);
    } catch (const ConfigTableError& e) {
      throw ConfigTableError("Config/Resource.txt line " + std::to_string(i + 1) + ": " + e.what());
    }
    // The same stem that Read hashed, so the key stored here and the row's PathHash belong
    // together.
    const std::string_view stem = resource_path::WithoutExtension(CellAt(cells, columns.path));
    keys.Key(stem);
    allTabsPath.Put(stem, row->PathHash, row);
    // Must come before the assignment below, which makes the number known: a number that occurs
    // again is not listed twice.
    if (!row->Path.empty() && !allTabs.count(row->Id)) pathRowOrder.push_back(row->Id);
    // A later row with the same number replaces the earlier one here, while allTabsPath holds its
    // own shared pointer to each row it was given.
    allTabs[row->Id] = std::move(row);
  }
}

std::shared_ptr<ResourceTab> ResourceConfig::GetTab(int32_t id) const {
  auto it = allTabs.find(id);
  return it == allTabs.end() ? nullptr : it->second;
}

std::shared_ptr<ResourceTab> ResourceConfig::GetTab(std::string_view path) const {
  const std::shared_ptr<ResourceTab>* row = allTabsPath.Find(path);
  return row ? *row : nullptr;
}

const ResourceTab* ResourceConfig::FindTab(std::string_view path) const { return allTabsPath.FindRow(path); }

// Parses a row without adding it to either lookup table, though a bundle name in it can still
// extend AssetBundlePath.
std::shared_ptr<ResourceTab> ResourceConfig::LoadTab(std::string_view line, const std::vector<std::string>& titles) {
  std::vector<std::string_view> views(titles.begin(), titles.end());
  std::vector<std::string_view> cells;
  CutCells(line, cells);
  auto row = std::make_shared<ResourceTab>();
  row->Read(cells, ResourceTab::Columns::Of(views), *this);
  return row;
}

// Gives equal names the same position during a load: "x", "y", "x" in an empty list return 0, 1,
// 0. Positions are stored in rows, so entries must not be removed or reordered.
int32_t ResourceConfig::GetABPathIndex(std::string_view s, bool inpackage) {
  (void)inpackage;
  if (s.empty()) return -1;
  std::string name(s);
  auto it = AssetBundlePathDic.find(name);
  if (it != AssetBundlePathDic.end()) return it->second;
  auto index = static_cast<int32_t>(AssetBundlePath.size());
  AssetBundlePath.push_back(name);
  AssetBundlePathDic.emplace(std::move(name), index);
  return index;
}

// ResourceTab and ResourceConfig as scripts read them.
void ReflectResourceConfig() {
  using engine::Reflect;
  using engine::Variant;
  // Scripts get rows as read-only; Path is an empty Variant for rows that did not keep their path
  // text.
  Reflect<ResourceTab>()
      .Field("Id", &ResourceTab::Id, engine::LuaRead)
      .Prop("Path", [](ResourceTab& t) { return t.Path.empty() ? Variant() : Variant(t.Path); })
      .Field("PathHash", &ResourceTab::PathHash, engine::LuaRead)
      .Field("AssetBundleIndex", &ResourceTab::AssetBundleIndex, engine::LuaRead)
      .Field("InPackage", &ResourceTab::InPackage, engine::LuaRead)
      .Field("IsAudio", &ResourceTab::IsAudio, engine::LuaRead)
      .Field("PackageId", &ResourceTab::PackageId, engine::LuaRead)
      .Field("MemSize", &ResourceTab::MemSize, engine::LuaRead)
      .Prop("AssetBundlePath", &ResourceTab::AssetBundlePath)
      .Static("IsAudioRes", [](const std::string& path) { return ResourceTab::IsAudioRes(path); });
  Reflect<ResourceConfig>()
      .StaticProp("Instance", [] { return ResourceConfig::Instance.value(); })
      .Method("GetTab", [](ResourceConfig& c, const Variant& key) {
        // A numeric key looks up by number; anything else is turned into text and looked up as a
        // path.
        return key.IsNumber() ? c.GetTab(static_cast<int32_t>(key.ToInt64())) : c.GetTab(key.ToString());
      })
      .Method("GetABPathIndex", [](ResourceConfig& c, const std::string& s, bool in) { return c.GetABPathIndex(s, in); });
}
