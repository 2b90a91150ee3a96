/*
 * Registers the notice address and type fields as serialized, so that panel assets can fill them;
 * there is no other behaviour here.
 */
#include "widgets/small/UIWebView.h"

#include "engine/core/Reflect.h"

void ReflectUIWebView() {
  using T = UIWebView;
  engine::Reflect<T>()
      .Field("LogInNoticeWebUrl", &T::LogInNoticeWebUrl, engine::Serialized)
      .Field("LogInNoticeWebUrlType", &T::LogInNoticeWebUrlType, engine::Serialized)
      .Field("LogOutNoticeWebUrl", &T::LogOutNoticeWebUrl, engine::Serialized)
      .Field("LogOutNoticeWebUrlType", &T::LogOutNoticeWebUrlType, engine::Serialized);
}
