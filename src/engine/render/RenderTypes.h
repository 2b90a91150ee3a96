#pragma once

#include "engine/core/Module.h"

namespace engine {

// Declares the render classes' members, registers the render asset loaders and the primitive
// builder. Safe to call more than once.
void RegisterRenderTypes();

// The library's module: its classes, asset loaders and enums.
const Module& RenderModule();

// Each class's member declarations, defined next to the class.
void ReflectRenderTexture();
void ReflectGraphics();
void ReflectLightmaps();
void ReflectShader();
void ReflectShaderVariantCollection();
void ReflectMaterial();
void ReflectTexture();
void ReflectMesh();
void ReflectMeshFilter();
void ReflectRenderers();  // Renderer and its kinds
void ReflectLight();
void ReflectProjector();
void ReflectRenderSettings();
void ReflectParticleSystem();  // with ParticleEmitter

}  // namespace engine
