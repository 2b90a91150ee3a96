/*
 * Turns the raw bytes of texture, shader, material, shader variant and mesh assets into engine
 * objects. The JSON loaders share one path: parse the bytes, then, inside Guarded, read and check
 * the whole description into local lists, and only then create the object and fill it. A bad
 * description therefore throws before there is an object to abandon, and the caller gets null with
 * the message in error. References are looked up during the load, so the shaders and textures that
 * a material names have to be available by then.
 */
#include "engine/render/RenderLoaders.h"

#include "engine/log/Log.h"
#include "engine/render/AssetJson.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderVariantCollection.h"
#include "engine/render/Texture.h"

namespace engine {

using namespace asset_json;

namespace {

// A missing key and an explicit null both count as absent and give null; another type throws. The
// result points into obj and is good only while obj lives. Types are compared exactly, which suits
// arrays and objects; a number would need another test, since the JSON library keeps integers,
// unsigned integers and floats as separate types.
const Json* OptionalMember(const Json& obj, const char* key, Json::value_t type, const char* typeName) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  if (it->type() != type) throw Error(std::string(key) + ": expected " + typeName);
  return &*it;
}
const Json* OptionalArray(const Json& obj, const char* key) {
  return OptionalMember(obj, key, Json::value_t::array, "an array");
}
const Json* OptionalObject(const Json& obj, const char* key) {
  return OptionalMember(obj, key, Json::value_t::object, "an object");
}

// Matching is case-sensitive, and the three texture spellings give one type. An unknown word
// throws and so fails the whole shader, unlike an unknown paint word, which only logs a warning.
ShaderPropertyType PropertyType(const std::string& s) {
  if (s == "Color") return ShaderPropertyType::Color;
  if (s == "Vector") return ShaderPropertyType::Vector;
  if (s == "Float") return ShaderPropertyType::Float;
  if (s == "Range") return ShaderPropertyType::Range;
  if (s == "Texture" || s == "2D" || s == "Cube") return ShaderPropertyType::Texture;
  throw Error("unknown shader property type \"" + s + "\"");
}

// Turns an exception from body into the loaders' result: null, with the text in error. It catches
// what derives from std::exception; anything else passes through to the caller.
template <class F>
Object* Guarded(std::string& error, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

// Each index is read as 64 bits and checked before it is narrowed, because 4294967296 cut to 32
// bits would pass as index 0. A number written as 3.0 is not an integer to the JSON library and is
// refused.
std::vector<int> Indices(const Json& arr, const char* what) {
  std::vector<int> out;
  out.reserve(arr.size());
  for (const Json& v : arr) {
    if (!v.is_number_integer()) throw Error(std::string(what) + ": expected integer indices");
    int64_t i = v.get<int64_t>();
    if (i < 0 || i > INT32_MAX) throw Error(std::string(what) + ": index out of range");
    out.push_back(static_cast<int>(i));
  }
  return out;
}

}  // namespace

// The one loader here whose bytes are not JSON; error goes straight to the decoder.
Object* LoadTexture2D(const AssetLoadContext& ctx, std::string& error) {
  return Texture2D::FromEncoded(AssetStem(ctx.name), ctx.bytes, error);
}

Object* LoadShader(const AssetLoadContext& ctx, std::string& error) {
  Json j;
  if (!ParseObject(ctx.bytes, j, error)) return nullptr;
  return Guarded(error, [&]() -> Object* {
    std::string name = String(j, "name");
    if (name.empty()) throw Error("name: a shader needs a name");
    int queue = Int(j, "renderQueue", 2000);
    int passes = Int(j, "passCount", 1);
    if (passes < 0) throw Error("passCount: can not be negative");
    std::vector<ShaderProperty> props;
    if (const Json* list = OptionalArray(j, "properties")) {
      for (const Json& p : *list) {
        if (!p.is_object()) throw Error("properties: expected objects");
        ShaderProperty prop;
        prop.name = String(p, "name");
        if (prop.name.empty()) throw Error("properties: a property needs a name");
        prop.type = PropertyType(String(p, "type", "Float"));
        // Without a default, or with null, the property keeps ShaderProperty's own initial values.
        // Float and Range share defaultFloat, Color and Vector share defaultVector, and a default
        // given for a texture is ignored.
        if (auto d = p.find("default"); d != p.end() && !d->is_null()) {
          if (prop.type == ShaderPropertyType::Color) prop.defaultVector = static_cast<Vector4>(ToColor(*d, prop.name));
          else if (prop.type == ShaderPropertyType::Vector) prop.defaultVector = ToVector4(*d, prop.name);
          else if (prop.type != ShaderPropertyType::Texture) prop.defaultFloat = Float(p, "default", 0);
        }
        props.push_back(std::move(prop));
      }
    }
    // How it paints: "texture" (the default), "colour", "glyph" or "window"; another word paints as
    // "texture", said once, here at the load.
    const std::string paint = String(j, "paint", "texture");
    PaintMode mode = PaintMode::Texture;
    if (paint == "colour") mode = PaintMode::Colour;
    else if (paint == "glyph") mode = PaintMode::Glyph;
    else if (paint == "window") mode = PaintMode::Window;
    else if (paint != "texture")
      LogWarning("Shader '" + name + "': unknown paint '" + paint + "'; it paints as \"texture\"");
    Shader* s = Object::New<Shader>(name);
    s->SetDescription(queue, passes, std::move(props));
    s->set_paintMode(mode);
    return s;
  });
}

Object* LoadMaterial(const AssetLoadContext& ctx, std::string& error) {
  Json j;
  if (!ParseObject(ctx.bytes, j, error)) return nullptr;
  struct TextureSlot {
    std::string property;
    Texture* texture = nullptr;
    Vector2 scale{1, 1}, offset{0, 0};
  };
  return Guarded(error, [&]() -> Object* {
    std::string shaderName = String(j, "shader");
    std::string shaderAsset = String(j, "shaderAsset");
    int queue = Int(j, "renderQueue", -1);
    Shader* shader = nullptr;
    // shaderAsset wins over shader: once it is given, the name is not looked up, and an asset that
    // does not resolve to a shader fails the load. A name that is not found only leads to the
    // warning below.
    if (!shaderAsset.empty()) {
      Object* o = ctx.resolve ? ctx.resolve(shaderAsset) : nullptr;
      shader = o ? o->As<Shader>() : nullptr;
      if (!shader) throw Error("shaderAsset: \"" + shaderAsset + "\" is not a loaded shader");
    } else if (!shaderName.empty()) {
      shader = Shader::Find(shaderName);
    }
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, Color>> colors;
    std::vector<std::pair<std::string, Vector4>> vectors;
    std::vector<TextureSlot> textures;
    std::vector<std::string> keywords;
    // Values are collected first and applied once the material exists, so a malformed entry
    // further down can still fail the load cleanly.
    if (const Json* m = OptionalObject(j, "floats"))
      for (auto& [k, v] : m->items()) floats.emplace_back(k, Float(*m, k.c_str(), 0));
    if (const Json* m = OptionalObject(j, "colors"))
      for (auto& [k, v] : m->items()) colors.emplace_back(k, ToColor(v, k));
    if (const Json* m = OptionalObject(j, "vectors"))
      for (auto& [k, v] : m->items()) vectors.emplace_back(k, ToVector4(v, k));
    if (const Json* m = OptionalObject(j, "textures")) {
      for (auto& [k, v] : m->items()) {
        if (!v.is_object()) throw Error("textures." + k + ": expected an object");
        TextureSlot slot;
        slot.property = k;
        std::string ref = String(v, "asset");
        // A missing texture is not an error: the slot stays with a null texture, so its scale and
        // offset still reach the material.
        if (!ref.empty()) {
          Object* o = ctx.resolve ? ctx.resolve(ref) : nullptr;
          slot.texture = o ? o->As<Texture>() : nullptr;
          if (!slot.texture) LogWarning("Material '" + ctx.name + "': texture \"" + ref + "\" is missing");
        }
        if (auto s = v.find("scale"); s != v.end()) slot.scale = ToVector2(*s, k + ".scale");
        if (auto o = v.find("offset"); o != v.end()) slot.offset = ToVector2(*o, k + ".offset");
        textures.push_back(std::move(slot));
      }
    }
    if (const Json* list = OptionalArray(j, "keywords")) {
      for (const Json& k : *list) {
        if (!k.is_string()) throw Error("keywords: expected strings");
        keywords.push_back(k.get<std::string>());
      }
    }
    // Reached when the name was not found and also when the file names no shader at all; the
    // material is then constructed with a null shader.
    if (!shader) {
      LogWarning("Material '" + ctx.name + "': shader \"" + shaderName + "\" not found; using " +
                 Shader::kErrorShaderName);
    }
    Material* mat = Object::New<Material>(shader);
    mat->set_name(AssetStem(ctx.name));
    mat->set_renderQueue(queue);
    for (auto& [k, v] : floats) mat->SetFloat(k, v);
    for (auto& [k, v] : colors) mat->SetColor(k, v);
    for (auto& [k, v] : vectors) mat->SetVector(k, v);
    for (TextureSlot& t : textures) {
      mat->SetTexture(t.property, t.texture);
      mat->SetTextureScale(t.property, t.scale);
      mat->SetTextureOffset(t.property, t.offset);
    }
    mat->set_shaderKeywords(std::move(keywords));
    return mat;
  });
}

Object* LoadShaderVariants(const AssetLoadContext& ctx, std::string& error) {
  Json j;
  if (!ParseObject(ctx.bytes, j, error)) return nullptr;
  return Guarded(error, [&]() -> Object* {
    std::vector<ShaderVariantCollection::Entry> entries;
    if (const Json* list = OptionalArray(j, "shaders")) {
      for (const Json& s : *list) {
        if (!s.is_object()) throw Error("shaders: expected objects");
        std::string name = String(s, "shader");
        // A shader that is not found keeps its entries, with a null shader, so readers of the
        // collection have to expect null.
        Shader* shader = Shader::Find(name);
        if (!shader) LogWarning("ShaderVariantCollection '" + ctx.name + "': shader \"" + name + "\" not found");
        const Json* variants = OptionalArray(s, "variants");
        // No variants, or an empty list, means one entry without keywords. Otherwise each inner
        // array makes an entry: [["A", "B"], []] gives one with A and B and one with none.
        if (!variants || variants->empty()) {
          entries.push_back({shader, {}});
          continue;
        }
        for (const Json& v : *variants) {
          if (!v.is_array()) throw Error("variants: expected arrays of keywords");
          ShaderVariantCollection::Entry e{shader, {}};
          for (const Json& k : v) {
            if (!k.is_string()) throw Error("variants: expected keyword strings");
            e.keywords.push_back(k.get<std::string>());
          }
          entries.push_back(std::move(e));
        }
      }
    }
    auto* svc = Object::New<ShaderVariantCollection>();
    svc->set_name(AssetStem(ctx.name));
    svc->entries = std::move(entries);
    return svc;
  });
}

Object* LoadMesh(const AssetLoadContext& ctx, std::string& error) {
  Json j;
  if (!ParseObject(ctx.bytes, j, error)) return nullptr;
  return Guarded(error, [&]() -> Object* {
    auto vec3s = [&](const char* key) {
      std::vector<Vector3> out;
      if (const Json* a = OptionalArray(j, key)) {
        out.reserve(a->size());
        for (const Json& v : *a) out.push_back(ToVector3(v, key));
      }
      return out;
    };
    auto vec2s = [&](const char* key) {
      std::vector<Vector2> out;
      if (const Json* a = OptionalArray(j, key)) {
        out.reserve(a->size());
        for (const Json& v : *a) out.push_back(ToVector2(v, key));
      }
      return out;
    };
    std::vector<Vector3> vertices = vec3s("vertices"), normals = vec3s("normals");
    std::vector<Vector2> uv = vec2s("uv"), uv2 = vec2s("uv2");
    std::vector<Color> colors;
    if (const Json* a = OptionalArray(j, "colors"))
      for (const Json& v : *a) colors.push_back(ToColor(v, "colors"));
    std::vector<std::vector<int>> submeshes;
    // triangles is read only when submeshes is absent or null; an empty submeshes array still
    // hides it.
    if (const Json* a = OptionalArray(j, "submeshes")) {
      for (const Json& s : *a) {
        if (!s.is_array()) throw Error("submeshes: expected arrays of indices");
        submeshes.push_back(Indices(s, "submeshes"));
      }
    } else if (const Json* t = OptionalArray(j, "triangles")) {
      submeshes.push_back(Indices(*t, "triangles"));
    }
    int bits = Int(j, "indexFormat", 16);
    if (bits != 16 && bits != 32) throw Error("indexFormat: expected 16 or 32");
    if (bits == 16 && vertices.size() > static_cast<std::size_t>(Mesh::kMaxVertices16))
      throw Error(std::to_string(vertices.size()) + " vertices are too many for 16-bit indices (at most " +
                  std::to_string(Mesh::kMaxVertices16) + ")");
    // An attribute is either left out or given once per vertex: with 4 vertices, 0 or 4 normals
    // pass and 3 throw.
    auto sized = [&](std::size_t n, const char* what) {
      if (n != 0 && n != vertices.size())
        throw Error(std::string(what) + ": " + std::to_string(n) + " entries for " + std::to_string(vertices.size()) +
                    " vertices");
    };
    sized(normals.size(), "normals");
    sized(uv.size(), "uv");
    sized(uv2.size(), "uv2");
    sized(colors.size(), "colors");
    // Has to run while vertices still holds its data, before the move into the mesh. Indices has
    // already refused negative values, so the cast is exact: with 4 vertices, index 3 passes and 4
    // throws.
    for (const auto& s : submeshes) {
      if (s.size() % 3 != 0) throw Error("triangles: the index count is not a multiple of 3");
      for (int i : s)
        if (static_cast<std::size_t>(i) >= vertices.size()) throw Error("triangles: index " + std::to_string(i) +
                                                                         " is past the last vertex");
    }
    Bounds bounds;
    bool hasBounds = false;
    // A bounds object may leave out center or size; the missing one counts as (0, 0, 0).
    if (const Json* b = OptionalObject(j, "bounds")) {
      bounds = Bounds(ToVector3(b->value("center", Json::array({0, 0, 0})), "bounds.center"),
                      ToVector3(b->value("size", Json::array({0, 0, 0})), "bounds.size"));
      hasBounds = true;
    }
    auto* mesh = Object::New<Mesh>(AssetStem(ctx.name));
    mesh->set_indexFormat(bits == 32 ? IndexFormat::UInt32 : IndexFormat::UInt16);
    mesh->set_vertices(std::move(vertices));
    mesh->set_normals(std::move(normals));
    mesh->set_uv(std::move(uv));
    mesh->set_uv2(std::move(uv2));
    mesh->set_colors(std::move(colors));
    // A mesh without indices still gets one sub-mesh; the loop below then has nothing to set.
    mesh->set_subMeshCount(static_cast<int>(std::max<std::size_t>(1, submeshes.size())));
    for (std::size_t i = 0; i < submeshes.size(); ++i)
      mesh->SetTriangles(std::move(submeshes[i]), static_cast<int>(i), false);
    // Set after all the geometry, so the file's bounds stand whatever the setters above did to
    // them.
    if (hasBounds) mesh->set_bounds(bounds);
    return mesh;
  });
}

}  // namespace engine
