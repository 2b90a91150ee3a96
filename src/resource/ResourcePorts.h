#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Ports of the resource subsystem: small interfaces the resource manager owns and others
// implement (the UI framework's panel table and current language, the patched-file lookup).
// Each engine holds one slot per port; the implementation installs itself with the setter,
// tests install fakes, null puts the default back.

// The patched-file lookup (GrayFix.GetFileFolderPath): the patch folder
// ("versiondata/<version>") holding the newest patched copy of a file usable with a resource
// version, or "" when no patch holds it. The run's patch store answers unless another lookup is
// installed.
class IFixFolders {
 public:
  virtual ~IFixFolders() = default;
  virtual std::string GetFileFolderPath(std::string_view path, std::string_view version) {
    (void)path;
    (void)version;
    return {};
  }
};

// The panel table (UIPanelConfig): a panel's DependentList by panel name, or nothing when the
// table has no such panel. The stand-in has no panels.
class IPanelTable {
 public:
  virtual ~IPanelTable() = default;
  // A new table from the text of "Config/UIPanel.txt" (LoadConfig, then InitNameDic); the table
  // reports its own errors. The stand-in accepts any text.
  virtual void LoadPanelTable(std::string_view text) { (void)text; }
  virtual std::optional<std::vector<std::string>> DependentList(std::string_view panel) {
    (void)panel;
    return std::nullopt;
  }
};

// LanguageManager.CurLanguage. The stand-in answers "Chinese", which uses no language variants.
class ICurrentLanguage {
 public:
  virtual ~ICurrentLanguage() = default;
  virtual std::string CurLanguage() { return "Chinese"; }
};

class ResourcePorts {
 public:
  static IFixFolders& FixFolders();
  static IPanelTable& PanelTable();
  static ICurrentLanguage& Language();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetFixFolders(IFixFolders* s);
  static void SetPanelTable(IPanelTable* s);
  static void SetLanguage(ICurrentLanguage* s);
};
