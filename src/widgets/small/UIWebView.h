#pragma once

#include <string>

#include "engine/core/Behaviour.h"

// The notice pages' addresses, set in the panel assets and read by no native code.
class UIWebView : public engine::Behaviour {
  MM_OBJECT(UIWebView, engine::Behaviour)
 public:
  UIWebView() = default;
  std::string LogInNoticeWebUrl;
  std::string LogInNoticeWebUrlType;
  std::string LogOutNoticeWebUrl;
  std::string LogOutNoticeWebUrlType;
};

// Template fields only: the class is not bound for Lua.
void ReflectUIWebView();
