#include "core/ConfigBase.h"

#include <algorithm>
#include <iterator>

#include "engine/text/Utf.h"

std::vector<std::string_view> ConfigBase::CutLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find("\r\n", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return lines;
}

namespace {
// The non-empty lines of a table text one at a time, cut as CutLines cuts them.
class LineCutter {
 public:
  explicit LineCutter(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    while (start_ != std::string_view::npos) {
      const std::size_t end = text_.find("\r\n", start_);
      line = text_.substr(start_, end == std::string_view::npos ? std::string_view::npos : end - start_);
      start_ = end == std::string_view::npos ? std::string_view::npos : end + 2;
      if (!line.empty()) return true;
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t start_ = 0;
};
}  // namespace

void ConfigBase::LoadConfig(std::string_view text) {
  allTabs.clear();
  // Lines are taken as the parse reaches them: no list of every line is built.
  LineCutter lines(text);
  std::string_view line;
  if (!lines.Next(line)) return;

  TitleMap.Clear();
  TitleMap.Reserve(config_text::CountPieces(line, "\t"));
  int32_t column = 0;
  config_text::ForEachPiece(line, "\t", [&](std::string_view title) {
    if (!title.empty()) TitleMap.Add(title, column);
    ++column;
  });

  for (std::size_t i = 1; lines.Next(line); ++i) {
    std::shared_ptr<TabBase> row;
    try {
      row = LoadTab(line, TitleMap);
    } catch (const ConfigTableError& e) {
      // The rows read so far stay; their cells point into a text that is about to go.
      DropRowCells();
      throw ConfigTableError("line " + std::to_string(i + 1) + ": " + e.what());
    }
    if (!row) continue;
    // The row's cells go as soon as its columns are read, so no view outlives the text.
    row->DeleteTitle();
    // Tables list their IDs ascending as a rule: then the row goes in at the end, no search.
    const int32_t id = row->Id;
    if (allTabs.empty() || std::prev(allTabs.end())->first < id)
      allTabs.emplace_hint(allTabs.end(), id, std::move(row));
    else
      allTabs[id] = std::move(row);
  }
  // Every row dropped its cells when it was read; only the titles are left.
  TitleMap.Clear();
}

void ConfigBase::DeleteTitle() {
  TitleMap.Clear();
  DropRowCells();
}

void ConfigBase::DropRowCells() {
  for (auto& [id, row] : allTabs)
    if (row) row->DeleteTitle();
}

void ConfigBase::AddTab(std::shared_ptr<TabBase> tab) {
  if (!tab) return;
  allTabs.try_emplace(tab->Id, std::move(tab));
}

void ConfigBase::RemoveTab(int32_t id) { allTabs.erase(id); }

int32_t ConfigBase::GetMaxTabId() const {
  if (allTabs.empty()) return 0;
  return std::max<int32_t>(0, allTabs.rbegin()->first);
}

std::string ConfigBase::TitlesToString() const {
  std::string out;
  for (const auto& [title, index] : TitleMap.entries()) {
    out += title;
    out += '\t';
  }
  return out;
}

int32_t ConfigBase::GetStringHash(std::string_view text) {
  uint32_t h = 0;
  engine::ForEachUtf16Unit(text, [&h](char16_t unit) { h = h * 31u + static_cast<uint32_t>(unit); });
  return static_cast<int32_t>(h);
}
