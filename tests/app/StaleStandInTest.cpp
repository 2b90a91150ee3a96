// Every pending stand-in names what it waits for on its first comment line:
//   // Pending <subsystem> (<Class>[, <Class>...]): <what>
// where <subsystem> is a folder of src. A mark is stale once every class it names is defined in
// src/<subsystem>; a mark that names no class ("// Pending <subsystem>: <what>") once that
// subsystem has a library of its own (src/<subsystem>/CMakeLists.txt). A stale stand-in must go:
// the subsystem that serves it installs the real service instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct MarkProblem {
  std::string file;
  int line = 0;
  std::string why;
};

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".inl";
}

std::string Trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t`");
  const auto last = s.find_last_not_of(" \t`");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier at `at` (empty when there is none); `at` moves past it.
std::string Identifier(const std::string& text, std::size_t& at) {
  const std::size_t from = at;
  if (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at])))
    while (at < text.size() && IsWordChar(text[at])) ++at;
  return text.substr(from, at - from);
}

void SkipBlanks(const std::string& text, std::size_t& at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
}

// The classes and structs defined (not merely declared) in the sources below `folder`:
// "class Name {", "struct Name final : Base {", ...
std::set<std::string> DefinedClasses(const fs::path& folder) {
  std::set<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string_view keyword : {"class", "struct"}) {
      for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        const std::size_t end = at + keyword.size();
        if ((at > 0 && IsWordChar(text[at - 1])) || end >= text.size() || !std::isspace(static_cast<unsigned char>(text[end])))
          continue;
        std::size_t p = end;
        SkipBlanks(text, p);
        const std::string name = Identifier(text, p);
        SkipBlanks(text, p);
        if (text.compare(p, 5, "final") == 0 && (p + 5 >= text.size() || !IsWordChar(text[p + 5]))) {
          p += 5;
          SkipBlanks(text, p);
        }
        if (!name.empty() && p < text.size() && (text[p] == '{' || text[p] == ':')) names.insert(name);
      }
    }
  }
  return names;
}

// Reads every mark in the sources below `src` and returns those that are stale or not in the form.
class MarkCheck {
  static constexpr const char* kNotInTheForm =
      "not in the form \"// Pending <subsystem> (<Class>[, <Class>...]): <what>\" with <subsystem> a folder of src";

 public:
  explicit MarkCheck(fs::path src) : src_(std::move(src)) {}

  std::vector<MarkProblem> Run() {
    std::vector<MarkProblem> problems;
    for (const auto& entry : fs::recursive_directory_iterator(src_)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      ++sources_;
      std::ifstream in(entry.path());
      std::vector<std::string> lines;
      for (std::string text; std::getline(in, text);) lines.push_back(text);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("// Pending ") || lines[i].starts_with("// Pending stand-ins")) continue;
        if (std::string why = Check(lines, i); !why.empty())
          problems.push_back({entry.path().string(), static_cast<int>(i + 1), std::move(why)});
      }
    }
    return problems;
  }
  int sources() const { return sources_; }

 private:
  // Empty when the mark at lines[first] is in the form and still waits for something.
  std::string Check(const std::vector<std::string>& lines, std::size_t first) {
    // A class list may go on over the comment lines that follow.
    std::string head = lines[first];
    for (std::size_t next = first + 1; head.find('(') != std::string::npos && head.find(')') == std::string::npos &&
                                    next < lines.size() && lines[next].starts_with("//");
         ++next)
      head += " " + lines[next].substr(2);
    // "// Pending <subsystem>", then " (<Class>, ...)" or nothing, then ": <what>".
    std::size_t at = std::string_view("// Pending ").size();
    const std::size_t from = at;
    while (at < head.size() && (std::islower(static_cast<unsigned char>(head[at])) ||
                                std::isdigit(static_cast<unsigned char>(head[at])) || head[at] == '_'))
      ++at;
    const std::string subsystem = head.substr(from, at - from);
    std::string list;
    bool named = false;
    if (head.compare(at, 2, " (") == 0) {
      const std::size_t close = head.find(')', at);
      if (close == std::string::npos) return kNotInTheForm;
      list = head.substr(at + 2, close - at - 2);
      named = true;
      at = close + 1;
    }
    // What it waits for follows the colon on this line or the next.
    if (subsystem.empty() || at >= head.size() || head[at] != ':' || (at + 1 < head.size() && head[at + 1] != ' '))
      return kNotInTheForm;
    if (!fs::is_directory(src_ / subsystem)) return "'" + subsystem + "' is no folder of src";
    if (!named) {
      if (fs::exists(src_ / subsystem / "CMakeLists.txt"))
        return "the stand-in waits for '" + subsystem + "', whose library exists now, and names no class it waits "
               "for: install the real service and delete the stand-in, or name the classes it still waits for";
      return {};
    }
    std::vector<std::string> classes;
    for (std::size_t p = 0; p <= list.size();) {
      std::size_t comma = list.find(',', p);
      if (comma == std::string::npos) comma = list.size();
      classes.push_back(Trimmed(list.substr(p, comma - p)));
      p = comma + 1;
    }
    for (const std::string& c : classes) {
      std::size_t p = 0;
      if (Identifier(c, p).empty() || p != c.size()) return "'" + c + "' in the class list is no class name";
    }
    const std::set<std::string>& defined = Defined(subsystem);
    for (const std::string& c : classes)
      if (!defined.contains(c)) return {};
    return "every class the stand-in waits for (" + list + ") is defined in src/" + subsystem +
           " now: install the real service and delete the stand-in";
  }

  const std::set<std::string>& Defined(const std::string& subsystem) {
    auto it = defined_.find(subsystem);
    if (it == defined_.end()) it = defined_.emplace(subsystem, DefinedClasses(src_ / subsystem)).first;
    return it->second;
  }

  fs::path src_;
  int sources_ = 0;
  std::map<std::string, std::set<std::string>> defined_;
};

TEST(StaleStandInTest, EveryPendingStandInIsInTheFormAndStillWaits) {
  MarkCheck check(fs::path(MM_SOURCE_DIR) / "src");
  const std::vector<MarkProblem> problems = check.Run();
  // Every stand-in may be gone; the walk itself must have found the sources.
  EXPECT_GT(check.sources(), 100) << "the sources below src were not found";
  for (const MarkProblem& p : problems) ADD_FAILURE() << p.file << ":" << p.line << ": " << p.why;
}

// A small tree of its own: the library "ui" defines UIPanel and UITable; "hud" has no library.
class StaleStandInTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("mm_stale_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "ui" / "layout");
    fs::create_directories(root / "hud");
    fs::create_directories(root / "roles");
    std::ofstream(root / "ui" / "CMakeLists.txt") << "mm_library(ui DIRS ui)\n";
    std::ofstream(root / "ui" / "UIPanel.h") << "#pragma once\nclass UILabel;\nclass UIPanel final : public Base {\n};\n";
    std::ofstream(root / "ui" / "layout" / "UITable.cpp") << "struct UITable {\n  int rows;\n};\n";
  }
  void TearDown() override { fs::remove_all(root); }

  // The problems the check finds in a RolesPending.h holding `marks`.
  std::vector<MarkProblem> Check(const std::string& marks) {
    std::ofstream(root / "roles" / "RolesPending.h", std::ios::trunc)
        << "#pragma once\n\n// Pending stand-ins of the roles.\n\n" << marks << "class IThing {};\n";
    return MarkCheck(root).Run();
  }

  fs::path root;
};

TEST_F(StaleStandInTreeTest, AMarkIsStaleOnceEveryClassItNamesIsDefined) {
  struct Case {
    const char* mark;
    bool stale;
  } cases[] = {
      {"// Pending ui (UIPanel): the panel a role opens.\n", true},
      {"// Pending ui (`UIPanel`, `UITable`): a panel and its table layout (defined below a subfolder).\n", true},
      {"// Pending ui (UIMissing): a class the library does not define yet.\n", false},
      {"// Pending ui (UIPanel, UIMissing): one of the two is still missing.\n", false},
      {"// Pending ui (UILabel): only declared, not defined.\n", false},
      {"// Pending ui (UIPanel,\n// UITable): the list goes on over the next comment line.\n", true},
      {"// Pending ui: a short mark of a library that exists.\n", true},
      {"// Pending hud: a short mark of a subsystem with no library.\n", false},
      {"// Pending hud (HeadName): a long mark of a subsystem with no library.\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    const std::vector<MarkProblem> problems = Check(c.mark);
    ASSERT_EQ(problems.size(), c.stale ? 1u : 0u) << (problems.empty() ? "" : problems[0].why);
    if (c.stale) {
      EXPECT_EQ(problems[0].line, 5);
      EXPECT_NE(problems[0].why.find("delete the stand-in"), std::string::npos) << problems[0].why;
    }
  }
}

TEST_F(StaleStandInTreeTest, AMarkOutOfTheFormIsReported) {
  struct Case {
    const char* mark;
    const char* why;
  } cases[] = {
      {"// Pending role skills (RoleObject.OnSkillHit): two words.\n", "not in the form"},
      {"// Pending ui (RoleObject.OnSkillHit): a member, not a class.\n", "is no class name"},
      {"// Pending ui (UIPanel) the colon is missing.\n", "not in the form"},
      {"// Pending widgets: no such folder.\n", "is no folder of src"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    const std::vector<MarkProblem> problems = Check(c.mark);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].why.find(c.why), std::string::npos) << problems[0].why;
  }
}

}  // namespace
