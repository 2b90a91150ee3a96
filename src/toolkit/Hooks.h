#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace toolkit {

class UILabel;

// The points where the system plugs into the toolkit at start-up. Unset hooks are identities
// or do nothing.
struct Hooks {
  // Every text assigned to a label (unless the label takes typed input).
  static std::function<std::string(const std::string&)> textLookup;
  // A label filled from a language key, with appended arguments and a colour (the UI facade's
  // label-style fill). Unset: the label keeps its text.
  static std::function<void(UILabel&, const std::string& keyWord, const std::string& appendStr,
                            const std::string& rgbStr)>
      fillLabelStyle;
  // An anchored label's text changed: its siblings re-anchor.
  static std::function<void(UILabel&)> updateChildsAnchors;
  // Failures of guarded handlers.
  static std::function<void(const std::string&)> errorSink;
  // The guide's calls into the scripts on listener clicks and drag-overs.
  static std::function<void(engine::GameObject*)> onListenerClick;
  static std::function<void(engine::GameObject*, engine::GameObject*)> onListenerDragOver;
  // Scale of every UI sound.
  static std::function<float()> uiSoundVolume;

  static std::string LookupText(const std::string& text) { return textLookup ? textLookup(text) : text; }
  static float SoundVolume() { return uiSoundVolume ? uiSoundVolume() : 1.0f; }
  // Reports through the error sink, else the engine log.
  static void ReportError(const std::string& message);
  static void Reset();
};

}  // namespace toolkit
