/*
 * Types out a label's text in real time by setting ever longer prefixes of it. OnEnable and
 * ResetToBeginning just arm the component; the next Update takes the label and its processed text,
 * then reveals the characters that have fallen due. Reaching the end runs Finish, which shows the
 * whole text and calls onFinished.
 */
#include "toolkit/UITypewriter.h"

#include <algorithm>
#include <exception>

#include "engine/text/Utf.h"
#include "engine/core/Time.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UILabel.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

void UITypewriter::OnEnable() {
  reset_ = true;
  active_ = true;
}

// Finish comes first because Show overwrites the label's text: a half-typed label must get its
// full text back before the next Update reads it as the new source.
void UITypewriter::ResetToBeginning() {
  Finish();
  reset_ = true;
  active_ = true;
  nextChar_ = 0;
}

void UITypewriter::Show(std::size_t bytes) {
  if (!label_) return;
  const bool keep = label_->isInput;
  // The revealed part is the label's own text: no lookup on the way.
  label_->isInput = true;
  label_->set_text(fullText_.substr(0, bytes));
  label_->isInput = keep;
}

// active_ is cleared before the callback, so a handler that calls Finish again returns at once.
// While reset_ is set no text has been taken yet, and just the callback runs.
void UITypewriter::Finish() {
  if (!active_) return;
  active_ = false;
  if (!reset_) {
    offset_ = fullText_.size();
    Show(offset_);
  }
  try {
    onFinished.Execute();
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UITypewriter.onFinished: ") + e.what());
  }
}

void UITypewriter::Update() {
  if (!active_) return;
  if (reset_) {
    reset_ = false;
    offset_ = 0;
    label_ = gameObject()->GetComponent<UILabel>();
    if (!label_) {
      active_ = false;
      return;
    }
    fullText_ = label_->processedText();
    Show(0);
    nextChar_ = engine::Time::realtimeAsDouble();
  }
  const double now = engine::Time::realtimeAsDouble();
  const double perChar = 1.0 / std::max(charsPerSecond, 1);
  // Characters due by now; bounded by the text.
  while (offset_ < fullText_.size() && nextChar_ <= now) {
    std::size_t at = offset_;
    while (at < fullText_.size() && fullText_[at] == '[' && TextPrinter::ParseSymbol(fullText_, at)) {
    }
    if (at >= fullText_.size()) {
      offset_ = at;
      break;
    }
    char32_t ch = engine::DecodeUtf8(fullText_, at);
    offset_ = at;
    // Adding to the due time, not restarting it from now, lets a slow frame catch up: at 20 per
    // second, 0.2 s releases four characters.
    nextChar_ += perChar;
    if (ch == '\n' && delayOnEndLine > 0) nextChar_ += delayOnEndLine;
  }
  Show(offset_);
  if (offset_ >= fullText_.size()) Finish();
}

// The members templates, messages and scripts reach.
void ReflectUITypewriter() {
  using engine::Reflect;
  Reflect<UITypewriter>()
      .Field("charsPerSecond", &UITypewriter::charsPerSecond)
      .Field("delayOnEndLine", &UITypewriter::delayOnEndLine)
      .Field("fadeInTime", &UITypewriter::fadeInTime)
      .Field("keepFullDimensions", &UITypewriter::keepFullDimensions)
      .Prop("isActive", &UITypewriter::isActive)
      .Method("ResetToBeginning", &UITypewriter::ResetToBeginning)
      .Method("Finish", &UITypewriter::Finish);
}

}  // namespace toolkit
