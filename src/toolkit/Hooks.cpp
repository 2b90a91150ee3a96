/*
 * Holds the toolkit's replaceable callbacks as static slots that start empty, with an error report
 * that falls back to the engine log when no sink is set.
 */
#include "toolkit/Hooks.h"

#include "engine/log/Log.h"

namespace toolkit {

std::function<std::string(const std::string&)> Hooks::textLookup;
std::function<void(UILabel&, const std::string&, const std::string&, const std::string&)> Hooks::fillLabelStyle;
std::function<void(UILabel&)> Hooks::updateChildsAnchors;
std::function<void(const std::string&)> Hooks::errorSink;
std::function<void(engine::GameObject*)> Hooks::onListenerClick;
std::function<void(engine::GameObject*, engine::GameObject*)> Hooks::onListenerDragOver;
std::function<float()> Hooks::uiSoundVolume;

void Hooks::ReportError(const std::string& message) {
  if (errorSink) errorSink(message);
  else engine::LogError(message);
}

// Assigning null also destroys whatever the callables had captured, and callers return to the
// unset behaviour.
void Hooks::Reset() {
  textLookup = nullptr;
  fillLabelStyle = nullptr;
  updateChildsAnchors = nullptr;
  errorSink = nullptr;
  onListenerClick = nullptr;
  onListenerDragOver = nullptr;
  uiSoundVolume = nullptr;
}

}  // namespace toolkit
