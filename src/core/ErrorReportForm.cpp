#include "core/ErrorReportForm.h"

#include "engine/text/Utf.h"

engine::WebForm ErrorReportForm::ToWebForm() const {
  engine::WebForm form;
  form.AddField("LogType", std::to_string(LogType));
  // Texts may carry bytes from anywhere (script errors, crash files): send well-formed UTF-8.
  form.AddField("LogText", engine::Utf16ToUtf8(engine::Utf8ToUtf16(LogText)));
  return form;
}
