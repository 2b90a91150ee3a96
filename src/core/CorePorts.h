#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Ports of the core runtime: small interfaces the core owns and the modules above it implement
// (the resource manager, the UI framework, the start-up chain). Each engine holds one slot per
// port; a module installs its implementation with the setter, tests install fakes, null puts the
// default back. The defaults behave as if the implementing module were not in the run.

// ResourceManager.LoadNow of a text asset, and its release after use.
class IResourceTextSource {
 public:
  virtual ~IResourceTextSource() = default;
  // The text of the asset at the resource path, or nothing when it does not load.
  virtual std::optional<std::string> LoadNow(std::string_view path) = 0;
  virtual void Release(std::string_view path) { (void)path; }
  // Whether LoadNow reads the path from the package's read-only folder, not a downloaded one.
  virtual bool FromPackage(std::string_view path) {
    (void)path;
    return false;
  }
};

// ResourceManager.GetFolderAllFiles: every indexed resource path that starts with the folder, in
// the index's order.
class IResourceFolderList {
 public:
  virtual ~IResourceFolderList() = default;
  virtual std::vector<std::string> GetFolderAllFiles(std::string_view folder) {
    (void)folder;
    return {};
  }
};

// GameEnter.Instance with its AppVersion and FixVersion; the stand-in has no start-up object.
class IGameVersions {
 public:
  virtual ~IGameVersions() = default;
  virtual bool HasGameEnter() { return false; }
  virtual std::string AppVersion() { return {}; }
  virtual std::string FixVersion() { return {}; }
  // The local configuration's "precompiledScripts": the package's own script folders may hold
  // precompiled chunks.
  virtual bool PackageAllowsPrecompiledScripts() { return false; }
  // The patch run's reached version, in memory (the stored "FixVersion" is the caller's).
  virtual void SetFixVersion(const std::string& version) { (void)version; }
};

// ResourceManager.PreLoadInPakckage (no callback) and ResourceManager.PreLoadRes.
class IResourcePreload {
 public:
  virtual ~IResourcePreload() = default;
  virtual void PreLoadInPakckage() {}
  virtual void PreLoadRes() {}
};

// UITools.GetString: localised text by key (a key without a text comes back unchanged).
class ILocalizedText {
 public:
  virtual ~ILocalizedText() = default;
  virtual std::string GetString(std::string_view key) { return std::string(key); }
};

// LanguageManager.LoadLanguage: reload of the current language's table.
class ILanguageReload {
 public:
  virtual ~ILanguageReload() = default;
  virtual void LoadLanguage() {}
};

// GrayFix.OnCallAllFix: the reload after the last patch, served by the patch run. The default
// re-reads what the configuration loader owns (ConfigLoader ReInit then Init).
class IPatchReload {
 public:
  virtual ~IPatchReload() = default;
  virtual void OnCallAllFix();
};

// Port: the connection's traffic counters (messages and bytes sent and received) that the
// developer overlay shows; the server connection implements it. Without one: all zero.
class ITrafficCounters {
 public:
  virtual ~ITrafficCounters() = default;
  virtual long SentCount() { return 0; }
  virtual long SentTotal() { return 0; }
  virtual long ReceivedCount() { return 0; }
  virtual long ReceivedTotal() { return 0; }
};

// The phone's display notch, as the full-screen inset reads it: whether the screen has one and the
// status bar's height in pixels. The platform module installs the Android bridge; without it the
// screen has no notch.
class INotchScreen {
 public:
  virtual ~INotchScreen() = default;
  virtual bool isNotchScreen() { return false; }
  virtual int GetStatusBarHeight() { return 0; }
};

// The screen width the settings recorded at start-up (SystemSetting.MaxWidth, the UI design width
// in pixels) and the UIAnchor.FullPhoneScreenOffset it sets. The presentation installs it; the
// default answers the engine's screen width.
class IScreenInset {
 public:
  virtual ~IScreenInset() = default;
  // The stand-in answers the engine's screen width.
  virtual int MaxWidth();
  virtual float FullPhoneScreenOffset() { return offset_; }
  virtual void SetFullPhoneScreenOffset(float offset) { offset_ = offset; }

 private:
  float offset_ = 0;
};

class CorePorts {
 public:
  static IScreenInset& ScreenInset();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetScreenInset(IScreenInset* s);
  static IResourceTextSource& TextSource();
  static IResourceFolderList& FolderList();
  static IGameVersions& GameVersions();
  static IResourcePreload& ResourcePreload();
  static ILocalizedText& LocalizedText();
  static ILanguageReload& LanguageReload();
  static IPatchReload& PatchReload();
  static ITrafficCounters& Traffic();
  static INotchScreen& NotchScreen();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetTextSource(IResourceTextSource* s);
  static void SetTraffic(ITrafficCounters* s);
  static void SetFolderList(IResourceFolderList* s);
  static void SetGameVersions(IGameVersions* s);
  static void SetResourcePreload(IResourcePreload* s);
  static void SetLocalizedText(ILocalizedText* s);
  static void SetLanguageReload(ILanguageReload* s);
  static void SetPatchReload(IPatchReload* s);
  static void SetNotchScreen(INotchScreen* s);
};
