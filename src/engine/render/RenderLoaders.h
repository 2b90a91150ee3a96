#pragma once

#include <string>

#include "engine/assets/AssetLoaders.h"

namespace engine {

// Asset loaders of the render kinds; each returns null and sets `error` for bad data.
Object* LoadTexture2D(const AssetLoadContext& ctx, std::string& error);       // .png .jpg .jpeg .tga
Object* LoadShader(const AssetLoadContext& ctx, std::string& error);          // .shader
Object* LoadMaterial(const AssetLoadContext& ctx, std::string& error);        // .mat
Object* LoadShaderVariants(const AssetLoadContext& ctx, std::string& error);  // .shadervariants
Object* LoadMesh(const AssetLoadContext& ctx, std::string& error);            // .mesh

}  // namespace engine
