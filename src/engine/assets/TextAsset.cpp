/*
 * Decodes the stored bytes anew on each call for the text, and registers both properties with
 * reflection.
 */
#include "engine/assets/TextAsset.h"

#include "engine/assets/AssetTypes.h"
#include "engine/core/Reflect.h"
#include "engine/files/File.h"

namespace engine {

std::string TextAsset::text() const { return File::DecodeText(bytes_); }

void ReflectTextAsset() {
  Reflect<TextAsset>().Prop("text", &TextAsset::text).Prop("bytes", [](TextAsset& t) { return t.bytes(); });
}

}  // namespace engine
