#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Services of classes the resource manager uses that are not built yet. Each real class
// installs itself with the setter when it lands; tests install fakes. A setter given null puts
// the stand-in back.

// GrayFix.GetFileFolderPath: the patch folder ("versiondata/<version>") holding the newest
// patched copy of a file usable with a resource version, or "" when no patch holds it. The
// stand-in knows no patches.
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

// SceneManager.CloseLoading, called when a change-scene preload ends.
class ISceneLoading {
 public:
  virtual ~ISceneLoading() = default;
  virtual void CloseLoading() {}
};

// HeadNameManager.InitRes: the head-display textures and font loaded again after a patch run.
// The stand-in has no head displays to load.
class IHeadDisplayResources {
 public:
  virtual ~IHeadDisplayResources() = default;
  virtual void InitRes() {}
};

class ResourceSeams {
 public:
  static IFixFolders& FixFolders();
  static IPanelTable& PanelTable();
  static ICurrentLanguage& Language();
  static ISceneLoading& SceneLoading();
  static IHeadDisplayResources& HeadDisplay();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetFixFolders(IFixFolders* s);
  static void SetPanelTable(IPanelTable* s);
  static void SetLanguage(ICurrentLanguage* s);
  static void SetSceneLoading(ISceneLoading* s);
  static void SetHeadDisplay(IHeadDisplayResources* s);
  static void ResetAll();
};
