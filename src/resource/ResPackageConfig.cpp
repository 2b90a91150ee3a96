/*
 * Reads the tab-separated package list into rows keyed by their number. LoadConfig takes the
 * titles from the first line and hands each later non-empty line to LoadTab, which parses it and
 * files it in both the map and the row order.
 */
#include "resource/ResPackageConfig.h"

#include <charconv>

namespace {

// Empty pieces are kept so that cells stay aligned with their titles: "a", two tabs and "b" give
// three pieces. The views point into `text` and are valid only as long as it is.
std::vector<std::string_view> Split(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, end - start));
    start = end + sep.size();
  }
}

// from_chars accepts neither leading spaces nor a plus sign, so both are trimmed: " +7 " gives 7.
// Empty, partly numeric ("12x") and overflowing cells give 0.
int ToInt(std::string_view cell) {
  while (!cell.empty() && (cell.front() == ' ' || cell.front() == '+')) cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
  int v = 0;
  auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
  return ec == std::errc() && end == cell.data() + cell.size() ? v : 0;
}

}  // namespace

void ResPackageTab::LoadFromText(std::string_view line, const std::vector<std::string>& titles) {
  std::vector<std::string_view> cells = Split(line, "\t");
  for (std::size_t i = 0; i < titles.size() && i < cells.size(); ++i) {
    const std::string& t = titles[i];
    std::string_view c = cells[i];
    if (t == "ID") Id = ToInt(c);
    else if (t == "LoadPoint") LoadPoint = ToInt(c);
    else if (t == "Priority") Priority = ToInt(c);
    else if (t == "ForceUpdate") ForceUpdate = ToInt(c);
    else if (t == "Version") Version = ToInt(c);
    else if (t == "Size") Size = ToInt(c);
    else if (t == "Md5") Md5 = std::string(c);
    else if (t == "Paths") Paths = std::string(c);
  }
}

std::shared_ptr<ResPackageConfig> ResPackageConfig::Create() {
  auto config = std::make_shared<ResPackageConfig>();
  Instance = config;
  return config;
}

const ResPackageTab* ResPackageConfig::GetTab(int id) const {
  auto it = allTabs.find(id);
  return it == allTabs.end() ? nullptr : &it->second;
}

void ResPackageConfig::LoadConfig(std::string_view text) {
  std::vector<std::string_view> lines = Split(text, "\r\n");
  if (lines.empty()) return;
  std::vector<std::string> titles;
  for (std::string_view t : Split(lines[0], "\t")) titles.emplace_back(t);
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) LoadTab(lines[i], titles);
}

void ResPackageConfig::LoadTab(std::string_view line, const std::vector<std::string>& titles) {
  ResPackageTab tab;
  tab.LoadFromText(line, titles);
  auto [it, added] = allTabs.insert_or_assign(tab.Id, std::move(tab));
  // Rows numbered 3, 1, 3 give the order 3, 1, with the last row's values under 3.
  if (added) order.push_back(it->first);
}
