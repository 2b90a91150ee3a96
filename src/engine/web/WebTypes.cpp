#include "engine/web/WebTypes.h"

#include <mutex>

#include "engine/core/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"

namespace engine {

void RegisterWebTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterRenderTypes();
    Reflect<WebForm>()
        .Constructor<>()
        .Method("AddField", [](WebForm& f, const std::string& name, const std::string& value) { f.AddField(name, value); })
        .Method("AddBinaryData",
                [](WebForm& f, const std::string& name, const Bytes& data, const std::string& fileName,
                   const std::string& mimeType) { f.AddBinaryData(name, data, fileName, mimeType); },
                {Variant(""), Variant("")});
    Reflect<WebRequest>()
        .Static("Get", &WebRequest::Get)
        .Static("Post", [](const std::string& url, std::shared_ptr<WebForm> form) {
          return WebRequest::Post(url, form ? *form : WebForm());
        })
        .Static("GetTexture", &WebRequest::GetTexture)
        .Prop("url", &WebRequest::url)
        .Prop("method", &WebRequest::method)
        .Field("timeout", &WebRequest::timeout, LuaRead | LuaWrite)
        .Prop("isDone", &WebRequest::isDone)
        .Prop("progress", &WebRequest::progress)
        .Prop("error", &WebRequest::error)
        .Prop("responseCode", &WebRequest::responseCode)
        .Prop("text", &WebRequest::text)
        .Prop("bytes", &WebRequest::bytes)
        .Prop("texture", &WebRequest::texture)
        .Method("Abort", &WebRequest::Abort);
  });
}

const Module& WebModule() {
  static const Module m{"engine.web", {&RenderModule()}, &RegisterWebTypes};
  return m;
}

}  // namespace engine
