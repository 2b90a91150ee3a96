#include "engine/assets/TextAsset.h"

#include "engine/files/File.h"

namespace engine {

std::string TextAsset::text() const { return File::DecodeText(bytes_); }

}  // namespace engine
