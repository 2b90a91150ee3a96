#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace toolkit {

class UILabel;

// Ports the toolkit owns and the system above implements. Each engine holds one slot per port;
// with nothing installed, the toolkit's own default answers.

// The text labels show: language keys, the label-style fill, the re-anchoring of siblings.
class ILabelText {
 public:
  virtual ~ILabelText() = default;
  // Every text assigned to a label (unless the label takes typed input). The default shows it as given.
  virtual std::string LookupText(const std::string& text) { return text; }
  // A label filled from a language key, with appended arguments and a colour (the UI facade's
  // label-style fill). The default keeps the label's text.
  virtual void FillLabelStyle(UILabel& label, const std::string& keyWord, const std::string& appendStr,
                              const std::string& rgbStr) {
    (void)label;
    (void)keyWord;
    (void)appendStr;
    (void)rgbStr;
  }
  // An anchored label's text changed: its siblings re-anchor. The default does nothing.
  virtual void UpdateChildsAnchors(UILabel& label) { (void)label; }
  // Whether the language table is loaded, and whether it has a row for a key: a label with its
  // own key fills itself from them when it is enabled. The default has no table.
  virtual bool LanguageLoaded() { return false; }
  virtual bool HasLanguageRow(const std::string& key) {
    (void)key;
    return false;
  }
};

// Failures of guarded handlers (clicks, tweens, inputs). The default writes them to the engine log.
class IHandlerErrors {
 public:
  virtual ~IHandlerErrors() = default;
  virtual void Report(const std::string& message);
};

// The tutorial guide's calls into the scripts: after every handled listener click, and on every
// drag-over a listener receives. May throw what the scripts raise. The default does nothing.
class IListenerGuide {
 public:
  virtual ~IListenerGuide() = default;
  virtual void OnClick(engine::GameObject* go) { (void)go; }
  virtual void OnDragOver(engine::GameObject* go) { (void)go; }
};

// The game's volumes that UI sounds follow. The default plays them at full volume.
class IUiSoundVolume {
 public:
  virtual ~IUiSoundVolume() = default;
  // The UI volume every UI sound is scaled by.
  virtual float UiVolume() { return 1.0f; }
  // The effects volume a play-sound component's own volume is scaled by.
  virtual float EffectsVolume() { return 1.0f; }
};

class ToolkitPorts {
 public:
  static ILabelText& LabelText();
  static IHandlerErrors& HandlerErrors();
  static IListenerGuide& ListenerGuide();
  static IUiSoundVolume& SoundVolume();

  // Not owned: the installer keeps the object alive while it is installed; null puts the
  // default back.
  static void SetLabelText(ILabelText* port);
  static void SetHandlerErrors(IHandlerErrors* port);
  static void SetListenerGuide(IListenerGuide* port);
  static void SetSoundVolume(IUiSoundVolume* port);
};

}  // namespace toolkit
